/*
 * Checks how the optimiser changes instruction lengths without breaking addresses: it shortens
 * absolute jumps to a signed one-byte distance and pads code with NOPs for the instruction
 * pipeline. A test emits program text into the code buffer, may adjust entries there by hand, runs
 * one optimiser step and compares text, addresses or encoded bytes. In both halves the main rule
 * is that jumps and code-address literals still reach the same instruction after code has moved.
 */
#include <gtest/gtest.h>

#include "optimiser_fixture.h"
#include "pipeline/inst_pipeline_form.h"

namespace pentavore::testing {
namespace {

class RelativeJumps : public OptimiserFixture {
 protected:
  void Shorten(int Index) { Compiler.Optimiser.ShortenJump(static_cast<int16_t>(Index)); }
};

TEST_F(RelativeJumps, ANearJumpBecomesOneByteShorterAndTheCodeBehindItMovesDown) {
  // The instructions start at 0, 6, 9, 10 and 14. The jump shrinks from 4 bytes to 3, so its
  // target moves from 14 to 13, and the distance counts from the jump's own start: 13 - 10 = +3.
  // The program start address also pointed at 14 and has to follow.
  Emit({"ADD #1, R02", "PSH R01", "NOP", "JMP 14", "HLT"});
  S.ProgramStartAddress = 14;
  Shorten(3);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"0: ADD #1, R02", "6: PSH R01", "9: NOP", "10: JMP +3", "13: HLT"}));
  EXPECT_EQ(Bytes(3), "1D 05 03");
  EXPECT_EQ(Entry(3).Size, "3");
  EXPECT_EQ(S.ProgramStartAddress, 13);
}

TEST_F(RelativeJumps, DistancesFromMinus128To127AreShortened) {
  struct Case {
    int Address, Target;
    std::string Text;  // empty: stays absolute
  };
  // The range test uses the distance before shortening, while the text holds the one after it.
  // From 0 to 127 fits and becomes +126, because the target moves down with the removed byte; 128
  // stays absolute although +127 would remain. Backward targets do not move, so 200 to 72 gives
  // exactly -128 and 71 is one too far.
  for (const Case& c : {Case{30, 10, "-20"}, Case{0, 127, "+126"}, Case{0, 128, ""}, Case{200, 72, "-128"},
                        Case{200, 71, ""}, Case{40, 40, "+0"}}) {
    Emit({"JEQ " + std::to_string(c.Target), "HLT"});
    // The address is set by hand, which gives far distances without emitting the code in between.
    S.CodeBuffer[0].Address = std::to_string(c.Address);
    Shorten(0);
    EXPECT_EQ(Entry(0).Op1, c.Text.empty() ? std::to_string(c.Target) : c.Text) << c.Address << " to " << c.Target;
    EXPECT_EQ(Entry(0).Size, c.Text.empty() ? "4" : "3");
  }
  Emit({"NOP", "JEQ 10", "HLT"});
  S.CodeBuffer[1].Address = "30";
  Shorten(1);
  // The last byte is the distance in two's complement: 256 - 20 = 236, hex EC.
  EXPECT_EQ(Bytes(1), "1E 05 EC");
}

TEST_F(RelativeJumps, ALoopKeepsItsRegister) {
  // The loop instruction starts at 6 and its target is 0, hence -6, stored as FA. Only the target
  // is rewritten; the register operand stays behind it.
  Emit({"ADD #1, R02", "LOOP 0, R03", "HLT"});
  Compiler.Optimiser.UseRelativeLoops();
  EXPECT_EQ(Instructions()[1], "LOOP -6, R03");
  EXPECT_EQ(Bytes(1), "27 05 FA 01 03");
}

// Absolute targets beyond the shortened jump move down a byte; relative jumps over the
// removed byte span one byte less.
TEST_F(RelativeJumps, OtherJumpsKeepTheirTargets) {
  Emit({"JNE 44", "JNE 16", "JMP +30", "NOP", "NOP", "NOP", "NOP", "NOP", "JMP 20", "ADD #1, R02", "ADD #1, R02",
        "ADD #1, R02", "ADD #1, R02", "JMP -40", "HLT"});
  // The expected numbers depend on this address. JNE 44 lies beyond it and becomes 43, while JNE
  // 16 targets the shortened jump itself and stays. JMP +30 runs from 8 to 38 and JMP -40 from 44
  // to 4; both cross the removed byte and lose one.
  ASSERT_EQ(Entry(8).Address, "16");
  Shorten(8);
  EXPECT_EQ(Instructions(), (std::vector<std::string>{"JNE 43", "JNE 16", "JMP +29", "NOP", "NOP", "NOP", "NOP", "NOP",
                                                      "JMP +3", "ADD #1, R02", "ADD #1, R02", "ADD #1, R02",
                                                      "ADD #1, R02", "JMP -39", "HLT"}));
  EXPECT_EQ(Bytes(0), "1F 02 00 2B");
}

TEST_F(RelativeJumps, ACodeAddressLiteralMovesWithTheCode) {
  Emit({"JMP 8", "PSH #10", "NOP", "HLT", "ADD #1, R02"});
  // The mark tells the optimiser that the literal 10 is the address of the last ADD, so it becomes
  // 9 when the jump ahead loses a byte.
  S.CodeBuffer[1].HasCodeAddressOperand = true;
  S.CodeBuffer[1].CodeAddressOperand = 1;
  Compiler.Optimiser.UseRelativeJumps();
  EXPECT_EQ(Instructions()[0], "JMP +7");
  EXPECT_EQ(Instructions()[1], "PSH #9");
}

// Shortening every jump in one walk leaves the code that shortening them one at a time
// does: forward jumps reaching past later shortened ones, a backward jump, a target out
// of reach and a code-address literal.
TEST_F(RelativeJumps, OneWalkShortensAsEachJumpInTurnDoes) {
  const std::vector<std::string> code = {"JMP 23", "JEQ 19", "NOP",     "JNE 4", "ADD #1, R02",
                                         "PSH #23", "JMP 200", "JMP 0", "HLT"};
  const auto shortened = [&](bool OneWalk) {
    Emit(code);
    S.CodeBuffer[5].HasCodeAddressOperand = true;
    S.CodeBuffer[5].CodeAddressOperand = 1;
    if (OneWalk) Compiler.Optimiser.UseRelativeJumps();
    // Shortens one jump per call in buffer order, the reference result for the single walk.
    for (int i = 0; !OneWalk && i < S.CodeCount; ++i)
      if (Entry(i).Mnemonic.front() == 'J') Shorten(i);
    std::vector<std::string> rows = Listing();
    // The bytes are compared too, so that text and encoding cannot drift apart unnoticed.
    for (int i = 0; i < S.CodeCount; ++i) rows.push_back(Bytes(i));
    return rows;
  };
  const std::vector<std::string> inTurn = shortened(false);
  EXPECT_EQ(shortened(true), inTurn);
  // Only the first nine rows are the listing; the bytes follow. JMP 200 starts at 23, and 177 is
  // out of reach, so it keeps 4 bytes, but its target drops to 196 because four other jumps each
  // lose one. The literal 23 becomes 20, as three of them lie ahead of it.
  EXPECT_EQ(std::vector<std::string>(inTurn.begin(), inTurn.begin() + 9),
            (std::vector<std::string>{"0: JMP +20", "3: JEQ +13", "6: NOP", "7: JNE -4", "10: ADD #1, R02",
                                      "16: PSH #20", "20: JMP 196", "24: JMP -24", "27: HLT"}));
}

class PipelinePadding : public OptimiserFixture {
 protected:
  PipelinePadding() { Use({}); }
  void Stages(int16_t Count) { Cpu0.InstPipelineFrm->CurrentPipelineStages = Count; }
};

TEST_F(PipelinePadding, ARegisterHazardWaitsOneNopOrTwoWithSevenStages) {
  Emit({"MOV #1, R01", "ADD R01, R02", "HLT"});
  EXPECT_TRUE(Pass(true));
  EXPECT_EQ(Instructions(), (std::vector<std::string>{"MOV #1, R01", "NOP", "ADD R01, R02", "HLT"}));
  EXPECT_EQ(Listing().back(), "12: HLT");
  Stages(7);
  Emit({"MOV #1, R01", "ADD R01, R02", "HLT"});
  Pass(true);
  EXPECT_EQ(Instructions(), (std::vector<std::string>{"MOV #1, R01", "NOP", "NOP", "ADD R01, R02", "HLT"}));
  Emit({"MOV #1, R01", "ADD R01, R01", "HLT"});
  Pass(true);
  // Three entries plus four NOPs: naming R01 in both operands doubles the two NOPs of the case
  // before.
  EXPECT_EQ(S.CodeCount, 7);
}

TEST_F(PipelinePadding, AJumpIsFollowedByOneNopPerStageAfterTheFirst) {
  Emit({"ADD #1, R02", "JMP 0", "ADD #2, R02", "HLT"});
  Pass(true);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"0: ADD #1, R02", "6: JMP 0", "10: NOP", "11: NOP", "12: NOP",
                                                 "13: NOP", "14: ADD #2, R02", "20: HLT"}));
  Emit({"ADD #1, R02", "JMP 0", "NOP", "NOP", "NOP", "NOP", "HLT"});
  EXPECT_FALSE(Pass(true));
  // Two NOPs already there do not count towards the four: 5 + 4 = 9 entries. Only the full run of
  // four above stops the padding.
  Emit({"ADD #1, R02", "JMP 0", "NOP", "NOP", "HLT"});
  Pass(true);
  EXPECT_EQ(S.CodeCount, 9);
  Emit({"JMP 4", "ADD #2, R02", "HLT"});
  EXPECT_FALSE(Pass(true)) << "the first instruction is never padded";
}

TEST_F(PipelinePadding, TheExceptionEpilogueJumpGetsBothKinds) {
  Emit({"ADD #1, R02", "LDW 3, R00", "JMP R00", "HLT"});
  Pass(true);
  EXPECT_EQ(Instructions(), (std::vector<std::string>{"ADD #1, R02", "LDW 3, R00", "NOP", "JMP R00", "NOP", "NOP",
                                                      "NOP", "NOP", "HLT"}));
}

// Jumps over the padded place follow their instructions; so does the code behind an HLT
// inside the program.
TEST_F(PipelinePadding, TargetsAndCodeBehindAnInnerHltMoveWithThePadding) {
  // The target 11 moves by four to 15. JMP 0 behind the inner HLT moves as well but gets no NOPs
  // of its own, since the padding ends at the first HLT.
  Emit({"ADD #1, R02", "JEQ 11", "HLT", "ADD #2, R02", "JMP 0", "HLT"});
  Pass(true);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"0: ADD #1, R02", "6: JEQ 15", "10: NOP", "11: NOP", "12: NOP",
                                                 "13: NOP", "14: HLT", "15: ADD #2, R02", "21: JMP 0", "25: HLT"}));
}

TEST_F(PipelinePadding, PaddingAFullBufferStopsWithTheCodeSizeError) {
  Emit({"ADD #1, R02", "JMP 0", "HLT"});
  // Copies of the HLT entry fill the buffer up to two free places, fewer than the four NOPs the
  // jump needs.
  for (int i = S.CodeCount; i < kCodeBufferSize - 2; ++i) S.CodeBuffer[static_cast<size_t>(i)] = S.CodeBuffer[2];
  S.CodeCount = kCodeBufferSize - 2;
  const SimError error = ErrorOf([&] { Pass(true); });
  EXPECT_EQ(error.Number, 1296);
  EXPECT_EQ(error.Description, "Compiler limitation: Code size exceeded maximum size");
}

}  // namespace
}  // namespace pentavore::testing
