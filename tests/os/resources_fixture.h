#pragma once
// A simulator with its resources and graph windows, processes admitted by CPU 0's OS, an
// OS stand-in that records every resource event, and scripted draws for timed holds.

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "os/monitor/resource_alloc_graph_form.h"
#include "os/monitor/resources_form.h"
#include "os/os_fixture.h"

namespace pentavore {

struct ResourceEvent {
  int16_t Pid, Index, State;
  bool operator==(const ResourceEvent&) const = default;
};

class RecordingResourceOS : public ResourceEvents {
 public:
  bool ResourceUpdateNotification(int16_t Pid, int16_t ResourceIndex, int16_t ResourceState) override {
    Events.push_back({Pid, ResourceIndex, ResourceState});
    if (ResourceState == ResourceStates::DeadlockMark && Processes &&
        (*Processes)[static_cast<size_t>(Pid)].ResourceStarved)
      Marks.push_back(Pid);
    return React ? React(Pid, ResourceIndex, ResourceState) : false;
  }
  void Clear() {
    Events.clear();
    Marks.clear();
  }
  std::vector<ResourceEvent> Events;
  // The processes marked deadlocked, in the order they were marked.
  std::vector<int16_t> Marks;
  const ProcessTableType* Processes = nullptr;
  std::function<bool(int16_t, int16_t, int16_t)> React;
};

class ScriptedDraw : public UniformDraw {
 public:
  double Next() override {
    if (Values.empty()) return 0.0;
    const double value = Values.front();
    Values.pop_front();
    return value;
  }
  std::deque<double> Values;
};

class ResourcesFixture : public OSFixture {
 protected:
  ResourcesFixture() : Resources(*Sim.ResourcesFrm), Table(Resources.Table), Graph(*Sim.ResourceAllocGraphFrm) {
    Table.EventsOf = [this](int16_t) -> ResourceEvents* { return &Os; };
    Os.Processes = &Sim.ProcessTable;
    Table.Draw = &Draws;
    LoadLoopProgram("A", 0);
  }
  // Processes admitted into READY, lowest pid first.
  std::vector<int16_t> Admit(int Count) {
    std::vector<int16_t> pids;
    for (int i = 0; i < Count; ++i) pids.push_back(CreateProcess());
    std::sort(pids.begin(), pids.end());
    return pids;
  }
  // What the resources window shows of one resource.
  std::string UsedBy(int r) const { return Resources.Resource[static_cast<size_t>(r)].UsedByText.Text(); }
  std::vector<std::string> RequestedBy(int r) const {
    return Resources.Resource[static_cast<size_t>(r)].ProcessListCombo.List();
  }
  uint32_t ShapeColour(int r) const {
    return Resources.Resource[static_cast<size_t>(r)].ResourceShape.BackColour.value_or(0xDEAD);
  }
  // The deadlock log's lines without their time stamps.
  std::vector<std::string> GraphLog() const {
    std::vector<std::string> lines;
    const std::string& text = Graph.AllocInfoText.Text();
    for (size_t start = 0; start < text.size();) {
      const size_t end = text.find("\r\n", start);
      const std::string line = text.substr(start, end - start);
      lines.push_back(line.size() > 14 ? line.substr(14) : line);
      if (end == std::string::npos) break;
      start = end + 2;
    }
    return lines;
  }

  static constexpr uint32_t kGreen = 0x00FF00, kYellow = 0x00FFFF, kRed = 0x0000FF, kBlue = 0xFF0000;
  ResourcesForm& Resources;
  ResourceTable& Table;
  ResourceAllocGraphForm& Graph;
  RecordingResourceOS Os;
  ScriptedDraw Draws;
};

}  // namespace pentavore
