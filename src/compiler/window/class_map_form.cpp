/*
 * Draws the compiled program's classes as a tree in which each class hangs under its base. The
 * walk starts at the classes without a base and goes down recursively; under a class come its
 * variables, then its subroutines, then the classes derived from it. Everything is read from the
 * compiler's tables at the time of the call, so the map must be displayed again after those
 * change. Each declaration's node carries its token index as its tag, and a double click or a key
 * hands the selected node to the jump into the source.
 */
#include "compiler/window/class_map_form.h"

#include <algorithm>
#include <cctype>

#include "app/simulator.h"
#include "compiler/front/compiler_tables.h"
#include "compiler/front/rich_text_writing.h"
#include "compiler/window/source_jump.h"
#include "compiler/window/symbol_table_form.h"

namespace pentavore {

namespace {

const std::string kRootClassKey = "ROOTCLASS";

TreeNode MapNode(std::string Key, std::string Text, int16_t Tag) {
  TreeNode node;
  node.Key = std::move(Key);
  node.Text = std::move(Text);
  node.Tag = Tag;
  node.Bold = node.Expanded = true;
  return node;
}

// A method is stored as "$", its class's name, "$_" and its own name; the name as written
// is kept beside it.
std::string ShortName(const SubroutineEntry& Routine, const std::string& ClassName) {
  if (!Routine.BareName.empty()) return Routine.BareName;
  // The 3 stands for "$" and "$_". For class "Shape" and "$Shape$_Draw" the prefix is 5 + 3 = 8
  // characters, which leaves "Draw"; a name no longer than its prefix gives an empty text.
  const size_t prefix = ClassName.size() + 3;
  return Routine.Name.size() > prefix ? Routine.Name.substr(prefix) : std::string();
}

}  // namespace

ClassMapForm::ClassMapForm(Simulator& sim) : ToolForm(sim, "ClassMapForm") {
  SetCaption("Classes");
  ScaleWidth = 5760;
  ScaleHeight = 7005;
  Resizable = false;
  Add(ClassMapFrame).Move(120, 60, 5520, 6240);
  Add(ClassMapTreeView, &ClassMapFrame).Move(120, 240, 5280, 5880);
  AddWindowControls(true);
  ClassMapTreeView.DblClick = [this] { JumpToDeclaration(); };
  // The key is ignored, so releasing any key jumps, not just the arrows.
  ClassMapTreeView.KeyUpEvent = [this](int) { JumpToDeclaration(); };
}

std::string ClassMapForm::VisibilityName(int16_t Code) {
  switch (Code) {
    case 0:
      return "Private";
    case 1:
      return "Public";
    default:
      return "Unknown";
  }
}

// The symbol table's word, as a declaration reads: "Integer", "String", ...
std::string ClassMapForm::VariableTypeName(int16_t Code) {
  std::string word = SymbolTableForm::TypeWord(Code);
  // Starts at the second character, so the first letter keeps its case.
  std::transform(word.begin() + 1, word.end(), word.begin() + 1, [](char c) { return static_cast<char>(std::tolower(c)); });
  return word;
}

int16_t ClassMapForm::LastClass() const {
  const CompilerState& s = Sim.Compiler;
  // ClassCount is used as the index of the last class, which is why callers loop with <=: a count
  // of 3 visits classes 0 to 3. The table's own last index is the upper bound.
  return static_cast<int16_t>(std::min<int>(s.ClassCount, static_cast<int>(s.ClassTable.size()) - 1));
}

void ClassMapForm::DisplayClassMap() {
  const CompilerState& s = Sim.Compiler;
  ClassMapFrame.SetCaption(s.ProgramName);
  // The old nodes must go first, because the keys are the same for every program and a key already
  // taken is refused.
  ClassMapTreeView.Clear();
  ClassMapTreeView.Add("", MapNode(kRootClassKey, "Root Class", -1));
  // Only classes with base -1 start a branch; a class whose chain of bases does not end at -1 is
  // not reached and gets no node.
  for (int16_t i = 0; i <= LastClass(); ++i)
    if (s.ClassTable[static_cast<size_t>(i)].BaseClass == -1)
      AddClassNode(kRootClassKey, i, s.ClassTable[static_cast<size_t>(i)].Name);
}

// A class reached a second time (a chain of bases that loops) is not added again.
void ClassMapForm::AddClassNode(const std::string& ParentKey, int16_t ClassIndex, const std::string& ClassName) {
  const CompilerState& s = Sim.Compiler;
  const std::string key = "CNODE" + std::to_string(ClassIndex);
  TreeNode node = MapNode(key, "Class " + ClassName, s.ClassTable[static_cast<size_t>(ClassIndex)].TokenIndex);
  node.ForeColour = TextColour::White;
  node.BackColour = TextColour::Black;
  // Leaving here, before the members and the recursion, is what ends the walk when the node is
  // refused.
  if (!ClassMapTreeView.Add(ParentKey, std::move(node))) return;
  AddVariableNodes(key, ClassIndex);
  AddSubroutineNodes(key, ClassIndex);
  for (int16_t j = 0; j <= LastClass(); ++j)
    if (s.ClassTable[static_cast<size_t>(j)].BaseClass == ClassIndex)
      AddClassNode(key, j, s.ClassTable[static_cast<size_t>(j)].Name);
}

void ClassMapForm::AddVariableNodes(const std::string& ParentKey, int16_t ClassIndex) {
  const ClassEntry& entry = Sim.Compiler.ClassTable[static_cast<size_t>(ClassIndex)];
  const int count = std::min<int>(entry.MemberCount, static_cast<int>(entry.Members.size()));
  for (int m = 0; m < count; ++m) {
    const ClassMember& member = entry.Members[static_cast<size_t>(m)];
    // The class's key is part of the member's, as in "CNODE2_VNODE_0", since member numbers start
    // again at 0 in each class. A private integer Size reads "Integer Size: Private".
    TreeNode node = MapNode(ParentKey + "_VNODE_" + std::to_string(m),
                            VariableTypeName(member.Type) + " " + member.Name + ": " + VisibilityName(member.Visibility),
                            member.TokenIndex);
    node.ForeColour = TextColour::Red;
    ClassMapTreeView.Add(ParentKey, std::move(node));
  }
}

void ClassMapForm::AddSubroutineNodes(const std::string& ParentKey, int16_t ClassIndex) {
  const CompilerState& s = Sim.Compiler;
  const std::string& className = s.ClassTable[static_cast<size_t>(ClassIndex)].Name;
  // Unlike ClassCount, SubroutineCount is a true count, so the loop stops before it.
  const int count = std::min<int>(s.SubroutineCount, static_cast<int>(s.SubroutineTable.size()));
  for (int i = 0; i < count; ++i) {
    const SubroutineEntry& routine = s.SubroutineTable[static_cast<size_t>(i)];
    // One table holds the subroutines of all classes, so it is searched in full for each class;
    // the number in the key is the table index, not a position within the class.
    if (routine.ClassIndex != ClassIndex) continue;
    TreeNode node = MapNode(ParentKey + "_PNODE_" + std::to_string(i),
                            "Sub " + ShortName(routine, className) + ": " + VisibilityName(routine.Visibility),
                            routine.TokenIndex);
    node.ForeColour = TextColour::Blue;
    ClassMapTreeView.Add(ParentKey, std::move(node));
  }
}

void ClassMapForm::JumpToDeclaration() { SupportModule::JumpToSelectedNode(Sim, ClassMapTreeView); }

}  // namespace pentavore
