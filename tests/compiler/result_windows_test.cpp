#include <gtest/gtest.h>

#include "compiler/window/ast_form.h"
#include "compiler/window/symbol_table_form.h"
#include "compiler_fixture.h"

namespace pentavore::testing {
namespace {

class SymbolTableWindow : public CompilerFixture {
 protected:
  SymbolTableForm& Symbols = Sim.SymbolTableWindow();
  VariableEntry& Entry(int16_t index, const std::string& name, const std::string& scope, bool temp = false) {
    VariableEntry& v = S.VariableTable[static_cast<size_t>(index)];
    v = VariableEntry{};
    v.InUse = true;
    v.Name = name;
    v.Scope = scope;
    v.IsTemp = temp;
    v.TokenIndex = 4;
    return v;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const ListItem& item : Symbols.SymbolTableListView.ListItems()) names.push_back(item.Text());
    return names;
  }
};

TEST_F(SymbolTableWindow, RowsAreKnownByNameAndContext) {
  Entry(1, "X", "P");
  Entry(2, "X", "P_IF_4");
  Symbols.AddSymbolInfo(1, false);
  Symbols.AddSymbolInfo(1, false);
  Symbols.AddSymbolInfo(2, false, true);  // no row to refresh yet
  EXPECT_EQ(Names(), std::vector<std::string>{"X"});
  Symbols.AddSymbolInfo(2, false);
  Symbols.RemoveSymbolInfo(1);
  ASSERT_EQ(Names(), std::vector<std::string>{"X"});
  EXPECT_EQ(Symbols.SymbolTableListView.Cell(0, "CONTEXT"), "P_IF_4");
}

TEST_F(SymbolTableWindow, ARefreshShowsWhereTheVariableLivesNow) {
  VariableEntry& v = Entry(3, "A", "P");
  v.Location = "R05";
  Symbols.AddSymbolInfo(3, false);
  v.InMemory = true;
  v.Address = 42;
  v.IsArray = true;
  v.ElementType = VariableType::String;
  v.Initialised = true;
  Symbols.AddSymbolInfo(3, false, true);
  const ListView& list = Symbols.SymbolTableListView;
  EXPECT_EQ(list.Cell(0, "REGISTER"), "");
  EXPECT_EQ(list.Cell(0, "ADDRESS"), "0042");
  EXPECT_EQ(list.Cell(0, "TYPE"), "ARRAY: ");
  EXPECT_EQ(list.Cell(0, "INITIALISED"), "Y");
  EXPECT_EQ(list.Item(0).Tag, "4");
}

TEST_F(SymbolTableWindow, TemporariesShowOnlyWhenAskedFor) {
  Entry(1, "X", "P");
  Entry(2, "_$TempReg1$", "P", true);
  Symbols.AddSymbolInfo(1, false);
  Symbols.ShowTempVariables(true);
  EXPECT_EQ(Names(), (std::vector<std::string>{"X", "_$TempReg1$"}));
  EXPECT_EQ(Symbols.SymbolTableListView.Item(1).Tag, "-1");
  Symbols.ShowTempVariables(false);
  EXPECT_EQ(Names(), std::vector<std::string>{"X"});
}

class SyntaxTreeWindow : public CompilerFixture {
 protected:
  ASTForm& Tree = Sim.ASTWindow();
};

TEST_F(SyntaxTreeWindow, StatementsHangUnderTheStatementThatEnclosesThem) {
  S.ScopeStack[0] = "DEMO";
  S.ScopeDepth = 0;
  Tree.AddProgStatement("DEMO", -1);
  S.ScopeDepth = 1;
  ASSERT_NE(Tree.AddProgStatement("IF", 12), nullptr);
  S.ScopeDepth = 2;
  EXPECT_EQ(Tree.GetCurrentASTStackKey(), "12:IF");
  const SyntaxTreeNode* assign = Tree.AddASTChildNode(Tree.GetCurrentASTStackKey(), "=", 14);
  ASSERT_NE(assign, nullptr);
  EXPECT_EQ(assign->ParentKey, "12:IF");
  // The same name at the same token is the same node, wherever the caller hangs it.
  EXPECT_EQ(Tree.AddASTChildNode("DEMO", "=", 14), assign);
  EXPECT_EQ(Tree.AddASTChildNode("NOWHERE", "X", 15), nullptr);
  EXPECT_EQ(Tree.SyntaxMapTreeView().size(), 4u);

  S.ScopeDepth = 0;  // the next compilation pass starts the tree afresh
  Tree.AddProgStatement("DEMO", -1);
  EXPECT_EQ(Tree.SyntaxMapTreeView().size(), 2u);
  EXPECT_EQ(Tree.SyntaxMapTreeView().front().Text, "Root AST");
}

}  // namespace
}  // namespace pentavore::testing
