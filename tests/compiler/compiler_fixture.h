#pragma once
// A started simulator with its compiler, and helpers to read the code buffer and the
// compiler window's boxes as a person would.

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "compiler/front/source_compiler.h"
#include "compiler/window/compiler_user_form.h"
#include "compiler/window/symbol_table_form.h"
#include "shell/sim_error.h"
#include "support/program_code.h"
#include "support/simulator_fixture.h"

namespace pentavore::testing {

class CompilerFixture : public SimulatorFixture {
 protected:
  CompilerUserForm& Window = *Sim.CompilerUserFrm;
  CompilerState& S = Sim.Compiler;
  SourceCompiler Compiler{Sim};

  static std::string Hex(std::span<const uint8_t> bytes) { return HexBytes(bytes); }

  // The error an action raises; number 0 when it raises none.
  template <class Action>
  static SimError ErrorOf(Action&& action) {
    try {
      action();
    } catch (const SimError& error) {
      return error;
    }
    return SimError(0, "");
  }

  const CodeEntry& Entry(int index) const { return S.CodeBuffer.at(static_cast<size_t>(index)); }

  // Entry i as the code list shows it: "MNEMONIC op1, op2" and, when it has one, " ; comment".
  std::string Row(int index) const {
    const CodeEntry& e = Entry(index);
    std::string text = e.Mnemonic;
    if (!e.Op1.empty()) text += " " + e.Op1;
    if (!e.Op2.empty()) text += ", " + e.Op2;
    if (!e.Comment.empty()) text += " ; " + e.Comment;
    return text;
  }

  std::vector<std::string> Rows(int from = 0) const {
    std::vector<std::string> rows;
    for (int i = from; i < S.CodeCount; ++i) rows.push_back(Row(i));
    return rows;
  }

  // The instructions from entry From on as "MNEMONIC op1, op2", without their comments.
  std::vector<std::string> Instructions(int from = 0) const {
    std::vector<std::string> rows;
    for (int i = from; i < S.CodeCount; ++i) {
      const CodeEntry& e = Entry(i);
      std::string text = e.Mnemonic;
      if (!e.Op1.empty()) text += " " + e.Op1;
      if (!e.Op2.empty()) text += ", " + e.Op2;
      rows.push_back(text);
    }
    return rows;
  }

  std::string Progress() const { return Window.CurrentProgressBox().Text(); }

  // Lines of a source, each ended by a line break, as the compile driver hands it over.
  static std::string Source(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (const auto line : lines) (text += line) += "\r\n";
    return text;
  }

  // Compiles as the compile driver does: the text in the current source box, a fresh
  // progress box, the errors that end the compilation caught (number 0: none raised).
  SimError Compile(const std::string& source, bool displayAllErrors = false, bool noCodeGeneration = false) {
    Window.CurrentSourceBox().SetText(source);
    Window.CurrentProgressBox().Clear();
    Window.DisplayOnlyFirstErrCheck.SetValue(displayAllErrors ? 1 : 0);
    S.CancelCompile = false;
    return ErrorOf([&] { Compiler.CompileProgram(source, noCodeGeneration, 0); });
  }

  // Compiles Statements as the body of a program; the instructions without the closing HLT.
  std::vector<std::string> ProgramCode(std::initializer_list<std::string_view> Statements, bool DisplayAll = false) {
    std::string text = "PROGRAM P\r\n";
    for (const auto line : Statements) (text += line) += "\r\n";
    LastError = Compile(text + "END\r\n", DisplayAll);
    std::vector<std::string> code = Instructions();
    if (!code.empty() && code.back() == "HLT") code.pop_back();
    return code;
  }
  SimError LastError{0, ""};

  // The texts of the current tokens.
  std::vector<std::string> Tokens() const {
    std::vector<std::string> texts;
    for (int i = 0; i < S.TokenCount; ++i) texts.push_back(S.TokenTable[static_cast<size_t>(i)].Text);
    return texts;
  }

  // The symbol table window's cell of a variable's row ("<no row>" when it has none).
  std::string SymbolCell(const std::string& name, const std::string& key) {
    const ListView& list = Sim.SymbolTableWindow().SymbolTableListView;
    for (int row = 0; row < list.Count(); ++row)
      if (list.Item(row).Text() == name) return list.Cell(row, key);
    return "<no row>";
  }

  // How often Text occurs in the progress box.
  size_t CountInProgress(const std::string& text) const {
    const std::string progress = Progress();
    size_t count = 0;
    for (size_t at = progress.find(text); at != std::string::npos; at = progress.find(text, at + 1)) ++count;
    return count;
  }
};

}  // namespace pentavore::testing
