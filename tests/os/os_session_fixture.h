#pragma once
// An OS window with programs that run under its scheduler: code is typed in, processes are
// created and START runs them cycle by cycle.

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "os/os_fixture.h"
#include "support/program_code.h"

namespace pentavore {

class OSSession : public OSFixture {
 protected:
  // A program with Code at Base, listed in the OS window.
  int16_t LoadProgram(const std::string& Name, int16_t Base, std::initializer_list<std::string> Code) {
    const int16_t pid = CreateProgram(Cpu0, Name, Base);
    AppendCode(Cpu0, Code);
    return pid;
  }
  // The logical address of the first row of Cpu0's memory view that shows Instruction.
  int16_t AddressOf(const std::string& Instruction) const {
    const ListView& view = Cpu0.MemoryListView;
    for (int row = 0; row < view.Count(); ++row)
      if (view.Cell(row, "INSTRUCTION") == Instruction)
        return static_cast<int16_t>(std::atoi(view.Cell(row, "LOGICALADDR").c_str()));
    ADD_FAILURE() << "no row shows " << Instruction;
    return 0;
  }
  void Start() { OS.StartCommandButton.RaiseClick(); }
  // One OS cycle at a time until Done, at most Limit cycles; whether Done came true.
  bool RunUntil(const std::function<bool()>& Done, int Limit = 400) {
    for (int cycle = 0; cycle < Limit; ++cycle) {
      if (Done()) return true;
      Platform.Advance(OS.OSCycleTimer.Interval());
    }
    return Done();
  }
  bool RunToTheEnd(int Limit = 400) {
    return RunUntil([this] { return OS.StopOS; }, Limit);
  }
  void RunCycles(int Count) { Platform.Advance(static_cast<int64_t>(Count) * OS.OSCycleTimer.Interval()); }
  void SetLogDetail(int Level) {
    Log.LogDetailCombo.SetListIndex(Level);
    Log.LogDetailCombo.RaiseClick();
  }
  // The log's lines without their CPU and clock.
  std::vector<std::string> LogTexts() const {
    std::vector<std::string> texts;
    for (const std::string& line : LogLines()) {
      const size_t mark = line.find("]: ");
      texts.push_back(mark == std::string::npos ? line : line.substr(mark + 3));
    }
    return texts;
  }
  // The position of the first log line that is Line, from From on; -1 none.
  int LogLineAt(const std::string& Line, int From = 0) const {
    const std::vector<std::string> texts = LogTexts();
    for (int i = From; i < static_cast<int>(texts.size()); ++i)
      if (texts[static_cast<size_t>(i)] == Line) return i;
    return -1;
  }
  // The person selects the process's RUNNING entry and presses KILL.
  void PressKill(int16_t Pid) {
    OS.RProcessListView.SetSelectedIndex(OS.Running.Find(Pid));
    OS.KillCommandButton.RaiseClick();
  }
  std::string Named(const std::string& Name, int16_t Pid) const { return Name + "(" + std::to_string(Pid) + ")"; }
};

}  // namespace pentavore
