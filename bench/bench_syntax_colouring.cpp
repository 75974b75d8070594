// Colouring a loaded source of 2,000 lines without any window on screen: the text goes
// into a tab token by token in its colours, as LOAD... puts it in, and the same text is
// coloured where it stands.

#include <benchmark/benchmark.h>

#include <string>

#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"
#include "compiler/window/syntax_scan.h"
#include "support/null_platform.h"

namespace pentavore {
namespace {

// 2,000 lines of statements, literals and comments: within what a source box holds.
std::string SourceOfTwoThousandLines() {
  const char* lines[] = {"WHILE i < 9", "x = \"ab\" % c", "WEND", "y = x + 1"};
  std::string source;
  for (int i = 0; i < 2000; ++i) (source += lines[i % 4]) += "\r\n";
  return source;
}

void BM_ColourALoadedSource(benchmark::State& state) {
  NullPlatform host;
  Simulator sim(host);
  sim.StartCpu();
  CompilerUserForm& window = *sim.CompilerUserFrm;
  const std::string source = SourceOfTwoThousandLines();
  RichText& box = window.CurrentSourceBox();
  for (auto _ : state) {
    box.Clear();
    window.RecolourSourceText(source);
  }
  if (box.Text() != source || box.CharFormat(0).Colour != SyntaxColour::Keyword)
    state.SkipWithError("the source was not coloured as intended");
  state.counters["characters"] = static_cast<double>(source.size());
}
BENCHMARK(BM_ColourALoadedSource)->Unit(benchmark::kMillisecond);

void BM_ColourASourceInPlace(benchmark::State& state) {
  NullPlatform host;
  Simulator sim(host);
  sim.StartCpu();
  CompilerUserForm& window = *sim.CompilerUserFrm;
  const std::string source = SourceOfTwoThousandLines();
  RichText& box = window.CurrentSourceBox();
  box.SetText(source);
  for (auto _ : state) {
    box.SetSelection(0);
    window.ColourSourceText(source);
  }
  if (box.CharFormat(0).Colour != SyntaxColour::Keyword) state.SkipWithError("the source was not coloured");
}
BENCHMARK(BM_ColourASourceInPlace)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pentavore
