/*
 * Checks that the status word SR and its three flag boxes stay in step when a result, a written
 * word or a click changes them. The weights are OV 4, N 2 and Z 1. A flag update and Reset also
 * clear SRAccessWord.
 */
#include "cpu/status_flags.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "shell/sim_error.h"

namespace pentavore {
namespace {

// The three boxes as "OV N Z" ticks, 1 or 0.
std::string Boxes(const StatusFlags& flags) {
  return std::to_string(flags.IsSet(StatusFlag::OV)) + std::to_string(flags.IsSet(StatusFlag::N)) +
         std::to_string(flags.IsSet(StatusFlag::Z));
}

TEST(StatusFlags, ResultsSetTheFlagsAndSRFollows) {
  StatusFlags flags;
  // An absent argument leaves its flag alone, so this OV survives the next call, which sets N and
  // clears Z: 4 + 2 = 6.
  flags.SetStatusFlags(std::nullopt, std::nullopt, true);
  flags.SetStatusFlags(true, false);
  EXPECT_EQ(flags.SR(), 6);
  flags.ShowStatusFlags();
  EXPECT_EQ(Boxes(flags), "110");

  flags.WriteSR(3);
  flags.SetStatusFlags(std::nullopt, std::nullopt, true);  // an overflow keeps N and Z
  EXPECT_EQ(flags.SR(), 7);

  flags.SRAccessWord = 34;
  flags.SetStatusFlags();
  EXPECT_EQ(flags.SR(), 7);
  EXPECT_EQ(flags.SRAccessWord, 0);
}

TEST(StatusFlags, AWrittenSRIsKeptAndShownByItsBits) {
  StatusFlags flags;
  // Outside 0 to 7 the boxes need not mirror the low bits: 13 ticks only Z and -1 ticks nothing,
  // though SR keeps the word.
  for (const auto& [sr, boxes] : std::vector<std::pair<int16_t, std::string>>{
           {7, "111"}, {0, "000"}, {5, "101"}, {8, "000"}, {13, "001"}, {-1, "000"}, {-3, "000"}}) {
    flags.WriteSR(sr);
    EXPECT_EQ(flags.SR(), sr);
    EXPECT_EQ(Boxes(flags), boxes) << sr;
  }
}

TEST(StatusFlags, ClickingABoxChangesSRByItsWeight) {
  StatusFlags flags;
  flags.WriteSR(1);
  flags.FlagBoxClicked(StatusFlag::N, true);
  EXPECT_EQ(flags.SR(), 3);
  flags.FlagBoxClicked(StatusFlag::N, false);
  EXPECT_EQ(flags.SR(), 1);
  EXPECT_FALSE(flags.IsSet(StatusFlag::N));

  flags.WriteSR(32766);
  // 32766 + 4 passes the int16_t limit of 32767, so the click throws and SR must stay as it was.
  EXPECT_THROW(flags.FlagBoxClicked(StatusFlag::OV, true), SimError);
  EXPECT_EQ(flags.SR(), 32766);
}

TEST(StatusFlags, ResetClearsEverything) {
  StatusFlags flags;
  flags.SetStatusFlags(true, false, true);
  flags.SRAccessWord = 2;
  flags.Reset();
  EXPECT_EQ(flags.SR(), 0);
  EXPECT_EQ(flags.SRAccessWord, 0);
  EXPECT_EQ(Boxes(flags), "000");
}

}  // namespace
}  // namespace pentavore
