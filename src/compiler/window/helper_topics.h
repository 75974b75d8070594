#pragma once
// What the helper tool lists and writes: the topic lines of its three lists, the topic a
// line names, and the statement template of each line of the language list.

#include <string>
#include <string_view>
#include <vector>

namespace pentavore::HelperTopics {

// The lines of list 0 (the language), 1 (the CPU) and 2 (the OS, none yet).
const std::vector<std::string>& TopicLines(int List);

// A line's topic: the text without its tree drawing ("-", "|", "+" and blanks in front)
// and blanks around it; empty for a line that only draws the tree.
std::string StripTopicDecoration(std::string_view Line);

// The template of line Index of the language list: the lines written one by one, each
// followed by a line break. Empty for a line without one.
const std::vector<std::string>& TemplateLines(int Index);

// The line whose template is one block, written in one piece without the indent rule.
inline constexpr int kProgramStatementLine = 1;
// That block, every line ended by CR LF.
std::string ProgramStatementBlock();

}  // namespace pentavore::HelperTopics
