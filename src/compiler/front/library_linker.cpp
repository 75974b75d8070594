// Linking one routine of a library file: each program block of the file is read whole by
// the program-file reader, then its routine and every library routine it calls are copied
// to the end of the code, in library order, their jumps, data addresses and library
// returns adjusted on the way; the copied routines are declared and the library's data
// strings appended to the program's literals.

#include <algorithm>
#include <map>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "compiler/back/code_emitter.h"
#include "compiler/back/code_entry.h"
#include "compiler/back/instruction_explanations.h"
#include "compiler/compiler_state.h"
#include "compiler/front/source_compiler.h"
#include "compiler/front/static_library_linker.h"
#include "programs/instruction_record.h"
#include "programs/program_file_block.h"
#include "shell/number_text.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

std::string Upper(std::string Text) {
  for (char& c : Text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return Text;
}

// A relative distance as the instruction text writes it: "+" only before a positive one.
std::string RelativeText(int32_t Distance) {
  return Distance > 0 ? "+" + std::to_string(Distance) : std::to_string(Distance);
}

class LibraryLink {
 public:
  LibraryLink(SourceCompiler& Compiler, const std::string& SubName, const std::string& Path)
      : C(Compiler), SubName_(SubName), Path_(Path) {}

  void LinkBlock(ProgramFileBlock& Block) {
    if (Block.Instructions.empty()) return;
    // Only a library block of the current layout gives each line its address.
    if (!Block.IsLibrary || Block.RelativeAddresses.size() != Block.Instructions.size()) throw NotALibrary();
    std::vector<SubroutineCallee> links = LinkList(Block.Exports);
    DataBase_ = C.S.NextDataAddress;
    FirstEntry_ = C.S.CodeCount;
    CopyCode(Block, links);
    DeclareRoutines(Block.Exports, links);
    // Each string lands at the address its relocated users read it from, and the
    // library's variables (between and after the strings, up to its data top) get room.
    for (const StringLiteral& literal : Block.DataStrings) {
      ReserveDataUpTo(RelocatedData(literal.Address));
      C.Variables.AddStringLiteral(literal.Text.substr(0, literal.Text.find('\0')), 1);
      C.Sim.Host().DoEvents();
    }
    if (Block.DataTop > kFirstDataAddress) ReserveDataUpTo(RelocatedData(Block.DataTop));
  }

 private:
  SimError NotALibrary() const { return SimError(kLibraryFileError, "File " + Path_ + " is not a valid library"); }

  // The requested routine, then every routine it reaches, in library order. Each entry
  // takes its addresses from the routine's export: the addresses a call recorded may
  // have moved since, when later code shrank.
  std::vector<SubroutineCallee> LinkList(const std::vector<SubroutineEntry>& Exports) const {
    const auto found = std::find_if(Exports.begin(), Exports.end(),
                                    [this](const SubroutineEntry& entry) { return entry.Name == SubName_; });
    if (found == Exports.end()) throw SimError(kNotInLibraryError, "Subroutine " + SubName_ + " is not in library");
    std::vector<SubroutineCallee> links{
        {static_cast<int16_t>(found - Exports.begin()), found->Name, found->StartAddress, found->EndAddress}};
    int16_t last = 0;
    CollectLibrarySubDependencies(Exports, links, last, links[0], Path_);
    for (SubroutineCallee& link : links) {
      const SubroutineEntry& routine = Exports[static_cast<size_t>(link.SubroutineIndex)];
      link = {link.SubroutineIndex, routine.Name, routine.StartAddress, routine.EndAddress};
    }
    std::stable_sort(links.begin(), links.end(), [](const SubroutineCallee& a, const SubroutineCallee& b) {
      return a.StartAddress < b.StartAddress;
    });
    return links;
  }

  // The lines of each listed routine, from its start address to its end address, go to
  // the end of the code. A routine whose lines are not all there fails the link: its
  // callers would jump into the void.
  void CopyCode(ProgramFileBlock& Block, const std::vector<SubroutineCallee>& Links) {
    size_t cursor = 0;
    int16_t newStart = -1;
    bool allCopied = false;
    for (size_t i = 0; i < Block.Instructions.size() && !allCopied; ++i) {
      C.Sim.Host().DoEvents();
      const StoredInstruction& row = Block.Instructions[i];
      const int16_t a = Block.RelativeAddresses[i];
      const SubroutineCallee& link = Links[cursor];
      if (row.InstType == kLabelRowType || a < link.StartAddress || a > link.EndAddress) continue;
      if (a == link.StartAddress) newStart = C.S.NextCodeAddress;
      if (a == link.EndAddress) {
        if (newStart == -1) throw NotALibrary();
        SubroutineEntry& routine = Block.Exports[static_cast<size_t>(link.SubroutineIndex)];
        routine.StartAddress = newStart;
        routine.EndAddress = C.S.NextCodeAddress;
        newStart = -1;
        if (++cursor == Links.size()) allCopied = true;
      }
      CopyLine(row.Instruction, a);
    }
    if (!allCopied) throw NotALibrary();
    ResolveForwardJumps();
  }

  void CopyLine(const std::string& Text, int16_t LibraryAddress) {
    SimForm* cpu = C.Sim.CPUTable[0].CPUWindow;
    if (cpu == nullptr || !cpu->VerifyInstruction(Text, true))
      throw SimError(kBadLibraryInstructionError, "Bad instruction " + Text);
    InstructionTextParts parts = SplitInstructionText(Text);
    std::string mnemonic = Upper(parts.Mnemonic);
    const int16_t here = C.S.NextCodeAddress;
    Placed_[LibraryAddress] = here;
    std::optional<int32_t> forwardTarget;
    if (IsControlTransfer(mnemonic)) {
      forwardTarget = RelocateControlOperand(parts.Op1, LibraryAddress, here);
    } else if (mnemonic == "HLT") {
      return;
    } else if (mnemonic == "SWI") {
      int16_t call = 0;
      if (SupportModule::ReadWholeNumber16(parts.Op1, call) && call == 17) {
        // A library routine returns through the system; linked in, it returns itself.
        Shrinks_.push_back({here, kLibraryReturnShrink});
        mnemonic = "RET";
        parts.Op1.clear();
        parts.Op2.clear();
      } else if (call == 16) {
        // A call into a dynamic library pushes the data addresses of two names first.
        RelocateLiteral(C.S.CodeCount - 2, ";");
        RelocateLiteral(C.S.CodeCount - 1, ";");
      }
    } else if (mnemonic == "OUT" || mnemonic == "LDW" || mnemonic == "LDB") {
      RelocateDataOperand(parts.Op1);
    } else if (mnemonic == "STW" || mnemonic == "STB") {
      RelocateDataOperand(parts.Op2);
    }
    // The library's code was optimised when it was compiled, and its jumps are aimed at
    // exactly these instructions: the program's optimiser leaves it as it is.
    const bool hasFirst = !parts.Op1.empty();
    const int16_t index = C.Emitter.EmitInstruction(mnemonic, hasFirst ? parts.Op1 : std::string(),
                                                    hasFirst ? parts.Op2 : std::string(), "", {}, {}, true);
    if (forwardTarget) Pending_.push_back({index, *forwardTarget, here});
  }

  bool IsControlTransfer(const std::string& Mnemonic) const {
    const int16_t opcode = C.Sim.OpcodeTable.FindOpCode(Mnemonic);
    return opcode >= 0 && opcode <= 255 && C.Emitter.IsJumpOpcode(static_cast<uint8_t>(opcode));
  }

  // An absolute target follows the shrinks below it. A relative one must reach the line it
  // reached in the library: a target behind is placed already; one ahead is known once
  // the copy is done (returned, the operand left as it is until then).
  std::optional<int32_t> RelocateControlOperand(std::string& Operand, int16_t LibraryAddress, int16_t Here) {
    const std::string_view text = SupportModule::TrimBlanks(Operand);
    if (text.empty() || (text.front() != '+' && text.front() != '-')) {
      RelocateLibraryOperand(Operand, Shrinks_, static_cast<int16_t>(Shrinks_.size()));
      return std::nullopt;
    }
    int16_t distance = 0;
    if (!SupportModule::ReadWholeNumber16(text, distance)) return std::nullopt;  // a distance held in a register
    const int32_t target = LibraryAddress + distance;
    if (distance > 0) return target;
    const auto placed = Placed_.find(target);
    if (placed == Placed_.end()) throw NotALibrary();
    // A jump to itself keeps its text: "0" alone would be the absolute address 0.
    if (placed->second != Here) Operand = RelativeText(placed->second - Here);
    return std::nullopt;
  }

  void ResolveForwardJumps() {
    for (const PendingJump& jump : Pending_) {
      const auto placed = Placed_.find(jump.Target);
      if (placed == Placed_.end() || jump.Entry < FirstEntry_ || jump.Entry >= C.S.CodeCount) throw NotALibrary();
      const int32_t distance = placed->second - jump.From;
      CodeEntry& entry = C.S.CodeBuffer[static_cast<size_t>(jump.Entry)];
      if (distance < -128 || distance > 127 || entry.Code.Count < 3 || entry.Code.Bytes[1] != 5) throw NotALibrary();
      entry.Code.Bytes[2] = SupportModule::Int16ToByte(static_cast<int16_t>(distance));
      entry.Op1 = RelativeText(distance);
      entry.Comment = ExplainEntry(C, entry);
    }
  }

  // A data address of the library, moved to where the library's data lands: behind the
  // program's data, at the next data address. Both begin at the first data address.
  int16_t RelocatedData(int32_t Address) const {
    const int32_t moved = Address + DataBase_ - kFirstDataAddress;
    if (moved < 0 || moved > INT16_MAX) throw NotALibrary();
    return static_cast<int16_t>(moved);
  }

  void ReserveDataUpTo(int16_t Address) {
    if (Address > C.S.NextDataAddress) C.Variables.ReserveData(Address - C.S.NextDataAddress);
  }

  void RelocateDataOperand(std::string& Operand) {
    const std::string_view text = SupportModule::TrimBlanks(Operand);
    int16_t address = 0;
    if (text.starts_with("@R")) {
      const int16_t previous = C.S.CodeCount - 1;
      if (previous >= FirstEntry_)
        RelocateLiteral(previous, ";" + C.S.CodeBuffer[static_cast<size_t>(previous)].Op2 + "=");
      else
        throw NotALibrary();
    } else if (SupportModule::ReadWholeNumber16(text, address)) {
      Operand = std::to_string(RelocatedData(address));
    }
  }

  // The literal of an instruction copied by this link is a library data address: it
  // moves with the library's data. An instruction without a literal keeps its operand.
  void RelocateLiteral(int16_t Index, const std::string& CommentLead) {
    if (Index < FirstEntry_ || Index >= C.S.CodeCount) throw NotALibrary();
    CodeEntry& entry = C.S.CodeBuffer[static_cast<size_t>(Index)];
    if (entry.Code.Count < 4 || entry.Code.Bytes[1] != 0) return;
    const int16_t v = RelocatedData(SupportModule::SignExtend16(entry.Code.Bytes[2] * 256 + entry.Code.Bytes[3]));
    entry.Op1 = "#" + std::to_string(v);
    entry.Code.Bytes[2] = static_cast<uint8_t>(v / 256);
    entry.Code.Bytes[3] = static_cast<uint8_t>(v % 256);
    entry.Comment = CommentLead + std::to_string(v);
  }

  // Every copied routine enters the program's subroutine table at its new address; one
  // the program declared from the library takes that address, when it agrees on the
  // parameters; one the program has with code of its own keeps it.
  void DeclareRoutines(const std::vector<SubroutineEntry>& Exports, const std::vector<SubroutineCallee>& Links) {
    for (const SubroutineCallee& link : Links) {
      const SubroutineEntry& routine = Exports[static_cast<size_t>(link.SubroutineIndex)];
      int16_t k = C.Subroutines.FindSubroutineIndex(routine.Name, true);
      if (k == -1) {
        SubroutineTables::Declaration declaration;
        declaration.Name = routine.Name;
        declaration.StartAddress = routine.StartAddress;
        k = C.Subroutines.DeclareSubroutine(declaration);
        SubroutineEntry& declared = C.Subroutines.Entry(k);
        declared.ReturnType = -1;
        declared.IsInline = false;
        declared.EndAddress = routine.EndAddress;
        continue;
      }
      SubroutineEntry& own = C.Subroutines.Entry(k);
      if (own.StartAddress != -1) continue;
      if (own.ParameterCount != routine.ParameterCount)
        throw SimError(kLibraryParameterCountError, routine.Name + " has different number of parameters than expected");
      own.StartAddress = routine.StartAddress;
      own.EndAddress = routine.EndAddress;
    }
  }

  struct PendingJump {
    int16_t Entry;
    int32_t Target;
    int16_t From;
  };

  SourceCompiler& C;
  const std::string& SubName_;
  const std::string& Path_;
  int16_t DataBase_ = 0;
  int16_t FirstEntry_ = 0;
  std::vector<ShrinkEntry> Shrinks_;
  std::map<int32_t, int16_t> Placed_;  // library line address -> its program address
  std::vector<PendingJump> Pending_;
};

}  // namespace

bool LinkLibraryContent(SourceCompiler& Compiler, const std::string& SubName, const std::string& Path,
                        std::string_view Content, int16_t& ErrNo, std::string& ErrMsg) {
  try {
    ProgramItemReader reader(Content);
    while (!reader.AtEnd()) {
      ProgramFileBlock block = ReadProgramBlock(reader);
      LibraryLink(Compiler, SubName, Path).LinkBlock(block);
    }
    return true;
  } catch (const SimError& error) {
    ErrNo = error.Number;
    ErrMsg = Path + ":" + error.Description;
    return false;
  }
}

}  // namespace pentavore
