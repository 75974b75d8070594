#pragma once
// CPU 0 with the main memory window, processes made through the CPU window as a person
// makes them, and what the window tells its listeners.

#include <string>
#include <tuple>
#include <vector>

#include "memory/memory_form.h"
#include "memory/memory_page_form.h"
#include "memory/process_pages.h"
#include "support/simulator_fixture.h"

namespace pentavore {

struct LogLine {
  int16_t OSNo = 0;
  std::string Text;
  int16_t DetailLevel = 0;
  bool operator==(const LogLine&) const = default;
};

class MainMemoryFixture : public SimulatorFixture {
 protected:
  MainMemoryFixture() : Memory(*Sim.MemoryFrm) {
    Memory.Listeners.WriteToLog = [this](int16_t OSNo, const std::string& Text, int16_t Level) {
      Log.push_back({OSNo, Text, Level});
    };
    Memory.Listeners.SetMemChartData = [this](int32_t Free, int32_t Allocated, int32_t Swapped) {
      Chart.emplace_back(Free, Allocated, Swapped);
    };
  }

  // A program of Pages data pages, run as a process: every page starts swapped out.
  int16_t NewProcess(int16_t Pages, const std::string& Name = "P") {
    const auto pid = static_cast<int16_t>(Sim.ProcessTable.size());
    EXPECT_TRUE(Cpu0.CreateNewProgram(Name + std::to_string(pid), 0, static_cast<int16_t>(pid * 100), 10, Pages));
    Record(pid).RecordKind = RecordKinds::SharedInstance;
    return pid;
  }
  ProcessRecord& Record(int16_t Pid) { return Sim.ProcessTable[Pid]; }
  MemoryPageForm& DataMemoryOf(int16_t Pid) { return *Record(Pid).DataMemoryWindow; }
  const ListView& PageTableList(int16_t Pid) { return DataMemoryOf(Pid).PageTableFrm->PageTableListView; }

  // Page PageNo of the process takes a frame by the placement policy, as a swap-in does.
  int16_t PutPageInFrame(int16_t Pid, int16_t PageNo) {
    const int16_t frame = Memory.AllocateMemoryBlock(1);
    MarkPageInMemory(Record(Pid), PageNo, frame, 0);
    Memory.SetMemoryBlockProcessId(Pid, frame, PageNo);
    return frame;
  }
  // A manual block added with ADD.
  void AddBlock(int Frames) {
    Memory.MemorySizeCombo.SetListIndex(Frames - 1);
    Memory.AddCommandClick();
  }
  const MemoryBlockButton& ButtonAt(int16_t Frame) { return Memory.AMemoryBlock[Memory.FrameTable[Frame].ButtonIndex]; }
  // Frames 0 to 9 as U (in use) and F (free).
  std::string FramesInUse() const {
    std::string frames;
    for (const FrameRecord& frame : Memory.FrameTable) frames += frame.InUse ? 'U' : 'F';
    return frames;
  }

  MemoryForm& Memory;
  std::vector<LogLine> Log;
  std::vector<std::tuple<int32_t, int32_t, int32_t>> Chart;
};

}  // namespace pentavore
