/*
 * Holds the fixed texts of the helper tool and answers lookups into them. The language list and
 * its templates are tied only by position: the index of a line in list 0 is also the index of its
 * template. Lookups return references to tables that are not changed after they are built, and an
 * index outside a table yields a shared empty list rather than an error. The program statement's
 * block stands apart from the template table and is returned as a single string.
 */
#include "compiler/window/helper_topics.h"

#include <array>

namespace pentavore::HelperTopics {
namespace {

// Lookups return references, so the empty answer needs an object that outlives the call; a
// temporary would leave the caller with a dangling reference.
const std::vector<std::string> kNoLines;

// Builds list 0 as the root line followed by one branch for each topic.
std::vector<std::string> CompilerLines() {
  static constexpr std::array kTopics{"Program Statement",    "Library Statement",   "If Then Statement",
                                      "If Then Else Statement", "While Statement",   "For Statement",
                                      "Select Statement",     "Do Loop Statement",   "Break Statement",
                                      "Continue Statement",   "Sub Statement",       "Fun Statement",
                                      "Call Statement",       "Guard Statement",     "Read Statement",
                                      "Write Statement",      "Var Statement",       "Assignment statement",
                                      "Library Functions",    "Logical Expressions", "Constants",
                                      "Comment",              "Arithmetic Operators", "Comparison Operators"};
  std::vector<std::string> lines{"Varnolith"};
  // The tree's last branch is drawn as a corner.
  for (size_t i = 0; i < kTopics.size(); ++i)
    lines.push_back(std::string(i + 1 < kTopics.size() ? "    |-- " : "    +-- ") + kTopics[i]);
  return lines;
}

// The templates by line of the language list; "" is an empty line.
const std::vector<std::vector<std::string>> kTemplates{
    {},  // Varnolith
    {},  // Program Statement: one block of its own
    {"LIBRARY <put library name here>", "",
     "SUB <put subroutine name here> [([BYREF] <put parameters here>])] [EXPORT]",
     "[ <put sub body statements here> | <empty> ]", "END SUB\r\n", "", "END"},
    {"IF {<put condition here> | TRUE | FALSE} THEN", "", "END IF"},
    {"IF {<put condition here> | TRUE | FALSE} THEN", "", "ELSE", "", "END IF"},
    {"WHILE {<put condition here> | TRUE | FALSE}", "", "WEND"},
    {"FOR <put start expression here> TO <put end expression here> [STEP <put increment step number here>]", "",
     "NEXT"},
    {"SELECT <put Select Index here>", "CASE <put Case Index here>", "[CASE <put Case Index here>]", "CASE ELSE",
     "END SELECT"},
    {"DO", "", "LOOP [WHILE {<put condition here> | TRUE | FALSE}]"},
    {"BREAK"},
    {"CONTINUE"},
    {"{INLINE SUB <put subroutine name here> | SUB <put subroutine name here> [([[BYREF] <put parameters here>]) "
     "{[AS THREAD [PRIORITY <put priority number here>]] [SYNCHRONISE [BUSYWAIT]]} | INTR <put interrupt number "
     "here> | EXCEPTION ]}",
     "[ <put sub body statements here> ]", "END SUB"},
    {"FUN <put function name here> ([[BYREF] <put parameters here>]) [SYNCHRONISE [BUSYWAIT]]",
     "[ <put fun body statements here> ]", "END FUN [= {<put return expression here> | TRUE | FALSE}]"},
    {"CALL <put sub/fun name here> [(<put parameters here>)]"},
    {"GUARD", "", "ON EXCEPTION [(<put exception variable here>)]", "", "END GUARD"},
    {"READ [NOWAIT] (<put variable name here>)"},
    {"{WRITE (<put expression here>,...)| WRITELN [(<put expression here>,...)]}"},
    {"VAR <put variable name here> {INTEGER | BOOLEAN | BYTE | OBJECT | STRING(<size of string>) | ARRAY(size of "
     "array) {INTEGER | BOOLEAN | BYTE}"},
    {"<put variable name here> = <put expression here>"},
    {"{WAIT | WAIT(<wait time in secs>)}", "DATE(<string variable>)", "GETCPUNUMBER(<integer variable>)",
     "TIMER {START <time interval in msecs> | STOP}", "RESOURCE(<resource no>,{ALLOCATE [NOBLOCK]| FREE})", "ENTER",
     "LEAVE", "ALLOCMEM(size, array variable)", "IPC OPEN {IN | OUT} <port number variable>",
     "IPC CLOSE <port number variable>", "IPC SEND <target pid> <port number variable> <message> [BLOCK]",
     "IPC RECEIVE <port number variable> <source pid variable> <message variable>"},
    {"<expression> { AND | OR } <expression>", "", "<expression> { & | | } <expression>"},
    {},  // Constants
    {"% [<put your comment here>] [ % ]"},
};

}  // namespace

// An unknown list number gives the same result as list 2: no lines.
const std::vector<std::string>& TopicLines(int List) {
  // Built on the first call and kept until the program ends, so returned references stay valid and
  // later calls build nothing.
  static const std::array<std::vector<std::string>, 3> kLists{
      CompilerLines(),
      std::vector<std::string>{"CPU Tutorials", "   |", "   +-- Introduction to CPU Simulator", "   |",
                               "   +-- CPU Simulator Instruction Set", "   |", "   +-- Basic Tutorials",
                               "   |      |", "   |      +-- Programming Model 1", "   |      |",
                               "   |      +-- Programming Model 2", "   |", "   +-- Advanced Tutorials",
                               "          |", "          +-- Investigating CPU Instructions"},
      std::vector<std::string>{}};
  // The test for a negative number must come before the cast, which would turn -1 into a huge
  // index.
  return List >= 0 && List < static_cast<int>(kLists.size()) ? kLists[static_cast<size_t>(List)] : kNoLines;
}

// Cuts by character set, not by a fixed width, so branches of different depth need no special
// case. In "    |-- Break Statement" the text starts at 8 and ends at 22, giving 15 characters.
std::string StripTopicDecoration(std::string_view Line) {
  constexpr std::string_view kBlank = " ";
  // These characters are dropped only in front, so a hyphen inside or at the end of a topic
  // survives, but a topic cannot begin with one.
  constexpr std::string_view kDrawing = "-|+ ";
  const size_t start = Line.find_first_not_of(kDrawing);
  // Lines such as "   |" end here. Past this point a character other than a blank exists, so the
  // search for the end cannot fail.
  if (start == std::string_view::npos) return {};
  const size_t end = Line.find_last_not_of(kBlank);
  return std::string(Line.substr(start, end - start + 1));
}

// Several lines have no template: the root, "Program Statement" and "Constants" through empty
// entries, the last two topics because the table ends before them.
const std::vector<std::string>& TemplateLines(int Index) {
  // The table has 23 entries for 25 lines: 22 gives the comment template, while 23 and 24 fall
  // through to kNoLines.
  return Index >= 0 && Index < static_cast<int>(kTemplates.size()) ? kTemplates[static_cast<size_t>(Index)] : kNoLines;
}

// Carries its own indentation as tabs, as no indent is added when it is written.
std::string ProgramStatementBlock() {
  return "program <put program name here>\r\n"
         "\tsub <put subroutine name here> [([byref] <put parameters here>])] [from [static] lib "
         "\"<put library name here>\"]\r\n"
         "\t\t[ <put sub body statements here> | <empty>  ]\r\n"
         "\tend sub\r\n"
         "\r\n"
         "end\r\n";
}

}  // namespace pentavore::HelperTopics
