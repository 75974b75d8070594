/*
 * Checks the program tool window's keyword list: its size and order, exact matching by letter
 * case, and lookups before it is filled.
 */
#include <gtest/gtest.h>

#include "compiler/window/program_tool_form.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

using KeywordList = SimulatorFixture;

TEST_F(KeywordList, HoldsTheLanguagesSixtyKeywordsCaseSensitively) {
  ProgramToolForm& tool = *Sim.ProgramToolFrm;
  ASSERT_EQ(tool.KeywordList.size(), 60u);
  EXPECT_EQ(tool.KeywordList.front(), "PROGRAM");
  EXPECT_EQ(tool.KeywordList[16], "DO");
  EXPECT_EQ(tool.KeywordList.back(), "INSTANTIATE");
  for (const char* keyword : {"IF", "SYNCHRONISE", "WEND", "INHERITS"}) EXPECT_TRUE(tool.IsTokenAKeyword(keyword));
  for (const char* word : {"If", "STEP", "SYNCHRONIZE", "NOT", ""}) EXPECT_FALSE(tool.IsTokenAKeyword(word)) << word;

  // Filling the list again must replace its contents; appending would give 120.
  tool.InitialiseKeywordList();
  EXPECT_EQ(tool.KeywordList.size(), 60u);
}

TEST_F(KeywordList, NoWordIsAKeywordBeforeTheListIsFilled) {
  // This form is built directly and not initialised, unlike the fixture's own.
  ProgramToolForm tool(Sim);
  EXPECT_FALSE(tool.IsTokenAKeyword("IF"));
}

}  // namespace
}  // namespace pentavore
