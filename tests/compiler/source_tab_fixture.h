#pragma once
// The compiler window with sources in tabs: compiling a tab as the compile driver does,
// and reading the tab strips, the boxes and the lists as a person sees them.

#include <cstdlib>
#include <string>
#include <vector>

#include "compiler/window/symbol_table_form.h"
#include "compiler_fixture.h"

namespace pentavore::testing {

class SourceTabFixture : public CompilerFixture {
 protected:
  SourceTab& Tab(int slot) { return Window.SourceTabs.at(static_cast<size_t>(slot)); }
  int16_t Current() const { return Window.CurrentSourceIndex; }

  static std::vector<std::string> Captions(const TabStrip& strip) {
    std::vector<std::string> captions;
    for (const ::pentavore::Tab& tab : strip.Tabs()) captions.push_back(tab.Caption);
    return captions;
  }

  // Compiles the current tab as the compile driver does: a success is listed (a row per
  // instruction, its code size shown) and saved into the tab. Number 0: the compilation
  // succeeded.
  SimError CompileTab(const std::string& source) {
    ListView& code = *Window.CodeListView[static_cast<size_t>(Window.CurrentCodeIndex)];
    code.Clear();
    const SimError raised = Compile(source);
    if (raised.Number != 0 || S.CompileErrorFlag) return raised.Number != 0 ? raised : SimError(1, "listed errors");
    for (int i = 0; i < S.CodeCount; ++i) code.SetCell(code.AddItem(Entry(i).Address, Entry(i).Size), 1, Row(i));
    const CodeEntry& last = Entry(S.CodeCount - 1);
    Window.CodeSizeTextBox.SetText(std::to_string(std::atoi(last.Address.c_str()) + std::atoi(last.Size.c_str())));
    Window.StartAddressTextBox.SetText(std::to_string(S.ProgramStartAddress));
    Window.SaveCompiledState(Current());
    return raised;
  }

  // A small program named Name with one variable and its code.
  static std::string Program(const std::string& name) {
    return Source({"PROGRAM " + name, "VAR " + name + "VAR INTEGER", "END"});
  }

  // The names of the symbol table window's rows.
  std::vector<std::string> SymbolRows() {
    std::vector<std::string> names;
    for (const ListItem& row : Sim.SymbolTableWindow().SymbolTableListView.ListItems()) names.push_back(row.Text());
    return names;
  }

  void ClickSourceTab(int position) { Window.TabStrip1.SelectTab(position); }
  void ClickCodeTab(int position) { Window.TabStrip2.SelectTab(position); }
};

}  // namespace pentavore::testing
