// The library's file path, the closure of the routines a linked routine calls, and the
// relocation of absolute code addresses.

#include <algorithm>

#include "compiler/front/static_library_linker.h"
#include "shell/number_text.h"
#include "shell/sim_error.h"

namespace pentavore {

std::optional<std::filesystem::path> LibraryFilePath(const std::string& WorkingFolder, const std::string& LibName) {
  if (LibName.empty() || LibName == "." || LibName == "..") return std::nullopt;
  for (const char c : LibName)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32 || c == 127) return std::nullopt;
  const std::filesystem::path name(LibName + ".lib");
  if (name.is_absolute() || name.has_root_name()) return std::nullopt;
  const std::filesystem::path folder = (std::filesystem::path(WorkingFolder) / "Library").lexically_normal();
  const std::filesystem::path file = (folder / name).lexically_normal();
  // The file must stay a direct member of the library folder.
  if (file.parent_path() != folder) return std::nullopt;
  return file;
}

void RelocateLibraryOperand(std::string& Operand, const std::vector<ShrinkEntry>& Shrinks, int16_t Count) {
  int16_t target = 0;
  if (!SupportModule::ReadWholeNumber16(Operand, target)) return;  // a register or a label
  int32_t moved = target;
  for (int16_t i = 0; i < Count && i < static_cast<int16_t>(Shrinks.size()); ++i)
    if (Shrinks[static_cast<size_t>(i)].Address <= target) moved += Shrinks[static_cast<size_t>(i)].Delta;
  Operand = std::to_string(moved);
}

namespace {

const SubroutineEntry& ExportOf(const std::vector<SubroutineEntry>& Exports, int16_t Index, const std::string& Path) {
  if (Index < 0 || Index >= static_cast<int16_t>(Exports.size()))
    throw SimError(kLibraryFileError, "File " + Path + " is not a valid library");
  return Exports[static_cast<size_t>(Index)];
}

bool Listed(const std::vector<SubroutineCallee>& LinkList, int16_t Index) {
  return std::any_of(LinkList.begin(), LinkList.end(),
                     [Index](const SubroutineCallee& entry) { return entry.SubroutineIndex == Index; });
}

}  // namespace

// Depth first without recursion: a stack of (export, next callee to look at) stands for
// the nested calls, so a long chain of calls cannot run out of stack. Every routine is
// listed once, so the walk ends.
void CollectLibrarySubDependencies(const std::vector<SubroutineEntry>& Exports, std::vector<SubroutineCallee>& LinkList,
                                   int16_t& LastIndex, const SubroutineCallee& Callee, const std::string& Path) {
  std::vector<std::pair<const SubroutineEntry*, size_t>> walk{{&ExportOf(Exports, Callee.SubroutineIndex, Path), 0}};
  while (!walk.empty()) {
    auto& [routine, next] = walk.back();
    if (routine->CalleeCount == -1 || next >= routine->Callees.size()) {
      walk.pop_back();
      continue;
    }
    const SubroutineCallee& callee = routine->Callees[next++];
    const SubroutineEntry& target = ExportOf(Exports, callee.SubroutineIndex, Path);
    if (Listed(LinkList, callee.SubroutineIndex)) continue;
    LinkList.push_back(callee);
    ++LastIndex;
    walk.emplace_back(&target, 0);
  }
}

}  // namespace pentavore
