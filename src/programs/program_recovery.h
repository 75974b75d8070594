#pragma once
// Recovery files: every 30 seconds CPU 0 writes each unsaved program changed since its
// last backup into "~[nnnn]name.sa$" in the current folder, and at the next start it
// loads them back as unsaved programs. Saving or removing a program deletes its file.
//
// The name part is kept to a safe set of characters (letters, digits, "_" and "-"); any
// other byte is written as "%" and two hexadecimal digits, so a program name can never
// lead out of the folder. Only files of this exact form are loaded or deleted.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pentavore {

class SimForm;
class Simulator;

// The folder recovery files live in: the simulator's RecoveryFolder, or the current one.
std::filesystem::path RecoveryFolderOf(const Simulator& Sim);
// "~[0003]Loop1.sa$" for number 3 and program Loop1.
std::string RecoveryFileName(int UniqueId, std::string_view ProgramName);
// Whether a file name has the exact form of a recovery file.
bool IsRecoveryFileName(std::string_view FileName);

// A program-list row's number; a row without one takes the next number of Cpu's counter.
int RowUniqueId(SimForm& Cpu, int Row);

// The backup pass: every root program row marked unsaved and changed since its backup.
// Any error ends the pass silently; the rows left keep their marks for the next pass.
void TempRecoveryCodeFileSaveAll(SimForm& Cpu);
// Loads every recovery file of the folder at a free base, marks its program unsaved and
// deletes the file. A file the reader refuses stays for the next start.
void TempRecoveryCodeFileLoadAll(SimForm& Cpu);
// Deletes the recovery file of program-list row Row (from 0); errors are ignored.
void TempRecoveryCodeFileRemove(SimForm& Cpu, int Row);
// Deletes every recovery file of the folder; errors are ignored.
void TempRecoveryCodeFileRemoveAll(const Simulator& Sim);
// Whether some row waits for a backup.
bool TempRecoveryBackupPending(const SimForm& Cpu);

}  // namespace pentavore
