// The pending memory writes of a pipeline: five slots scanned from the first.

#include <gtest/gtest.h>

#include "pipeline/pipeline_registers.h"

namespace pentavore {
namespace {

TEST(PendingWrites, FiveSlotsHoldWritesAndTheHighestMatchingSlotIsSeen) {
  PipelineRegisters registers;
  EXPECT_EQ(registers.SetMemWritePendingAddr(20, 1), 0);
  EXPECT_EQ(registers.SetMemWritePendingAddr(20, 2), 1);
  int16_t value = 99;
  EXPECT_FALSE(registers.IsMemWritePendingAtAddr(30, value));
  EXPECT_EQ(value, 99);
  EXPECT_TRUE(registers.IsMemWritePendingAtAddr(20, value));
  EXPECT_EQ(value, 2);
  EXPECT_EQ(registers.MemWritePendingAtAddrValueOf(20), 1);
  EXPECT_EQ(registers.MemWritePendingAtAddrValueOf(30), -1);

  // The first matching slot is freed, and the next write takes it: the higher slot now
  // holds the older write, and it is the one seen.
  registers.ResetMemWritePendingAddr(20);
  EXPECT_FALSE(registers.IsMemWritePendingAtAddrByIndex(0));
  EXPECT_EQ(registers.SetMemWritePendingAddr(20, 3), 0);
  EXPECT_TRUE(registers.IsMemWritePendingAtAddr(20, value));
  EXPECT_EQ(value, 2);

  for (int16_t slot = 2; slot < 5; ++slot) EXPECT_EQ(registers.SetMemWritePendingAddr(slot, slot), slot);
  EXPECT_EQ(registers.SetMemWritePendingAddr(50, 5), -1);
  EXPECT_FALSE(registers.IsMemWritePendingAtAddr(50, value));
  registers.InvalidateMemWritePendingAddrBuffer();
  for (int16_t slot = 0; slot < 5; ++slot) EXPECT_FALSE(registers.IsMemWritePendingAtAddrByIndex(slot));
}

}  // namespace
}  // namespace pentavore
