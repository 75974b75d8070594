#pragma once
// One source tab of the compiler window: its file, its dirty flags, its recovery number, its
// undo buffer and a copy of the compiler's result tables, so that every tab keeps its own
// compiled program while another tab uses the tables.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "compiler/compiler_state.h"
#include "shell/controls.h"

namespace pentavore {

// One edit of a source box that can be undone.
struct SourceUndoEntry {
  int16_t EditOp = 0;
  int16_t SelStart = 0;
  int16_t SelLength = 0;
  std::string Text;
  // What the colouring changed beyond the edit when it rebuilt the text it touched (the
  // quote that closes a literal the edit left open): at At, the characters Was became Now.
  // Undo takes these back first, newest first, and then the edit itself.
  struct Rebuild {
    int32_t At = 0;
    std::string Was;
    std::string Now;
  };
  std::vector<Rebuild> Rebuilt = {};
  // The whole text of the box before the edit, in short (the line breaks at its end left
  // out). Undo gives back that text or nothing: a text changed since by what the buffer did
  // not record (CLEAR) no longer has the edit's characters where the entry says.
  size_t TextBefore = 0;
};

// A variable the symbol table window listed for the tab, with its table entry as it was.
struct SavedSymbol {
  int16_t VarTableIndex = 0;
  VariableEntry Entry;
};

struct SourceTab {
  bool InUse = false;
  // The tab shows a disassembly, not source: compiling, running, saving and printing the
  // source are off while it is current.
  bool NoSource = false;
  bool IsUntitled = true;
  int16_t CaretPosition = 0;
  int16_t CaretLine = 0;
  std::string FileName = "NoName";
  bool SourceChanged = false;  // edited since the last compilation
  int16_t RecoveryNumber = 0;
  bool CompiledCodeDirty = false;  // the code no longer fits the CPUs' register set
  bool Compiled = false;
  bool ModifiedSinceSave = false;
  bool ModifiedSinceBackup = false;
  int16_t TabIndex = 1;  // position in both tab strips, from 1: always slot + 1

  // ---- The compiler's result tables as the tab last had them ----
  std::vector<Token> SavedTokens;
  int16_t SavedTokenCount = 0;
  int16_t SavedTokenCursor = -1;
  std::vector<StringLiteral> SavedStringLiterals;
  int16_t SavedStringLiteralCount = 0;
  std::vector<CodeEntry> SavedCodeBuffer;
  int16_t SavedCodeCount = 0;  // 0: the tab has no code
  std::vector<SubroutineEntry> SavedSubroutines;
  int16_t SavedSubroutineCount = 0;
  std::vector<ClassEntry> SavedClasses;
  int16_t SavedClassCount = -1;  // index of the last class
  std::array<int16_t, kCompiledVectorCount> SavedCompiledVectors{-1, -1, -1, -1, -1, -1};
  std::vector<SavedSymbol> SavedSymbols;
  int16_t SavedSymbolCount = 0;
  // The index of the tab's hidden list that keeps the symbol table window's rows.
  int16_t SymbolListIndex = 0;
  std::vector<SymbolReference> SavedSymbolReferences;
  int16_t SavedSymbolReferenceCount = -1;  // index of the last entry
  std::vector<GuardBlock> SavedGuardBlocks;
  int16_t SavedGuardBlockCount = 0;
  std::string SavedProgramName;
  int16_t SavedProgramStartAddress = 0;
  bool SavedCompilingLibrary = false;
  int16_t CodeSize = 0;  // as the "Code Size" box showed it
  int16_t SavedNextDataAddress = kFirstDataAddress;
  // The compiler's tables hold this tab's state: its last successful compilation, or what
  // was installed and saved for it. Leaving the tab then saves them into it first. A
  // compilation that starts replacing the tables clears it, so that a failed or cancelled
  // one never overwrites the tab's program.
  bool SaveStateOnSwitch = true;
  // The code list's rows as they were when the state was saved: a compilation that failed
  // after emptying the list gets them back with the tables.
  std::vector<ListItem> SavedCodeRows;

  std::vector<SourceUndoEntry> UndoBuffer;
  int16_t UndoCount = 0;
};

}  // namespace pentavore
