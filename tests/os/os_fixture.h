#pragma once
// A simulator with CPU 0 and its OS window, and the few moves a person makes on that window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/kernel/os_log_form.h"
#include "os/kernel/os_user_form.h"
#include "support/program_code.h"
#include "support/simulator_fixture.h"

namespace pentavore {

class OSFixture : public SimulatorFixture {
 protected:
  OSFixture() : OS(*Cpu0.OSUserFrm), Log(*Sim.OSLogFrm) {}

  // A person picks an option: it becomes the selected one and its click runs.
  static void Choose(OptionButton& Option) {
    Option.SetValue(true);
    Option.RaiseClick();
  }
  // A program of a few instructions on CPU 0, listed in the OS window; returns its pid.
  int16_t LoadLoopProgram(const std::string& Name, int16_t Base) {
    const int16_t pid = CreateProgram(Cpu0, Name, Base);
    AppendCode(Cpu0, {"NOP", "NOP", "NOP", "NOP"});
    return pid;
  }
  // CREATE NEW PROCESS with the form's values; returns the new pid, -1 when none was made.
  int16_t CreateProcess(const std::string& Name = {}, int Priority = 3) {
    if (!Name.empty()) OS.ProcessNameTextBox.SetText(Name);
    OS.PriorityComboBox.SetListIndex(Priority - 1);
    const int readyBefore = OS.Ready.Count() + OS.Running.Count();
    OS.LoadProgramButton.RaiseClick();
    if (OS.Ready.Count() + OS.Running.Count() == readyBefore) return -1;
    int16_t newest = -1;
    for (const QueueEntry& entry : OS.Ready.Entries()) newest = std::max(newest, entry.Pid);
    return newest;
  }
  // A program that never ends ("LOOP" on CPU 0), listed in the OS window; returns its pid.
  int16_t LoadEndlessProgram() {
    const int16_t pid = CreateProgram(Cpu0, "LOOP", 0);
    AppendCode(Cpu0, {"L:", "NOP", "JMP $L"});
    return pid;
  }
  // Count periods of the OS cycle timer.
  void OSCycles(int Count) { Platform.Advance(static_cast<int64_t>(Count) * OS.OSCycleTimer.Interval()); }
  std::vector<int16_t> Pids(const ProcessQueue& Queue) const {
    std::vector<int16_t> pids;
    for (const QueueEntry& entry : Queue.Entries()) pids.push_back(entry.Pid);
    return pids;
  }
  // The log's lines without their time stamps.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    const std::string& text = Log.LogTextBox.Text();
    for (size_t start = 0; start < text.size();) {
      const size_t end = text.find("\r\n", start);
      std::string line = text.substr(start, end - start);
      lines.push_back(line.size() > 13 ? line.substr(13) : line);
      if (end == std::string::npos) break;
      start = end + 2;
    }
    return lines;
  }
  std::vector<std::string> NoticeTexts() const {
    std::vector<std::string> texts;
    for (const Notice& notice : Platform.Boxes) texts.push_back(notice.Text);
    return texts;
  }

  OSUserForm& OS;
  OSLogForm& Log;
};

}  // namespace pentavore
