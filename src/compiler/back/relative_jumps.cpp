#include <cstdlib>
#include <optional>
#include <vector>

#include "app/simulator.h"
#include "compiler/back/code_entry.h"
#include "compiler/back/code_optimiser.h"
#include "compiler/front/source_compiler.h"
#include "shell/number_text.h"

// Jump shortening: an absolute jump (a 16-bit target) whose target lies within -128 to 127
// bytes becomes a relative one (one signed distance byte, counted from the jump itself),
// one byte shorter. The code behind it moves down a byte, and every jump, code address and
// table entry that points past it follows.

namespace pentavore {

namespace {


std::string RelativeText(int32_t Distance) {
  return Distance >= 0 ? "+" + std::to_string(Distance) : std::to_string(Distance);
}

void SetSpan(CodeEntry& Jump, int32_t Distance) {
  Jump.Code.Bytes[2] = SupportModule::Int16ToByte(static_cast<int16_t>(Distance));
  Jump.Op1 = RelativeText(Distance);
}

}  // namespace

std::optional<int32_t> CodeOptimiser::MakeRelative(int Index) {
  CodeEntry& jump = Entry(Index);
  if (jump.Code.Count < 4 || jump.Code.Bytes[1] != 2) return std::nullopt;
  const int32_t a = AddressAt(Index);
  const int32_t d = std::atoi(jump.Op1.c_str()) - a;
  if (d < -128 || d > 127) return std::nullopt;
  C.Emitter.ShiftCodeAddresses(static_cast<int16_t>(a), -1);
  InstructionBytes code;
  code.Bytes[0] = jump.Code.Bytes[0];
  code.Bytes[1] = 5;
  code.Count = 3;
  for (int at = 4; at < jump.Code.Count; ++at) code.Bytes[static_cast<size_t>(code.Count++)] = jump.Code.Bytes[static_cast<size_t>(at)];
  jump.Code = code;
  // The target moves one byte closer when it lies ahead.
  SetSpan(jump, d > 0 ? d - 1 : d);
  jump.Size = std::to_string(code.Count);
  return a;
}

void CodeOptimiser::ShortenJump(int16_t Index) {
  const int16_t count = InPass_ ? PassCount_ : C.S.CodeCount;
  const std::optional<int32_t> shortened = MakeRelative(Index);
  if (!shortened) return;
  const int32_t a = *shortened;
  for (int j = 0; j < count; ++j) {
    if (j == Index) continue;
    CodeEntry& e = Entry(j);
    const int32_t x = AddressOf(e);
    if (IsRelativeJump(e)) {
      int32_t span = SupportModule::SignExtend8(e.Code.Bytes[2]);
      const int32_t target = x + span;
      // A relative jump over the removed byte spans one byte less.
      if (x < a && target > a) --span;
      if (x > a && target <= a) ++span;
      SetSpan(e, span);
    }
    if (j > Index) e.Address = std::to_string(x - 1);
  }
  CorrectCodeAddresses(count, a, -1);
}

bool CodeOptimiser::IsRelativeJump(const CodeEntry& Entry) const {
  return Entry.Code.Count >= 3 && Entry.Code.Bytes[1] == 5 && C.Emitter.IsJumpOpcode(Entry.Code.Bytes[0]);
}

void CodeOptimiser::ShortenJumps(const std::function<bool(int)>& Chosen) {
  const int16_t count = C.S.CodeCount;
  bool relative = false;
  for (int i = 0; i < count && !relative; ++i) relative = IsRelativeJump(Entry(i));
  if (relative || InPass_) {
    // Relative jumps already there may span any jump shortened: each shortening looks at all.
    for (int16_t i = 0; i < count; ++i)
      if (Chosen(i)) ShortenJump(i);
    return;
  }
  // One walk: the code behind the jump at hand waits behind a gap and learns its addresses
  // and targets late, and only the jumps made relative so far that still reach past it
  // can span its removed byte.
  PassCount_ = count;
  OpenGap();
  std::vector<int> ahead;
  for (int i = 0; i < count; ++i) {
    MoveGap(i + 1);
    if (!Chosen(i)) continue;
    Settle(i);
    const std::optional<int32_t> shortened = MakeRelative(i);
    if (!shortened) continue;
    std::erase_if(ahead, [&](int j) {
      CodeEntry& e = Entry(j);
      const int32_t span = SupportModule::SignExtend8(e.Code.Bytes[2]);
      if (AddressAt(j) + span <= *shortened) return true;
      SetSpan(e, span - 1);
      return false;
    });
    if (SupportModule::SignExtend8(Entry(i).Code.Bytes[2]) > 0) ahead.push_back(i);
    BackShift_ -= 1;
    CorrectInPass(*shortened, -1);
  }
  CloseGap();
}

void CodeOptimiser::UseRelativeJumps() {
  ShortenJumps([this](int i) {
    const CodeEntry& e = Entry(i);
    return e.Code.Count >= 4 && e.Code.Bytes[1] == 2 && C.Emitter.IsJumpOpcode(e.Code.Bytes[0]) && !IsJumpTableJump(i);
  });
}

void CodeOptimiser::UseRelativeLoops() {
  ShortenJumps([this](int i) {
    const CodeEntry& e = Entry(i);
    return e.Mnemonic == "LOOP" && e.Code.Count >= 4 && e.Code.Bytes[1] == 2;
  });
}

// A SELECT's jump table: the dispatching JMP +Rn and the absolute JMPs right behind it,
// reached by a computed distance of four bytes each, so they keep their size and place.
bool CodeOptimiser::IsJumpTableJump(int Index) {
  const auto isJmp = [this](int i) { return i >= 0 && Entry(i).Mnemonic == "JMP" && Entry(i).Code.Count >= 2; };
  if (!isJmp(Index)) return false;
  if (Entry(Index).Code.Bytes[1] == 6) return true;
  int j = Index;
  while (isJmp(j) && Entry(j).DoNotOptimise && Entry(j).Code.Bytes[1] == 2) --j;
  return j != Index && isJmp(j) && Entry(j).Code.Bytes[1] == 6;
}

}  // namespace pentavore
