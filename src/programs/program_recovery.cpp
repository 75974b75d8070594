/*
 * Writes unsaved root programs to backup files and loads them back as unsaved programs. Two list
 * columns drive it: a row is written when SAVESTATUS and TEMPSAVESATUS are both "1", and a
 * successful write clears only the second. The file name comes from the row's TEMPUNIQUEID and its
 * text, so saving and removing reach the same file only while both stay unchanged. InFolder checks
 * the name and builds the path when one file is written, loaded or removed; removing all files
 * applies the same name check to what the folder holds.
 */
#include "programs/program_recovery.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "programs/program_file_commands.h"
#include "programs/program_files.h"

namespace pentavore {
namespace {

constexpr std::string_view kPrefix = "~[";
constexpr std::string_view kSuffix = ".sa$";

// The cast is needed because isalnum is undefined for a negative char, which a byte above 127 can
// be.
bool IsSafe(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }
bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

std::string Encoded(std::string_view Name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : Name) {
    if (IsSafe(c)) {
      text += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      text += '%';
      // The high four bits come first, so a space (32) becomes "%20" and a slash (47) becomes
      // "%2F".
      text += kHex[byte >> 4];
      text += kHex[byte & 15];
    }
  }
  return text;
}

// The file of a name made here, inside the folder and nowhere else.
std::optional<std::filesystem::path> InFolder(const Simulator& Sim, const std::string& FileName) {
  if (!IsRecoveryFileName(FileName)) return std::nullopt;
  const std::filesystem::path folder = RecoveryFolderOf(Sim);
  std::filesystem::path path = folder / FileName;
  if (path.parent_path() != folder) return std::nullopt;
  return path;
}

std::string RowFileName(SimForm& Cpu, int Row) {
  return RecoveryFileName(RowUniqueId(Cpu, Row), Cpu.ProgramInfoListView.Item(Row).Text());
}

}  // namespace

std::filesystem::path RecoveryFolderOf(const Simulator& Sim) {
  std::error_code ignored;
  return Sim.RecoveryFolder.empty() ? std::filesystem::current_path(ignored)
                                    : std::filesystem::path(Sim.RecoveryFolder);
}

std::string RecoveryFileName(int UniqueId, std::string_view ProgramName) {
  // A negative number counts as 0, since a minus sign would fail the digit test of
  // IsRecoveryFileName. Padding only fills up to four digits: 3 gives "0003", while 12345 keeps
  // its five.
  std::string number = std::to_string(std::max(UniqueId, 0));
  if (number.size() < 4) number.insert(0, 4 - number.size(), '0');
  return std::string(kPrefix) + number + "]" + Encoded(ProgramName) + std::string(kSuffix);
}

bool IsRecoveryFileName(std::string_view FileName) {
  if (!FileName.starts_with(kPrefix) || !FileName.ends_with(kSuffix)) return false;
  // The subtraction cannot wrap: prefix and suffix cannot overlap, so a name that passed both
  // tests has at least six characters.
  std::string_view rest = FileName.substr(kPrefix.size(), FileName.size() - kPrefix.size() - kSuffix.size());
  size_t digits = 0;
  while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
  if (digits < 4 || digits >= rest.size() || rest[digits] != ']') return false;
  rest.remove_prefix(digits + 1);
  for (size_t at = 0; at < rest.size(); ++at) {
    if (IsSafe(rest[at])) continue;
    // Both hex digits must lie inside the name: in "a%2" the "%" is at 1 and 1 + 2 reaches the
    // size 3, so it is refused.
    if (rest[at] != '%' || at + 2 >= rest.size() || !IsHexDigit(rest[at + 1]) || !IsHexDigit(rest[at + 2]))
      return false;
    at += 2;
  }
  return true;
}

int RowUniqueId(SimForm& Cpu, int Row) {
  ListView& list = Cpu.ProgramInfoListView;
  const std::string& text = list.Cell(Row, "TEMPUNIQUEID");
  if (!text.empty()) return std::atoi(text.c_str());
  // The new number goes into the row at once, so that later calls for the row lead to the same
  // file.
  const int id = Cpu.TempUniqueIdCounter++;
  list.SetCell(Row, "TEMPUNIQUEID", std::to_string(id));
  return id;
}

void TempRecoveryCodeFileSaveAll(SimForm& Cpu) {
  Simulator& sim = Cpu.Simulation();
  ListView& list = Cpu.ProgramInfoListView;
  const int rows = list.Count();
  try {
    for (int row = 0; row < rows; ++row) {
      if (list.Cell(row, "SAVESTATUS") != "1" || list.Cell(row, "TEMPSAVESATUS") != "1") continue;
      const auto pid = static_cast<int16_t>(std::atoi(list.Item(row).Tag.c_str()));
      if (!IsValidPid(sim.ProcessTable, pid) || sim.ProcessTable[pid].RecordKind != RecordKinds::RootProgram) continue;
      const auto path = InFolder(sim, RowFileName(Cpu, row));
      if (!path) return;
      std::ofstream file(*path, std::ios::binary | std::ios::trunc);
      SaveProgramToFile(Cpu, pid, file);
      // Closing first flushes the buffer, so a write that fails only then, as on a full disk, is
      // still seen and the row keeps its mark.
      file.close();
      if (!file) return;
      list.SetCell(row, "TEMPSAVESATUS", "0");
    }
  } catch (const SimError&) {
    // The rows not written keep their marks and are tried again by the next pass.
  }
}

void TempRecoveryCodeFileLoadAll(SimForm& Cpu) {
  // The names are gathered before any file is loaded, because the second loop deletes files from
  // the folder being listed.
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(RecoveryFolderOf(Cpu.Simulation()), error)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file(error) && IsRecoveryFileName(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const auto path = InFolder(Cpu.Simulation(), name);
    if (!path) continue;
    int16_t base = -1;
    if (!LoadSimFileAndRefresh(Cpu, path->string(), base)) continue;
    // The selected row is taken to be that of the program just loaded.
    const int row = Cpu.ProgramInfoListView.SelectedIndex();
    if (row >= 0) {
      Cpu.ProgramInfoListView.SetCell(row, "SAVESTATUS", "1");
      Cpu.ProgramInfoListView.SetCell(row, "TEMPSAVESATUS", "0");
    }
    std::filesystem::remove(*path, error);
  }
}

void TempRecoveryCodeFileRemove(SimForm& Cpu, int Row) {
  if (Row < 0 || Row >= Cpu.ProgramInfoListView.Count()) return;
  // Must come before RowFileName, which would give the row a number and use one up from the
  // counter.
  if (Cpu.ProgramInfoListView.Cell(Row, "TEMPUNIQUEID").empty()) return;  // never backed up
  const auto path = InFolder(Cpu.Simulation(), RowFileName(Cpu, Row));
  std::error_code ignored;
  if (path) std::filesystem::remove(*path, ignored);
}

void TempRecoveryCodeFileRemoveAll(const Simulator& Sim) {
  std::error_code error;
  // Deleting waits until the listing is done, as an iterator may or may not notice entries removed
  // under it.
  std::vector<std::filesystem::path> doomed;
  for (const auto& entry : std::filesystem::directory_iterator(RecoveryFolderOf(Sim), error))
    if (IsRecoveryFileName(entry.path().filename().string())) doomed.push_back(entry.path());
  for (const auto& path : doomed) std::filesystem::remove(path, error);
}

bool TempRecoveryBackupPending(const SimForm& Cpu) {
  const ListView& list = Cpu.ProgramInfoListView;
  for (int row = 0; row < list.Count(); ++row)
    if (list.Cell(row, "SAVESTATUS") == "1" && list.Cell(row, "TEMPSAVESATUS") == "1") return true;
  return false;
}

}  // namespace pentavore
