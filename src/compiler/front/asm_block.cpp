/*
 * Turns an ASM ... END block into emitted instructions in a single walk over the tokens.
 * CompileAsmBlock gathers one pending instruction at a time and passes it to Assemble when the
 * next label, mnemonic or END shows that its operands are complete. The Block record carries the
 * labels met so far and the forward jumps still waiting for an address, and these are settled once
 * the block's last address is known. Operands go through CompileAsmOperand, which borrows the
 * compiler's variable lookup and expression compiler and hands back plain operand text. An error
 * clears the block's Ok flag and is reported, not thrown.
 */
#include "compiler/front/asm_block.h"

#include <algorithm>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "compiler/front/source_compiler.h"
#include "compiler/front/token_text.h"

namespace pentavore {

namespace {
inline constexpr int16_t kBadInstruction = 6000;
inline constexpr int16_t kBadJumpLabel = 6020;
inline constexpr int16_t kBadRelativeJump = 6040;
inline constexpr int16_t kRelativeDistanceNotNumber = 6050;

// At least one digit must follow the R: "R7" and "R07" pass, while "R" and "R1X" fall through and
// may be names of variables.
bool IsRegisterText(const std::string& Text) {
  if (Text == "PC" || Text == "SR" || Text == "SP") return true;
  return Text.size() > 1 && Text.front() == 'R' && SupportModule::IsDecimalDigits(Text.substr(1));
}
}  // namespace

void AsmBlock::Fail(Block& B, int16_t Number, const std::string& Text) {
  B.Ok = false;
  C.Reporter.ReportSyntaxError(Number, Text, false);
}

const AsmBlock::Label* AsmBlock::FindLabel(const Block& B, const std::string& Name) const {
  for (const Label& label : B.Labels)
    if (label.Name == Name) return &label;
  return nullptr;
}

bool AsmBlock::IsJump(const std::string& Mnemonic) const {
  // An unknown mnemonic gives a negative opcode, which has to be ruled out before the cast to
  // uint8_t would turn it into a valid-looking number.
  const int16_t opcode = C.Sim.OpcodeTable.FindOpCode(Mnemonic);
  return opcode >= 0 && C.Emitter.IsJumpOpcode(static_cast<uint8_t>(opcode));
}

// The labels the block defines, so that a jump may name one defined after it.
std::vector<std::string> AsmBlock::LabelsAhead() const {
  std::vector<std::string> names;
  const TokenCursor& cursor = C.Cursor;
  // Looks ahead from the ASM token without moving the cursor, so the main loop still reads the
  // same tokens afterwards. The list serves to tell a forward label from a misspelt one. It holds
  // no addresses.
  for (int16_t at = 1; C.S.TokenCursor + at < C.S.TokenCount; ++at) {
    const std::string token = cursor.PeekToken(at);
    if (token == "END") break;
    if (cursor.PeekToken(at + 1) == ":") names.push_back(token);
  }
  return names;
}

bool AsmBlock::CompileAsmBlock() {
  CompilerState& s = C.S;
  TokenCursor& cursor = C.Cursor;
  CompileReporter& reporter = C.Reporter;
  reporter.TraceStatement("ASM");
  Block b;
  b.Start = s.NextCodeAddress;
  b.Names = LabelsAhead();
  reporter.TraceScanning("END");
  Pending p;
  for (;;) {
    cursor.NextToken();
    if (s.CurrentToken == ",") cursor.NextToken();
    // The loop lets several labels stand in a row, as in "a: b:", and all of them get the same
    // address.
    while (!s.CurrentToken.empty() && cursor.PeekTokenIs(":", 1, false)) {
      if (FindLabel(b, s.CurrentToken)) {
        Fail(b, kBadInstruction, "Duplicate label");
        break;
      }
      // The instruction before the label must be emitted first, because the label takes
      // NextCodeAddress as its own address. Taken earlier, it would point at the instruction in
      // front of it.
      if (p.State > 0 && !Assemble(b, p)) {
        Fail(b, kBadInstruction, "Bad assembly instruction");
        break;
      }
      b.Labels.push_back({s.CurrentToken, s.NextCodeAddress});
      cursor.AdvanceToken();
      cursor.NextToken();
    }
    if (s.CurrentToken == "END") break;
    // A word the opcode table knows begins a new instruction even where an operand could stand, so
    // a variable named like a mnemonic cannot be used as an operand here.
    if (!s.CurrentToken.empty() && C.Sim.OpcodeTable.FindOpCode(s.CurrentToken) != -1) {
      if (p.State > 0 && !Assemble(b, p)) {
        Fail(b, kBadInstruction, "Bad assembly instruction");
        break;
      }
      p.Mnemonic = s.CurrentToken;
      p.Token = s.TokenCursor;
      p.State = 1;
      continue;
    }
    // State counts what has been read of the instruction. A third operand, or a word before the
    // first mnemonic, finds neither state 1 nor 2 and ends the block with an error. An empty token
    // moves the state on in the same way, so a run of them cannot keep the loop going.
    if (p.State == 1) {
      p.State = 2;
      const std::string token = s.CurrentToken;
      if (token == "$" || token == "+" || token == "-") {
        if (!ReadJumpTarget(b, p)) break;
      } else {
        p.Op1 = CompileAsmOperand(token);
      }
    } else if (p.State == 2) {
      p.State = 3;
      p.Op2 = CompileAsmOperand(s.CurrentToken);
    } else {
      Fail(b, kBadInstruction, "Bad assembly instruction");
      break;
    }
  }
  // The last instruction has no follower to push it out, so it is emitted here. After a refusal by
  // Assemble nothing is left pending and this does nothing.
  if (p.State > 0 && !Assemble(b, p)) Fail(b, kBadInstruction, "Bad assembly instruction");
  if (reporter.Tracing()) reporter.WritePlain(s.CurrentToken == "END" ? " - Found\r\n" : " - Not Found\r\n");

  // The end is the address just past the last instruction, and a "+n" jump may land exactly on it.
  const int16_t end = s.NextCodeAddress;
  for (const int16_t target : b.ForwardTargets)
    if (target > end) Fail(b, kBadRelativeJump, "Bad jump relative forward address");
  for (const auto& [entry, name] : b.ForwardJumps)
    if (const Label* label = FindLabel(b, name)) C.Emitter.BackpatchJump(entry, label->Address);
  return b.Ok;
}

// After "$", "+" or "-". A mnemonic outside the jump group takes the word after it as
// nothing.
bool AsmBlock::ReadJumpTarget(Block& B, Pending& P) {
  CompilerState& s = C.S;
  const std::string sign = s.CurrentToken;
  C.Cursor.NextToken();
  // The word after the sign has been consumed already, and Op1 stays empty.
  if (!IsJump(P.Mnemonic)) return true;
  const std::string word = s.CurrentToken;
  if (sign == "$") {
    if (const Label* label = FindLabel(B, word)) {
      P.Op1 = std::to_string(label->Address);
    } else if (std::find(B.Names.begin(), B.Names.end(), word) != B.Names.end()) {
      // Defined further on: the jump gets its address once the block is laid out.
      P.Op1 = std::to_string(B.Start);
      P.ForwardLabel = word;
    } else {
      Fail(B, kBadJumpLabel, "Bad jump label");
      return false;
    }
    return true;
  }
  // The length test comes before std::stol, so a long run of digits cannot overflow it. Five
  // digits can still reach 99999, hence the second limit, which keeps the distance within int16_t.
  if (!SupportModule::IsDecimalDigits(word) || word.size() > 5 || std::stol(word) > 32767) {
    Fail(B, kRelativeDistanceNotNumber, "Relative jump distance must be a number: " + sign + word);
    return false;
  }
  const int16_t distance = static_cast<int16_t>(std::stol(word));
  // The jump is still pending, so NextCodeAddress is its own address. In a block starting at 100
  // with the jump at 105, "+3" aims at 108 and is checked at the end of the block, while "-5"
  // reaches 100 and is accepted and "-6" gives 99 and is refused at once.
  if (sign == "+") {
    B.ForwardTargets.push_back(static_cast<int16_t>(s.NextCodeAddress + distance));
  } else if (s.NextCodeAddress - distance < B.Start) {
    Fail(B, kBadRelativeJump, "Bad jump relative backward address");
    return false;
  }
  P.Op1 = sign + word;
  return true;
}

bool AsmBlock::Assemble(Block& B, Pending& P) {
  std::string text = P.Mnemonic;
  if (!P.Op1.empty()) text += " " + P.Op1;
  if (!P.Op2.empty()) text += ", " + P.Op2;
  SimForm* cpu = C.Sim.Cpu(0);
  // Without a CPU window there is no verifier, and the instruction is taken as valid.
  const bool valid = !cpu || cpu->VerifyInstruction(text, true);
  Pending done = P;
  // The pending slot is emptied before the result is known, so a refused instruction is not
  // assembled a second time by the caller's final flush.
  P = Pending{};
  if (!valid) return false;
  const Token& token = C.S.TokenTable[static_cast<size_t>(std::clamp<int16_t>(done.Token, 0, kTokenTableSize - 1))];
  const int16_t entry = C.Emitter.EmitInstruction(done.Mnemonic, done.Op1, done.Op2, {}, token.Offset, token.Length,
                                                  !C.S.CompilerOptions[CompilerOption::AsmOptimisation]);
  // The code entry exists from here on, so this is the earliest point at which the forward jump
  // can be noted for patching.
  if (!done.ForwardLabel.empty()) B.ForwardJumps.emplace_back(entry, done.ForwardLabel);
  return true;
}

// Register names and operands already in the instruction syntax ("#10", "@R02", "@100",
// a plain address) stand as written; anything else is an expression of the language.
std::string AsmBlock::CompileAsmOperand(const std::string& Text) {
  CompilerState& s = C.S;
  if (Text.empty() || IsRegisterText(Text) || Text.front() == '#' || Text.front() == '@' ||
      SupportModule::IsDecimalDigits(Text))
    return Text;
  // A variable alone is its own operand: nothing needs loading for it.
  if (!SupportModule::IsBinaryOperatorToken(C.Cursor.PeekToken(1)) && C.Cursor.PeekToken(1) != "(" &&
      C.Cursor.PeekToken(1) != ".") {
    std::string scope;
    const int16_t found = C.Variables.FindVariable(Text, scope);
    if (found != -1) {
      const VariableEntry& v = C.Variables.Variable(found);
      if (s.GeneratingCode) C.Variables.CountReference(found, v.Scope);
      if (!v.InMemory) return v.Location;
      // A class member's slot holds the address of the object's field, not the value, so it is
      // reached indirectly: slot 40 gives "@40", an ordinary variable at 40 gives "40".
      return (v.OwnerClass != -1 ? "@" : "") + std::to_string(v.Address);
    }
  }
  const int16_t remembered = s.TokenCursor;
  // The expression compiler reads its own first token, so the cursor steps back by one to let it
  // see this operand again.
  --s.TokenCursor;
  ExpressionArguments args;
  std::string result;
  try {
    result = C.Expressions.CompileExpression(args);
  } catch (const SimError&) {
    // Text that is no expression is passed on as written with the cursor back on it, and the CPU's
    // verifier then decides whether the instruction stands.
    s.TokenCursor = remembered;
    s.CurrentToken = Text;
    return Text;
  }
  // The operand needs just the location's text, so a temporary can be given back before the
  // instruction that uses it is emitted.
  C.Variables.FreeVariableAtLocation(result);
  const VariableEntry& v = C.Variables.Variable(args.VarOut);
  switch (args.KindOut) {
    case OperandKind::Direct:
      return std::to_string(v.Address);
    case OperandKind::Register:
      return v.Location;
    case OperandKind::RegisterIndirect:
      return "@" + v.Location;
    case OperandKind::MemoryIndirect:
      return "@" + std::to_string(v.Address);
    case OperandKind::Immediate:
      s.TokenCursor = remembered;
      s.CurrentToken = Text;
      return Text;
    default:
      C.Reporter.ReportSyntaxError(kExpressionKindError, "Program error while compiling expression", false);
      return {};
  }
}

}  // namespace pentavore
