#pragma once
// Programs of the teaching language under the OS: COMPILE in the compiler window, the loader
// lists the program in the OS window, CREATE NEW PROCESS makes processes of it and START
// runs them. Threads, waits and keys are then the programs' own doing.

#include <algorithm>
#include <string>
#include <vector>

#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"
#include "cpu/io_device_form.h"
#include "loader/program_loader.h"
#include "memory/memory_page_form.h"
#include "os/os_session_fixture.h"

namespace pentavore {

class CompiledProcesses : public OSSession {
 protected:
  // Compiles the lines (CR LF between them) and loads the program into CPU 0, which lists it
  // in the OS window and selects it there. The addresses of its variables are kept.
  void CompileAndLoad(const std::vector<std::string>& Lines) {
    const std::string source = SourceText(Lines);
    CompilerUserForm& compiler = *Sim.CompilerUserFrm;
    compiler.CurrentSourceBox().SetText(source);
    ASSERT_TRUE(compiler.CompileCurrentSource()) << source;
    for (const VariableEntry& variable : Sim.Compiler.VariableTable)
      if (variable.InUse) Addresses_.push_back({variable.Name, variable.Address});
    int16_t base = -1;
    ASSERT_EQ(UploadProgram(Sim, UploadRequest{.ProgBaseAddress = &base, .NoNotUploadedMsg = true,
                                               .CPUNumber = int16_t{0}}),
              UploadOutcome::Loaded);
  }
  // COMPILE, then LOAD IN MEMORY, in the compiler window.
  void PressCompileAndLoad(const std::vector<std::string>& Lines) {
    const std::string source = SourceText(Lines);
    CompilerUserForm& compiler = *Sim.CompilerUserFrm;
    compiler.CurrentSourceBox().SetText(source);
    compiler.CompileCommandButton.RaiseClick();
    ASSERT_TRUE(compiler.TransferCommandButton.Enabled()) << source;
    compiler.TransferCommandButton.RaiseClick();
  }
  // The lines as the source box holds them, CR LF after each.
  static std::string SourceText(const std::vector<std::string>& Lines) {
    std::string source;
    for (const std::string& line : Lines) (source += line) += "\r\n";
    return source;
  }
  int16_t AddressOfVariable(const std::string& Name) const {
    for (const auto& [name, address] : Addresses_)
      if (name == Name) return address;
    ADD_FAILURE() << "no variable " << Name;
    return 0;
  }
  // The integer word at a data address of the process's memory, as the memory window holds it.
  int16_t WordAt(int16_t Pid, int16_t Address) const {
    const DataMemory& memory = Sim.ProcessTable[Pid].DataMemoryWindow->Memory;
    const auto page = static_cast<int16_t>(Address / kDataPageSize), offset = static_cast<int16_t>(Address % kDataPageSize);
    const uint8_t first = memory.PeekByte(page, static_cast<int16_t>(offset + 1));
    const uint8_t second = memory.PeekByte(page, static_cast<int16_t>(offset + 2));
    const bool highFirst = Sim.CPUTable[0].ByteOrder == 0;
    return static_cast<int16_t>(highFirst ? first << 8 | second : second << 8 | first);
  }
  // A compiled statement takes a few OS cycles: these runs allow for programs of some length.
  bool RunLongUntil(const std::function<bool()>& Done) { return RunUntil(Done, kLongRun); }
  bool RunLongToTheEnd() { return RunToTheEnd(kLongRun); }
  static constexpr int kLongRun = 4000;
  // One column of a queue's list, top to bottom.
  static std::vector<std::string> Column(const ListView& View, const std::string& Key) {
    std::vector<std::string> cells;
    for (int row = 0; row < View.Count(); ++row) cells.push_back(View.Cell(row, Key));
    return cells;
  }
  static bool Holds(const ProcessQueue& Queue, int16_t Pid) { return Queue.Find(Pid) >= 0; }
  // The threads of a process, lowest pid first.
  std::vector<int16_t> ThreadsOf(int16_t Parent) const {
    std::vector<int16_t> threads;
    for (int16_t pid = 0; pid < static_cast<int16_t>(Sim.ProcessTable.size()); ++pid)
      if (Sim.ProcessTable[pid].InUse && Sim.ProcessTable[pid].IsThread && Sim.ProcessTable[pid].ParentIndex == Parent)
        threads.push_back(pid);
    return threads;
  }
  // A person types a key into the console's input box.
  void TypeKey(char Key) { Sim.IODeviceFrm->InputTextBox.KeyPress(static_cast<unsigned char>(Key)); }
  std::string Console() const {
    std::string text = Sim.IODeviceFrm->OutputTextBox.Text();
    std::erase(text, '\r');
    std::erase(text, '\n');
    return text;
  }

 private:
  std::vector<std::pair<std::string, int16_t>> Addresses_;
};

}  // namespace pentavore
