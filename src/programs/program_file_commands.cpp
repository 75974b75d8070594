/*
 * Saves programs of a CPU window to a text file and loads such a file into code memory. Saving
 * picks the list rows, fills a temporary file and moves it over the target before the rows are
 * marked. Loading settles the base address first, then asks for the file; the reader gives back a
 * base and a start address, which go to the CPUs that share the memory. Errors rise as exceptions
 * to the functions that showed the dialog, which report them.
 */
#include "programs/program_file_commands.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "programs/coupled_cpus.h"
#include "programs/program_files.h"
#include "programs/program_recovery.h"
#include "programs/rounded_number.h"
#include "shell/number_text.h"

namespace pentavore {
namespace {

constexpr const char* kFilter = "Text (*.sas)|*.sas|All (*.*)|*.*";
constexpr const char* kExtension = ".sas";

FileDialogRequest ProgramFileRequest(std::string FileName, bool Saving) {
  return FileDialogRequest{.Title = {}, .Filter = kFilter, .FileName = std::move(FileName), .FilterIndex = 1,
                           .DefaultExt = kExtension, .AskBeforeOverwrite = Saving};
}

// A name typed without an extension gets ".sas".
std::string WithExtension(std::string FileName) {
  if (!std::filesystem::path(FileName).has_extension()) FileName += kExtension;
  return FileName;
}

void EnableFileCommands(SimForm& Cpu, bool Enabled) {
  for (Button* button : {&Cpu.RunCommand, &Cpu.StepCommand, &Cpu.SaveCommand, &Cpu.LoadCommand})
    button->SetEnabled(Enabled);
}

// ---------------------------------------------------------------------------
// Saving

// What SAVE writes: the rows (from 0) whose programs go into the file, in order.
std::vector<int> RowsToSave(SimForm& Cpu) {
  const Simulator& sim = Cpu.Simulation();
  const ListView& list = Cpu.ProgramInfoListView;
  const auto pidOf = [&list](int row) { return static_cast<int16_t>(std::atoi(list.Item(row).Tag.c_str())); };
  const auto isRoot = [&sim](int16_t pid) {
    return IsValidPid(sim.ProcessTable, pid) && sim.ProcessTable[pid].RecordKind == RecordKinds::RootProgram;
  };
  std::vector<int> rows;
  if (Cpu.ProgramListCombo.ListIndex() <= 0) {
    for (int row = 0; row < list.Count(); ++row)
      if (isRoot(pidOf(row))) rows.push_back(row);
    return rows;
  }
  // Of two programs with the name, the one with the lower pid.
  const std::string& name = Cpu.ProgramListCombo.Text();
  for (size_t pid = 0; pid < sim.ProcessTable.size(); ++pid) {
    if (!isRoot(static_cast<int16_t>(pid)) || sim.ProcessTable[pid].ProgramName != name) continue;
    for (int row = 0; row < list.Count(); ++row)
      if (pidOf(row) == static_cast<int16_t>(pid)) rows.push_back(row);
    break;
  }
  return rows;
}

// A CPU without programs writes its instructions in the old layout, which keeps no program.
void WriteEmptyLayout(SimForm& Cpu, std::ostream& Out) {
  ProgramItemWriter items(Out);
  // With every number 0 the layout version is not 1, so a reader takes the instruction rows up to
  // the end of the file and no end mark is needed.
  items.Number(0).Number(0).Number(0).Text("").Number(0).Number(0).Number(0).Number(0).Number(0);
  items.EndLine();
  for (const InterruptVectorEntry& vector : Cpu.Simulation().InterruptVectorTable) items.Number(vector.Address);
  items.EndLine();
  for (int row = 0; row < Cpu.Code.InstListPtr(); ++row) {
    const InstructionRecord& record = Cpu.Code.Record(row);
    items.Number(record.InstType).Text(record.Instruction).Flag(record.BreakPoint);
    items.EndLine();
  }
}

void WriteProgramFile(SimForm& Cpu, const std::filesystem::path& Path) {
  // The temporary file lies in the target's folder, so the rename stays on one volume, and a
  // failure before it leaves an older file at Path untouched.
  const std::filesystem::path temporary = Path.string() + ".tmp~";
  const std::vector<int> rows = RowsToSave(Cpu);
  try {
    // Binary mode, because the writer ends its lines with CR LF itself; text mode on Windows would
    // add a second CR.
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) throw SimError(75, "Path/File access error");
    if (Cpu.ProgramInfoListView.Count() == 0) {
      WriteEmptyLayout(Cpu, file);
    } else {
      for (const int row : rows)
        SaveProgramToFile(Cpu, static_cast<int16_t>(std::atoi(Cpu.ProgramInfoListView.Item(row).Tag.c_str())), file);
    }
    file.close();
    // Closing writes out what is still buffered, so a full disk may show only here. Without this
    // test before the rename, a cut-off file could replace a good one.
    if (!file) throw SimError(57, "Device I/O error");
    std::filesystem::rename(temporary, Path);
  } catch (...) {
    std::error_code ignored;
    // The stream closed on leaving the try block. The error code overload keeps a failed deletion
    // from throwing in place of the error passed on below.
    std::filesystem::remove(temporary, ignored);
    throw;
  }
  for (const int row : rows) {
    MarkRowSaved(Cpu, row);
    TempRecoveryCodeFileRemove(Cpu, row);
  }
}

}  // namespace

void SaveCommandClick(SimForm& Cpu) {
  Simulator& sim = Cpu.Simulation();
  // This is a toggle: the second call undoes the first, so it has to run before the return for a
  // cancelled dialog.
  sim.ToggleStayOnTopWindows();
  const auto choice = sim.Host().ShowSaveDialog(ProgramFileRequest(Cpu.ProgramListCombo.Text(), true));
  sim.ToggleStayOnTopWindows();
  if (!choice) return;
  try {
    WriteProgramFile(Cpu, WithExtension(choice->FileName));
  } catch (const SimError& error) {
    if (error.Number == kUnwritableTextError)
      sim.ShowMessage(error.Description, MessageStyle::Exclamation);
    else
      sim.ReportProgramError(error.Number, error.Description, "Save Error");
  } catch (const std::filesystem::filesystem_error& error) {
    sim.ReportProgramError(75, error.what(), "Save Error");
  }
}

// ---------------------------------------------------------------------------
// Loading

void LoadCommandClick(SimForm& Cpu) {
  Simulator& sim = Cpu.Simulation();
  if (RefuseCodeChangeWhileRunning(sim, Cpu.MyProcessorNo)) return;
  if (Cpu.SimpleCPUFrame && !Cpu.ProgramListPart.ConfirmProgramRemoval()) return;
  const std::string_view text = SupportModule::TrimBlanks(Cpu.LoadBaseAdrrText.Text());
  std::optional<int16_t> base;
  try {
    base = ReadRoundedNumber(text);
  } catch (const SimError&) {
    base.reset();  // beyond 16 bits
  }
  // The tick wins over whatever is typed. An empty optional does not equal -1, so a base that
  // could not be read goes on to the refusal.
  if (Cpu.AutoBaseAddressCheck.Ticked() || base == -1) {
    LoadProgram(Cpu, -1);
    return;
  }
  // The reader's own check lets 0 pass, so it is stopped here; a typed 0.5 rounds to the even 0
  // and is refused too.
  if (!base || *base <= 0) {
    sim.ShowMessage("A positive numeric base address is required", MessageStyle::Exclamation);
    return;
  }
  LoadProgram(Cpu, *base);
}

// A program is placed into code memory that no CPU may be running: refused before the
// dialog, and again after it, since a CPU sharing the memory may have started meanwhile.
void LoadProgram(SimForm& Cpu, int16_t LoadBaseAddress) {
  Simulator& sim = Cpu.Simulation();
  if (RefuseCodeChangeWhileRunning(sim, Cpu.MyProcessorNo)) return;
  EnableFileCommands(Cpu, false);
  sim.ToggleStayOnTopWindows();
  const auto chosen = sim.Host().ShowOpenDialog(ProgramFileRequest({}, false));
  sim.ToggleStayOnTopWindows();
  if (chosen && !RefuseCodeChangeWhileRunning(sim, Cpu.MyProcessorNo)) {
    sim.Host().SetMousePointer(MousePointer::Hourglass);
    const std::string fileName = WithExtension(*chosen);
    try {
      int16_t base = LoadBaseAddress;
      // False stands for a file that cannot be opened or is larger than 16 MB, and also for a
      // block the reader could not place or has already reported; the throw leads these cases to
      // the one report below.
      if (!LoadSimFileAndRefresh(Cpu, fileName, base))
        throw SimError(kBadProgramFileError, "Cannot load " + fileName + ". File may be corrupt.");
    } catch (const SimError& error) {
      sim.ReportProgramError(error.Number, error.Description, "Load Error");
    }
  }
  // Reached after a cancelled dialog, a refusal or a reported error alike, and after the load's
  // own changes to these buttons, so this setting is the last.
  EnableFileCommands(Cpu, true);
  sim.Host().SetMousePointer(MousePointer::Default);
}

bool LoadSimFileAndRefresh(SimForm& Cpu, const std::string& FileName, int16_t& NewBaseAddress) {
  // The reader sets the start address only when it goes on to place a program or has created an
  // empty one, so an unchanged marker means that no block got that far.
  int16_t start = kNoProgramLoaded;
  if (!LoadSimFile(Cpu, FileName, NewBaseAddress, start)) return false;
  // Every block refused with its notice: the CPUs stay as they were, the current program,
  // its PC and its arrow included.
  if (start == kNoProgramLoaded) return true;
  Cpu.ProgramInfoListViewClickProg();
  Simulator& sim = Cpu.Simulation();
  for (SimForm* cpu : CpusSharingCodeWith(sim, Cpu.MyProcessorNo)) {
    cpu->BaseAddress = NewBaseAddress;
    // Zero and positive numbers get a blank where a minus would stand: 300 shows as " 300", -1 as
    // "-1".
    cpu->BaseRegTextBox.SetText(NewBaseAddress >= 0 ? " " + std::to_string(NewBaseAddress)
                                                    : std::to_string(NewBaseAddress));
    cpu->Registers.PCRegisterVirtual = start;
    cpu->ShowInstAtPCAddress();
    const int16_t current = sim.CPUTable[cpu->MyProcessorNo].CurrentProcess;
    if (IsValidPid(sim.ProcessTable, current)) cpu->ResetCommandButtonClick();
  }
  return true;
}

}  // namespace pentavore
