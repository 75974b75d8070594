/*
 * Checks the windows that show a compilation's results: symbol table, syntax tree, subroutine list
 * and class map. No source is compiled. The tests write entries straight into the compiler state
 * S, ask a window to display them, and read back its rows or nodes. A window does not follow later
 * changes to the state by itself, so it has to be told to refresh. Double clicks go from a row or
 * node through a token index to the position in the source box.
 */
#include <gtest/gtest.h>

#include "compiler/window/ast_form.h"
#include "compiler/window/class_map_form.h"
#include "compiler/window/subroutine_list_form.h"
#include "compiler/window/symbol_table_form.h"
#include "compiler_fixture.h"

namespace pentavore::testing {
namespace {

class SymbolTableWindow : public CompilerFixture {
 protected:
  SymbolTableForm& Symbols = Sim.SymbolTableWindow();
  // Hides the fixture's own Entry, which reads code entries. The slot is reset first, so nothing
  // from an earlier entry remains, and the reference returned lets a test change the variable in
  // the table afterwards.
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
  // Adding the same variable twice must leave one row. With true as the third argument a call only
  // refreshes, so variable 2 gets no row yet.
  Symbols.AddSymbolInfo(1, false);
  Symbols.AddSymbolInfo(1, false);
  Symbols.AddSymbolInfo(2, false, true);  // no row to refresh yet
  EXPECT_EQ(Names(), std::vector<std::string>{"X"});
  Symbols.AddSymbolInfo(2, false);
  // Both variables are called X, so removal has to go by context as well. The row that remains is
  // checked for P_IF_4.
  Symbols.RemoveSymbolInfo(1);
  ASSERT_EQ(Names(), std::vector<std::string>{"X"});
  EXPECT_EQ(Symbols.SymbolTableListView.Cell(0, "CONTEXT"), "P_IF_4");
}

TEST_F(SymbolTableWindow, ARefreshShowsWhereTheVariableLivesNow) {
  VariableEntry& v = Entry(3, "A", "P");
  v.Location = "R05";
  Symbols.AddSymbolInfo(3, false);
  EXPECT_EQ(Symbols.RegisterVariableName("R05"), "A");  // the listing names registers so
  EXPECT_EQ(Symbols.RegisterVariableName("R06"), "");
  // The variable moves from its register to memory, where its address is shown padded to four
  // digits. The register column must go blank, although Location still says R05.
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
  // The tag carries the token index that Entry set.
  EXPECT_EQ(list.Item(0).Tag, "4");
}

TEST_F(SymbolTableWindow, TemporariesShowOnlyWhenAskedFor) {
  Entry(1, "X", "P");
  Entry(2, "_$TempReg1$", "P", true);
  Symbols.AddSymbolInfo(1, false);
  // The temporary was never added by itself, so this call has to fetch it from the variable table.
  // Its tag is -1, although its token index is 4.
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
  // The tests move the scope depth by hand. A statement is added at its own depth, and the depth
  // is raised afterwards so that the statement becomes the current parent.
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
  // The root, DEMO, 12:IF and the assignment make four. The repeated node and the one under an
  // unknown parent add nothing.
  EXPECT_EQ(Tree.SyntaxMapTreeView.Count(), 4);

  S.ScopeDepth = 0;  // the next compilation pass starts the tree afresh
  Tree.AddProgStatement("DEMO", -1);
  EXPECT_EQ(Tree.SyntaxMapTreeView.Count(), 2);
  EXPECT_EQ(Tree.SyntaxMapTreeView.Nodes().front().Text, "Root AST");
}

TEST_F(SyntaxTreeWindow, AStatementIsKeyedByItsTokenAndTheStacksEndAtDepthZero) {
  S.ScopeStack[0] = "DEMO";
  S.ScopeDepth = 0;
  Tree.AddProgStatement("DEMO", -1);
  EXPECT_EQ(Tree.FindNode("AST")->Text, "Root AST");
  // At depth 0 no statement encloses anything, so asking for the current one raises a subscript
  // error.
  EXPECT_EQ(ErrorOf([&] { Tree.GetCurrentASTStackKey(); }).Number, kSubscriptFault);
  EXPECT_EQ(ErrorOf([&] { Tree.GetCurrentASTContext(); }).Number, kSubscriptFault);
  S.ScopeDepth = 1;
  // A statement with a token gets the key token:name, while DEMO, added with token -1, is known by
  // its bare name.
  EXPECT_EQ(Tree.AddProgStatement("IF", 7)->Key, "7:IF");
  EXPECT_EQ(Tree.FindNode("7:IF")->ParentKey, "DEMO");
}

TEST_F(SyntaxTreeWindow, ItsCloseBoxDestroysItAndCloseOnlyHidesIt) {
  S.ScopeDepth = 0;
  Tree.AddProgStatement("DEMO", -1);
  Tree.Show();
  Tree.CloseCommand.RaiseClick();
  ASSERT_NE(Sim.ASTFrm, nullptr);
  EXPECT_FALSE(Sim.ASTFrm->Visible());
  // This destroys the window that Tree refers to, so from here on it may be reached only through
  // Sim.
  Sim.ASTFrm->QueryClose();
  EXPECT_EQ(Sim.ASTFrm, nullptr);
  EXPECT_EQ(Sim.ASTWindow().SyntaxMapTreeView.Count(), 0);  // made again, empty
}

class RoutineAndClassWindows : public CompilerFixture {
 protected:
  // Writes a routine whose code spans ten addresses, both ends included: 40 to 49 shows a size of
  // 10. The count of routines grows to take in the new index but never shrinks, so a test sets it
  // to 0 first.
  SubroutineEntry& Routine(int i, const std::string& name, int16_t start) {
    SubroutineEntry& r = S.SubroutineTable[static_cast<size_t>(i)];
    r = SubroutineEntry{};
    r.Name = r.BareName = name;
    r.StartAddress = start;
    r.EndAddress = static_cast<int16_t>(start + 9);
    r.TokenIndex = static_cast<int16_t>(i + 1);
    S.SubroutineCount = static_cast<int16_t>(std::max<int>(S.SubroutineCount, i + 1));
    return r;
  }
};

TEST_F(RoutineAndClassWindows, TheSubroutineListShowsRoutinesWithCode) {
  SubFunListForm& list = Sim.SubFunListWindow();
  S.SubroutineCount = 0;
  // A start address of -1 marks a routine without code, which the list leaves out. TICK is
  // therefore row 0 although its table index is 1.
  Routine(0, "GONE", -1);
  Routine(1, "TICK", 40).InterruptNumber = 3;
  SubroutineEntry& work = Routine(2, "WORK", 7);
  work.IsProfiled = true;
  work.IsThread = true;
  work.CallCount = 2;
  work.Parent = "P";
  Window.ProfilingReqCheck.SetValue(1);
  list.DisplaySubList();
  const ListView& rows = list.SubListView;
  ASSERT_EQ(rows.Count(), 2);
  EXPECT_EQ(rows.Item(0).Text(), "TICK");
  EXPECT_EQ(rows.Cell(0, "ADDRESS"), "40");
  EXPECT_EQ(rows.Cell(0, "SIZE"), "10");
  EXPECT_EQ(rows.Cell(0, "INTERRUPTNO"), "3");
  EXPECT_EQ(rows.Cell(1, "INTERRUPTNO"), "---");
  EXPECT_EQ(rows.Cell(1, "THREAD"), "Y");
  EXPECT_EQ(rows.Cell(1, "REFCOUNT"), "2");
  EXPECT_EQ(rows.Cell(1, "PARENT"), "P");
  EXPECT_EQ(rows.Cell(1, "PROFILED"), "Y");  // "All" is ticked
  Window.ProfilingReqCheck.SetValue(0);
  // The PROFILED column is worked out while the list is filled, so it has to be filled again after
  // the box changes.
  list.DisplaySubList();
  EXPECT_EQ(rows.Cell(1, "PROFILED"), "N");
  // The row of WORK leads to WORK's declaration, though it is the second row.
  S.TokenTable[3] = Token{11, 4, "WORK"};
  // PROGRAM P and its line end take 11 characters, so WORK starts at position 11, as the token
  // says. The token is number 3 because Routine gives index 2 the token index 3.
  Window.CurrentSourceBox().SetText("PROGRAM P\r\nWORK\r\n");
  Sim.SubFunListWindow().SubListView.SetSelectedIndex(1);
  Sim.SubFunListWindow().SubListView.DblClick();
  EXPECT_EQ(Window.CurrentSourceBox().SelText(), "WORK");
}

TEST_F(RoutineAndClassWindows, TheClassMapNestsMembersRoutinesAndSubclasses) {
  S.ClassTable.assign(3, ClassEntry{});
  S.ClassTable[0].Name = "SHAPE";
  // The third value is the visibility, where 0 shows as Private and 2 as Unknown, and the last one
  // is the token index. Type 7 has no name and also shows as Unknown.
  S.ClassTable[0].Members = {{"COUNT", VariableType::Integer, 0, 2}, {"ODD", 7, 2, 3}};
  S.ClassTable[0].MemberCount = 2;
  S.ClassTable[1].Name = "BOX";
  S.ClassTable[1].BaseClass = 0;
  S.ClassTable[2].Name = "LONE";
  // Holds the last index and not the number of classes: with three entries it is 2, and LONE at
  // index 2 must still appear.
  S.ClassCount = 2;
  S.SubroutineCount = 0;
  SubroutineEntry& area = Routine(0, "$SHAPE$_AREA", 5);
  area.BareName = "AREA";
  area.ClassIndex = 0;
  area.Visibility = 1;
  ClassMapForm& map = Sim.ClassMapWindow();
  map.DisplayClassMap();
  std::vector<std::string> nodes;
  for (const TreeNode& node : map.ClassMapTreeView.Nodes()) nodes.push_back(node.Key + "|" + node.ParentKey + "|" + node.Text);
  // Below a class come its variables, then its routines, then the classes derived from it. BOX
  // names entry 0 as its base and so hangs under SHAPE, while LONE has no base and hangs under the
  // root.
  EXPECT_EQ(nodes, (std::vector<std::string>{"ROOTCLASS||Root Class", "CNODE0|ROOTCLASS|Class SHAPE",
                                             "CNODE0_VNODE_0|CNODE0|Integer COUNT: Private",
                                             "CNODE0_VNODE_1|CNODE0|Unknown ODD: Unknown",
                                             "CNODE0_PNODE_0|CNODE0|Sub AREA: Public", "CNODE1|CNODE0|Class BOX",
                                             "CNODE2|ROOTCLASS|Class LONE"}));
  const TreeNode& shape = *map.ClassMapTreeView.Find("CNODE0");
  EXPECT_EQ(shape.ForeColour, 0xFFFFFFu);
  EXPECT_EQ(shape.BackColour, 0u);
  EXPECT_EQ(map.ClassMapTreeView.Find("CNODE0_VNODE_0")->ForeColour, 0x0000FFu);
  EXPECT_EQ(map.ClassMapTreeView.Find("CNODE0_PNODE_0")->ForeColour, 0xFF0000u);
  // A member leads to its declaration; the root to nothing.
  Window.CurrentSourceBox().SetText("CLASS SHAPE\r\nVAR COUNT INTEGER\r\n");
  // COUNT starts at 17: 13 characters for CLASS SHAPE with its line end, then 4 for VAR and a
  // blank. The member's token index 2 leads here.
  S.TokenTable[2] = Token{17, 5, "COUNT"};
  // The root is tried first, while nothing is selected in the source, so a selection length of 0
  // shows that it leads nowhere.
  map.ClassMapTreeView.SetSelectedKey("ROOTCLASS");
  map.ClassMapTreeView.DblClick();
  EXPECT_EQ(Window.CurrentSourceBox().SelLength(), 0);
  map.ClassMapTreeView.SetSelectedKey("CNODE0_VNODE_0");
  map.ClassMapTreeView.DblClick();
  EXPECT_EQ(Window.CurrentSourceBox().SelText(), "COUNT");
}

}  // namespace
}  // namespace pentavore::testing
