#pragma once
// Processes made from programs of the teaching language: the source is compiled in the
// compiler window, the loader puts it into CPU 0's memory and lists it in the OS window,
// and CREATE NEW PROCESS makes a process of it.

#include <string>
#include <vector>

#include "compiler/window/compiler_user_form.h"
#include "cpu/io_device_form.h"
#include "loader/program_loader.h"
#include "os/os_session_fixture.h"

namespace pentavore {

class MsgAllocSession : public OSSession {
 protected:
  // The OS and the CPU run at their fastest: an OS cycle each millisecond.
  MsgAllocSession() {
    OS.SpeedSlider.SetValue(OS.SpeedSlider.Min);
    Cpu0.SpeedSlider.SetValue(Cpu0.SpeedSlider.Min);
  }
  static constexpr int kCycleLimit = 20000;

  // Compiles Lines (one statement a line), loads the program and makes a process named
  // ProcessName of it; returns its pid, -1 when any step failed.
  int16_t ProcessFromSource(const std::vector<std::string>& Lines, const std::string& ProcessName) {
    std::string source;
    for (const std::string& line : Lines) (source += line) += "\r\n";
    CompilerUserForm& compiler = *Sim.CompilerUserFrm;
    compiler.CurrentSourceBox().SetText(source);
    if (!compiler.CompileCurrentSource()) {
      ADD_FAILURE() << "does not compile: " << Lines.front();
      return -1;
    }
    int16_t base = -1;
    if (UploadProgram(Sim, UploadRequest{.ProgBaseAddress = &base, .NoNotUploadedMsg = true,
                                         .CPUNumber = int16_t{0}}) != UploadOutcome::Loaded) {
      ADD_FAILURE() << "not loaded: " << Lines.front();
      return -1;
    }
    return CreateProcess(ProcessName);
  }
  // What the console shows, line breaks as "\n".
  std::string Console() const {
    std::string text = Sim.IODeviceFrm->OutputTextBox.Text();
    std::erase(text, '\r');
    return text;
  }
  bool RunUntilConsoleShows(const std::string& Text) {
    return RunUntil([&] { return Console().find(Text) != std::string::npos; }, kCycleLimit);
  }
};

}  // namespace pentavore
