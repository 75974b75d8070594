/*
 * Checks handles to texts that are kept once in a shared store: equal texts give the same
 * character pointer, and an empty text equals the default handle.
 */
#include "shell/interned_text.h"

#include <gtest/gtest.h>

#include <string>

namespace pentavore {
namespace {

TEST(InternedText, EqualTextsShareOneCopyAndDifferentTextsDoNot) {
  // Built in two steps so that its characters lie in another buffer than the literal's; equal
  // pointers below then prove one shared copy.
  std::string made = "MOV #5, ";
  made += "R01";
  const InternedText first("MOV #5, R01"), second(made), other("MOV #5, R02");
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.c_str(), second.c_str());
  EXPECT_FALSE(first == other);
  EXPECT_EQ(first, "MOV #5, R01");
  EXPECT_EQ(first.str(), made);
  EXPECT_EQ(first.size(), 11u);
}

TEST(InternedText, AnEmptyTextIsTheEmptyHandle) {
  InternedText text("R01");
  EXPECT_FALSE(text.empty());
  text.clear();
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(text, InternedText());
  EXPECT_EQ(InternedText(""), InternedText());
  text = std::string();
  EXPECT_EQ(text, InternedText());
  EXPECT_EQ(text, "");
}

// A handle is a pointer into the store: texts kept after it must not move the ones before.
TEST(InternedText, AHandleStaysReadableWhileMoreTextsAreKept) {
  const InternedText first("JMP +0");
  const char* const where = first.c_str();
  // The temporary handles go at once, but their 19999 different texts make the store grow, which
  // would show up as a changed pointer.
  for (int i = 1; i < 20000; ++i) InternedText("JMP +" + std::to_string(i));
  EXPECT_EQ(first.c_str(), where);
  EXPECT_EQ(first, "JMP +0");
  EXPECT_EQ(InternedText("JMP +0").c_str(), where);
}

}  // namespace
}  // namespace pentavore
