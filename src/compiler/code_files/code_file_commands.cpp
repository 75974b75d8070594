#include <fstream>
#include <span>

#include "app/simulator.h"
#include "compiler/code_files/code_file_decoder.h"
#include "compiler/code_files/code_file_format.h"
#include "compiler/compiler_workspace.h"
#include "compiler/window/binary_code_form.h"
#include "compiler/window/compiler_file_dialogs.h"
#include "compiler/window/compiler_user_form.h"
#include "programs/process_record.h"
#include "programs/process_table.h"
#include "shell/force_fore.h"
#include "shell/number_text.h"
#include "shell/sim_error.h"
#include "shell/text_files.h"

// "SAVE..." and "LOAD..." of the "BINARY CODE" frame: the compiled program of the current tab
// written as a ".bin" file, and such a file read back into a new tab that holds its
// disassembly and no source; and the same disassembly of a program a CPU window assembled.

namespace pentavore {

namespace {

constexpr const char* kCodeFileFilter = "Bin (*.bin)|*.bin|All (*.*)|*.*";
constexpr const char* kNoSourceText = "Dissasembled code - No source is available!";
// A legal file holds at most 8224 code bytes and literals that fit the data memory, far
// less than this: reading stops here, so a huge file is never taken into memory whole.
constexpr std::uintmax_t kLargestCodeFile = 1 << 20;

FileDialogRequest CodeFileDialog(const std::string& FileName) {
  return CompilerFileDialog(kCodeFileFilter, ".bin", FileName);
}

// The file is replaced whole: an older, longer file leaves nothing behind.
bool WriteFileBytes(const std::string& Path, const std::vector<uint8_t>& Bytes) {
  std::ofstream out(Path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
  out.close();
  return !out.fail();
}

// The compiled program of the compiler's tables as the file keeps it.
CodeFile CodeFileOfTables(const CompilerState& S, int16_t StartAddress, int32_t CRC) {
  CodeFile file;
  file.ProgramName = S.ProgramName;
  file.IsLibrary = S.CompilingLibrary;
  file.NextDataAddress = S.NextDataAddress;
  file.StartAddress = StartAddress;
  for (int16_t i = 0; i < S.CodeCount && static_cast<size_t>(i) < S.CodeBuffer.size(); ++i) {
    const auto bytes = S.CodeBuffer[static_cast<size_t>(i)].Code.View();
    file.Code.insert(file.Code.end(), bytes.begin(), bytes.end());
  }
  file.CRC = CRC;
  file.Vectors = S.CompiledVectorTable;
  for (int16_t i = 0; i < S.StringLiteralCount && static_cast<size_t>(i) < S.StringLiteralPool.size(); ++i)
    file.Literals.push_back(S.StringLiteralPool[static_cast<size_t>(i)]);
  for (int16_t i = 0; i < S.GuardBlockCount && static_cast<size_t>(i) < S.GuardBlockTable.size(); ++i)
    file.Guards.push_back(S.GuardBlockTable[static_cast<size_t>(i)]);
  if (S.CompilingLibrary) {
    for (int16_t i = 0; i < S.SubroutineCount && static_cast<size_t>(i) < S.SubroutineTable.size(); ++i) {
      const SubroutineEntry& routine = S.SubroutineTable[static_cast<size_t>(i)];
      file.Exports.push_back({routine.IsExported, routine.Name, routine.StartAddress});
    }
  }
  return file;
}

// A disassembled program has no subroutines, classes or registers holding variables.
void ForgetCompiledStructure(Simulator& Sim) {
  CompilerState& s = Sim.Compiler;
  s.SubroutineCount = 0;
  s.ClassCount = -1;
  const auto registers = std::min<size_t>(static_cast<size_t>(std::max<int16_t>(Sim.RegisterCount, 0)), s.RegisterTable.size());
  for (size_t r = 0; r < registers; ++r) s.RegisterTable[r] = CompilerRegisterEntry{};
}

}  // namespace

std::string CompilerUserForm::GetFileNameNoExtension(const std::string& Name) { return Name.substr(0, Name.find('.')); }

void CompilerUserForm::SaveCodeCommandClick() { SaveCodeFile(); }
void CompilerUserForm::ShowCodeCommandClick() { ForceFore::ForceForegroundWindow(Sim.Host(), Sim.BinaryCodeWindow()); }
void CompilerUserForm::LoadCodeCommandClick() { LoadCodeFile(); }

void CompilerUserForm::SaveCodeFile() {
  const ListView& list = *CodeListView[static_cast<size_t>(
      std::clamp<int16_t>(CurrentCodeIndex, 0, static_cast<int16_t>(CodeListView.size() - 1)))];
  if (list.Count() == 0) return;
  const SourceTab* tab = CurrentTab();
  if (tab && tab->SourceChanged) {
    Sim.ShowMessage("Source changed. Please re-compile before saving code.", MessageStyle::Exclamation);
    return;
  }
  // The name proposed is the tab's file name without what follows its first ".".
  Sim.ToggleStayOnTopWindows();
  const std::optional<FileDialogChoice> choice =
      Sim.Host().ShowSaveDialog(CodeFileDialog(GetFileNameNoExtension(tab ? tab->FileName : std::string())));
  Sim.ToggleStayOnTopWindows();
  if (!choice) return;

  const CompilerState& s = Sim.Compiler;
  int16_t start = s.ProgramStartAddress;
  SupportModule::ReadWholeNumber16(SupportModule::TrimBlanks(StartAddressTextBox.Text()), start);
  const std::vector<uint8_t> bytes = WriteCodeFile(CodeFileOfTables(s, start, GetCRC32OfCode()));
  if (!WriteFileBytes(choice->FileName, bytes))
    Sim.ReportProgramError(kFileAccessError, "Path/File access error: " + choice->FileName, "Save Error");
}

// The file is checked whole before anything changes: a file refused leaves the compiler's
// tables as they were, with the new tab showing only that it was tried.
void CompilerUserForm::LoadCodeFile() {
  Sim.ToggleStayOnTopWindows();
  const SourceTab* tab = CurrentTab();
  const std::optional<std::string> path =
      Sim.Host().ShowOpenDialog(CodeFileDialog(GetFileNameNoExtension(tab ? tab->FileName : std::string())));
  Sim.ToggleStayOnTopWindows();
  if (!path) return;
  try {
    // The current tab keeps its compilation before the new tab's disassembly takes the tables.
    CompilerWorkspaceClaim::RefuseWhileBusy(Sim);
    KeepCompiledStateOfCurrentTab();
    const CompilerWorkspaceClaim claim(Sim);
    OpenSourceTab(*path, kNoSourceText, false, true, true);
    ShowSourceTab(CurrentSourceIndex);
    RichText& progress = CurrentProgressBox();
    progress.InsertAtCaret("Dissassembling " + *path + "\r\n");
    Sim.Host().SetMousePointer(MousePointer::Hourglass);

    const std::optional<std::string> bytes = TextFiles::ReadFileBytes(*path, kLargestCodeFile);
    if (!bytes) throw SimError(kFileNotFound, "File not found: " + *path);
    const std::optional<CodeFile> file = ReadCodeFile(
        std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
    if (!file) {
      Sim.Host().SetMousePointer(MousePointer::Default);
      Sim.ShowMessage(*path + " is not a legal code file.", MessageStyle::Exclamation);
      return;
    }
    DecodeCodeFile(file->Code, Sim.OpcodeTable, Sim.RegisterCount);

    CompilerState& s = Sim.Compiler;
    s.ProgramName = file->ProgramName;
    s.CompilingLibrary = file->IsLibrary;
    s.NextDataAddress = file->NextDataAddress;
    s.CompiledVectorTable = file->Vectors;
    s.GuardBlockCount = static_cast<int16_t>(file->Guards.size());
    s.GuardBlockTable = file->Guards;
    s.GuardBlockTable.emplace_back();
    ForgetCompiledStructure(Sim);
    const auto codeSize = static_cast<int16_t>(file->Code.size());
    CodeSizeTextBox.SetText(std::to_string(codeSize));
    StartAddressTextBox.SetText(std::to_string(file->StartAddress));
    DisassembleCodeFile(file->Code, file->Literals, static_cast<int16_t>(file->Literals.size()), file->StartAddress,
                        codeSize);
    SaveCompiledState(CurrentSourceIndex);
    BinaryCodeForm& binary = Sim.BinaryCodeWindow();
    binary.SetCaption("Binary Code for " + s.ProgramName);
    binary.DisplayCodeData(true, codeSize);
    progress.InsertAtCaret("Completed...\r\n");
  } catch (const SimError& error) {
    Sim.ReportProgramError(error.Number, error.Description, error.Source);
  }
  Sim.Host().SetMousePointer(MousePointer::Default);
}

// The compiler's tables hold the CPU window's assembly now, not the current tab's
// compilation: they are not saved into that tab, which keeps its own program.
void CompilerUserForm::LoadAssemblyOfCodeFile(int16_t& Pid, const std::string& Filename) {
  if (!IsValidPid(Sim.ProcessTable, Pid)) return;
  const ProcessRecord& program = Sim.ProcessTable[static_cast<size_t>(Pid)];
  if (program.CodeSize <= 0) return;
  const CompilerWorkspaceClaim claim(Sim);
  OpenSourceTab(Filename, kNoSourceText, false, true, true);
  ShowSourceTab(CurrentSourceIndex);
  ForgetCompiledStructure(Sim);
  CodeSizeTextBox.SetText(std::to_string(program.CodeSize));
  StartAddressTextBox.SetText(std::to_string(program.StartAddress));
  Sim.Compiler.NextDataAddress = program.DataTop;
  DisassembleCodeFile(program.CodeBytes, program.DataStrings,
                      std::min<int16_t>(program.DataStringCount, static_cast<int16_t>(program.DataStrings.size())),
                      program.StartAddress, program.CodeSize, CodeModes::CpuCode);
  SaveCompiledState(CurrentSourceIndex);
  BinaryCodeForm& binary = Sim.BinaryCodeWindow();
  binary.SetCaption("Binary Code for " + program.ProgramName);
  binary.DisplayCodeData(true, program.CodeSize);
}

}  // namespace pentavore
