#include "compiler/window/program_tool_form.h"

// The reserved words of the teaching language, which the syntax colouring shows and no
// variable may take as its name.

namespace pentavore {

namespace {
// Joined in this order and split at every "|".
constexpr std::string_view kKeywordTexts[] = {
    "PROGRAM|SUB|BYREF|FROM|STATIC|LIB|END|LIBRARY|EXPORT|IF|TRUE|FALSE|THEN|ELSE|WHILE|WEND|",
    "DO|LOOP|FOR|TO|NEXT|SELECT|CASE|BREAK|CONTINUE|VAR|REGVAR|INTEGER|BOOLEAN|BYTE|STRING|ARRAY|OBJECT|",
    "INLINE|AS|THREAD|PRIORITY|SYNCHRONISE|BUSYWAIT|INTR|EXCEPTION|FUN|GUARD|ON|CALL|READ|NOWAIT|",
    "WRITE|WRITELN|AND|OR|ENTER|LEAVE|ASM|CLASS|IS|PUBLIC|PRIVATE|INHERITS|INSTANTIATE",
};
}  // namespace

void ProgramToolForm::InitialiseKeywordList() {
  std::string joined;
  for (const auto text : kKeywordTexts) joined += text;
  KeywordList.clear();
  for (size_t start = 0;;) {
    const size_t bar = joined.find('|', start);
    KeywordList.push_back(joined.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
}

bool ProgramToolForm::IsTokenAKeyword(std::string_view Token) const {
  for (const auto& keyword : KeywordList)
    if (keyword == Token) return true;
  return false;
}

}  // namespace pentavore
