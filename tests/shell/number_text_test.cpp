/*
 * Checks how 16-bit numbers are read from text, narrowed, widened and written back, and how list
 * columns switch between decimal and hexadecimal with the same conversions. Text that is no number
 * gives false, while a number that does not fit raises a SimError. The column tests go the whole
 * way round: cells are turned to hexadecimal, read back as numbers, changed, and compared with the
 * values they began with.
 */
#include "shell/number_text.h"

#include <gtest/gtest.h>

#include <optional>

#include "shell/sim_error.h"

namespace pentavore::SupportModule {
namespace {

// Normalised is compared only when Value is set, so rows for rejected texts leave it out.
struct ParseCase {
  const char* Text;
  std::optional<int16_t> Value;  // nullopt: not a number
  const char* Normalised = "";
};

TEST(NumberText, ParsesDecimalAndHexadecimalTexts) {
  // A leading H in either case marks hexadecimal, read as a 16-bit pattern: HFFFF is -1 and H8000
  // is -32768. Leading zeros do not count towards the width. Halves round to the even neighbour,
  // so 12.5 gives 12 but 13.5 gives 14.
  const ParseCase cases[] = {
      {"", std::nullopt},     {"H", std::nullopt},        {"h1f", 31, "H1F"},
      {"HFFFF", -1, "HFFFF"}, {"H8000", -32768, "H8000"}, {"H7FFF", 32767, "H7FFF"},
      {"H12G", std::nullopt}, {"32767", 32767, "32767"},  {"-5", -5, "-5"},
      {"12.5", 12, "12.5"},   {"13.5", 14, "13.5"},       {" 7 ", 7, " 7 "},
      {"abc", std::nullopt},  {"1e2", 100, "1e2"},        {"H0000FFFF", -1, "H0000FFFF"},
  };
  for (const auto& c : cases) {
    int16_t value = 0;
    std::string normalised;
    EXPECT_EQ(ParseNumber16(c.Text, value, &normalised), c.Value.has_value()) << c.Text;
    if (!c.Value) continue;
    EXPECT_EQ(value, *c.Value) << c.Text;
    EXPECT_EQ(normalised, c.Normalised) << c.Text;
  }
}

TEST(NumberText, NumbersBeyondSixteenBitsRaiseTheOverflowFault) {
  int16_t value = 0;
  // Decimal texts must lie in the signed range, so 40000 fails. Hexadecimal ones may use the full
  // 16 bits, and H10000 is the first beyond them. The last text needs 36 bits, more than a 32-bit
  // integer holds.
  for (const char* text : {"40000", "-32769", "H10000", "HFFFFFFFFF"}) {
    try {
      ParseNumber16(text, value);
      ADD_FAILURE() << text << " was accepted";
    } catch (const SimError& error) {
      EXPECT_EQ(error.Number, kOverflowFault) << text;
    }
  }
  EXPECT_THROW(SignExtend16(65536), SimError);
  EXPECT_THROW(Int16ToByte(256), SimError);
  EXPECT_THROW(Int16ToByte(-256), SimError);
  EXPECT_THROW(TextToInt16("65536", false), SimError);
}

TEST(NumberText, ConvertsBetweenWidths) {
  EXPECT_EQ(SignExtend16(32768), -32768);
  EXPECT_EQ(SignExtend16(65535), -1);
  EXPECT_EQ(SignExtend16(-1), -1);
  EXPECT_EQ(SignExtend8(127), 127);
  EXPECT_EQ(SignExtend8(128), -128);
  EXPECT_EQ(SignExtend8(255), -1);
  // The low byte is kept: -255 is FF01 in hexadecimal and gives 1. The range ends at 255 either
  // side of zero, so -256 faults above although its low byte would be 0.
  EXPECT_EQ(Int16ToByte(-1), 255);
  EXPECT_EQ(Int16ToByte(-128), 128);
  EXPECT_EQ(Int16ToByte(-255), 1);
  EXPECT_EQ(Int16ToByte(255), 255);
  // Unlike ParseNumber16, this reading wraps decimals up to 65535: 40000 - 65536 is -25536. It
  // also stops at the first character that is no digit, and takes an empty text as 0.
  EXPECT_EQ(TextToInt16("40000", false), -25536);
  EXPECT_EQ(TextToInt16("65535", false), -1);
  EXPECT_EQ(TextToInt16("FFFF", true), -1);
  EXPECT_EQ(TextToInt16("12abc", false), 12);
  EXPECT_EQ(TextToInt16("", false), 0);
}

TEST(NumberText, WritesTexts) {
  EXPECT_EQ(Int16ToText(-1, true), "FFFF");
  EXPECT_EQ(Int16ToText(-32768, true), "8000");
  EXPECT_EQ(Int16ToText(31, true), "1F");
  EXPECT_EQ(Int16ToText(0, true), "0");
  EXPECT_EQ(Int16ToText(-5, false), "-5");
  std::string seven = "7", long_text = "123";
  EXPECT_EQ(PadWithZeros(seven, 2), "07");
  EXPECT_EQ(PadWithZeros(long_text, 2), "123");
  EXPECT_FALSE(IsHexText(""));
  EXPECT_TRUE(IsHexText("1F"));
  EXPECT_FALSE(IsHexText("1f"));
  EXPECT_EQ(TextToHex("AB"), "4142");
}

TEST(NumberText, TicksSinceCountsAcrossTheCounterWrap) {
  EXPECT_EQ(TicksSince(2147483640, 5), 12);
  EXPECT_EQ(TicksSince(100, 250), 150);
}

}  // namespace
}  // namespace pentavore::SupportModule

#include "app/simulator.h"
#include "shell/list_view_values.h"
#include "support/fake_platform.h"

namespace pentavore::SupportModule {
namespace {

const std::vector<std::string> kValues = {"31", "-1", "", "-32768", "0"};

struct ValueList : ListView {
  ValueList() : ListView("Values", {{"REG", "Reg"}, {"VALUE", "Val(D)"}}) {
    // AddItem gives the row that SetCell fills, so row n holds kValues[n]; the comparison after
    // the second toggle relies on that.
    for (const auto& value : kValues) SetCell(AddItem("R"), "VALUE", value);
  }
};

TEST(ValueColumns, ToggleTwiceGivesEveryCellBackAndKeepsEmptyCells) {
  FakePlatform platform;
  Simulator sim(platform);
  ValueList list;
  ToggleHexColumn(sim, 0, "VALUE", list);  // another column's header: nothing happens
  EXPECT_EQ(list.ColumnHeaders()[1].Text, "Val(D)");
  ToggleHexColumn(sim, 1, "VALUE", list);
  EXPECT_EQ(list.ColumnHeaders()[1].Text, "Val(H)");
  EXPECT_EQ(list.Cell(0, "VALUE"), "1F");
  EXPECT_EQ(list.Cell(1, "VALUE"), "FFFF");
  EXPECT_EQ(list.Cell(3, "VALUE"), "8000");
  ToggleHexColumn(sim, 1, "VALUE", list);
  for (int row = 0; row < list.Count(); ++row) EXPECT_EQ(list.Cell(row, "VALUE"), kValues[row]);
  EXPECT_TRUE(platform.Boxes.empty());
}

TEST(ValueColumns, SelectedHexCellsReadBackAsNumbers) {
  FakePlatform platform;
  Simulator sim(platform);
  ValueList list;
  ToggleHexColumn(sim, 1, "VALUE", list);
  list.SetSelectedIndex(0);
  // The h put before the cell's text tells ParseNumber16 to read it as hexadecimal. Without it, 1F
  // would be no number at all.
  EXPECT_EQ(GetSelectedSubItemValue(list, "VALUE"), "h1F");
  int16_t value = 0;
  ASSERT_TRUE(ParseNumber16(GetSelectedSubItemValue(list, "VALUE"), value));
  EXPECT_EQ(value, 31);
  // A text that does not parse leaves the cell as it was. An accepted one is written in the
  // column's present form, so -2 appears as FFFE.
  EXPECT_FALSE(SetSelectedSubItemValue(list, "VALUE", value, "twelve"));
  EXPECT_EQ(list.Cell(0, "VALUE"), "1F");
  ASSERT_TRUE(SetSelectedSubItemValue(list, "VALUE", value, "-2"));
  EXPECT_EQ(value, -2);
  EXPECT_EQ(list.Cell(0, "VALUE"), "FFFE");
}

TEST(TextLines, FindsLineStartsAndTheLineOfACharacter) {
  const std::string text = "one\ntwo\nthree";
  EXPECT_EQ(LineIndex(text, 0), 0);
  EXPECT_EQ(LineIndex(text, 2), 8);
  EXPECT_EQ(LineIndex(text, 3), -1);
  EXPECT_EQ(LineFromChar(text, 5), 1);
  EXPECT_EQ(LineFromChar(text, 100), 2);
}

}  // namespace
}  // namespace pentavore::SupportModule
