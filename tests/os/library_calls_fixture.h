#pragma once
// Shared libraries made as a person makes them: a LIBRARY compiled in the compiler window,
// loaded into CPU 0, saved as its program file and taken out of memory again; and
// programs that call them, compiled, loaded and run as processes under CPU 0's OS, with
// the working folder a scratch folder of the test's own.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compiler/window/compiler_user_form.h"
#include "cpu/io_device_form.h"
#include "loader/program_loader.h"
#include "memory/memory_form.h"
#include "os/os_session_fixture.h"
#include "programs/process_table.h"
#include "programs/program_files.h"
#include "support/scratch_folder.h"

namespace pentavore {

using SourceLines = std::vector<std::string>;

class LibraryCallSession : public OSSession {
 protected:
  LibraryCallSession() {
    Platform.WorkFolder = Folder.Path().string();
    std::filesystem::create_directories(Folder / "Library");
    SetLogDetail(2);
  }

  // Compiles Lines in the compiler window and loads the result into CPU 0; its pid.
  int16_t CompileAndLoad(const SourceLines& Lines) {
    std::string source;
    for (const std::string& line : Lines) source.append(line).append("\r\n");
    Sim.CompilerUserFrm->CurrentSourceBox().SetText(source);
    EXPECT_TRUE(Sim.CompilerUserFrm->CompileCurrentSource()) << source;
    int16_t base = -1;
    EXPECT_NE(UploadProgram(Sim, UploadRequest{.ProgBaseAddress = &base, .NoNotUploadedMsg = true,
                                               .CPUNumber = int16_t{0}}),
              UploadOutcome::Failed);
    return ProgramNamed(Sim.Compiler.ProgramName);
  }
  // The library compiled from Lines, saved as File under the working folder and removed
  // from memory, so that only the file holds it.
  void WriteLibraryFile(const std::filesystem::path& File, const SourceLines& Lines) {
    const int16_t pid = CompileAndLoad(Lines);
    ASSERT_NE(pid, -1);
    const std::string name = Sim.ProcessTable[pid].ProgramName;
    {
      std::ofstream out(Folder.Path() / File, std::ios::binary);
      SaveProgramToFile(Cpu0, pid, out);
    }
    ASSERT_TRUE(Cpu0.RemoveProgram(pid));
    ASSERT_EQ(ProgramNamed(name), -1);
  }
  // A process of the program compiled from Lines, with Pages data pages, and START.
  int16_t StartProcessOf(const SourceLines& Lines, int Pages = 1) {
    CompileAndLoad(Lines);
    OS.MemoryPagesComboBox.SetListIndex(Pages - 1);
    const int16_t pid = CreateProcess("P1");
    Start();
    return pid;
  }

  // The pid of the program in use named Name; -1 none.
  int16_t ProgramNamed(const std::string& Name) const {
    for (int16_t pid = 0; pid < ProcessTableSize(Sim.ProcessTable); ++pid)
      if (const ProcessRecord& record = Sim.ProcessTable[pid];
          record.InUse && record.ProgramName == Name && record.RecordKind == RecordKinds::RootProgram)
        return pid;
    return -1;
  }
  std::string Console() const { return Sim.IODeviceFrm->OutputTextBox.Text(); }
  // The pages column of the process's entry in whichever queue holds it.
  std::string PagesShown(int16_t Pid) const {
    for (const ProcessQueue* queue : {&OS.Running, &OS.Ready, &OS.Waiting})
      if (const int row = queue->Find(Pid); row >= 0) return queue->Entries()[static_cast<size_t>(row)][kMemoryColumn];
    return {};
  }
  bool WaitingNow(int16_t Pid) const { return OS.Waiting.Find(Pid) >= 0; }

  ScratchFolder Folder;
};

}  // namespace pentavore
