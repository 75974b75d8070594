/*
 * Builds the tree of a program's statements as the compiler works through it, and leads from a
 * selected node back to the source. A statement's node key and its context are stored at the
 * compiler's present scope depth; once its scope has opened and the depth has risen by one, the
 * readers find them at depth minus one. Both must therefore be stored before the scope opens. A
 * slot keeps its text until the next store at that depth overwrites it.
 */
#include "compiler/window/ast_form.h"

#include "app/simulator.h"
#include "compiler/front/compile_reporter.h"
#include "compiler/window/source_jump.h"
#include "shell/text_model.h"

namespace pentavore {

namespace {
const std::string kRootKey = "AST";
}

ASTForm::ASTForm(Simulator& sim) : ToolForm(sim, "ASTForm") {
  SetCaption("AST");
  ScaleWidth = 6885;
  ScaleHeight = 7245;
  Resizable = false;
  ToolWindow = true;
  Add(SyntaxMapFrame).Move(120, 60, 6645, 6480);
  Add(SyntaxMapTreeView, &SyntaxMapFrame).Move(120, 240, 6405, 6120);
  AddWindowControls(true);
  SyntaxMapTreeView.DblClick = [this] { JumpToToken(); };
  // Only the arrows that move the selection lead to the source.
  SyntaxMapTreeView.KeyUpEvent = [this](int Key) {
    if (Key == KeyCode::Up || Key == KeyCode::Down) JumpToToken();
  };
}

void ASTForm::QueryClose() { Sim.UnloadASTWindow(); }

void ASTForm::JumpToToken() { SupportModule::JumpToSelectedNode(Sim, SyntaxMapTreeView); }

int16_t ASTForm::Depth() const { return Sim.Compiler.ScopeDepth; }

const SyntaxTreeNode* ASTForm::AddNode(const std::string& ParentKey, const std::string& Key,
                                       const std::string& Text, int16_t Tag) {
  TreeNode node;
  node.Key = Key;
  node.Text = Text;
  node.Tag = Tag;
  node.Bold = node.Expanded = true;
  return SyntaxMapTreeView.Add(ParentKey, std::move(node));
}

// A depth outside the 34 slots is passed over without an error, so the context of so deep a scope
// is not recorded.
void ASTForm::PushASTContext(const std::string& Context) {
  const int16_t depth = Depth();
  if (depth >= 0 && depth < static_cast<int16_t>(ASTContexts.size())) ASTContexts[static_cast<size_t>(depth)] = Context;
}

const SyntaxTreeNode* ASTForm::AddASTRootNode() {
  SyntaxMapTreeView.Clear();
  return AddNode("", kRootKey, "Root AST", -1);
}

// A node that cannot be added (its parent is gone, its key is taken) is passed over
// silently, and the stack keeps the key it had.
const SyntaxTreeNode* ASTForm::AddProgStatement(const std::string& StatementName, int16_t TokenPtr) {
  const int16_t depth = Depth();
  if (depth >= static_cast<int16_t>(ASTStackKeys.size())) return nullptr;
  const SyntaxTreeNode* node = nullptr;
  // At depth 0 the statement is keyed by the compiler's outermost scope name. Deeper ones get keys
  // such as "57:If" for token 57, which keeps equal statements at different tokens apart.
  if (depth <= 0) {
    AddASTRootNode();
    node = AddNode(kRootKey, Sim.Compiler.ScopeStack[0], StatementName, TokenPtr);
  } else {
    const std::string& parent = ASTStackKeys[static_cast<size_t>(depth - 1)];
    if (FindNode(parent))
      node = AddNode(parent, std::to_string(TokenPtr) + ":" + StatementName, StatementName, TokenPtr);
  }
  // A negative depth shares slot 0, because the branch above treats it like depth 0.
  if (node) ASTStackKeys[static_cast<size_t>(std::max<int16_t>(depth, 0))] = node->Key;
  return node;
}

std::string ASTForm::GetCurrentASTStackKey() const {
  const int16_t depth = Depth();
  // Depth 34 is still valid here, since it reads slot 33; the writers stop at depth 33.
  if (depth < 1 || depth > static_cast<int16_t>(ASTStackKeys.size())) throw SubscriptFault();
  return ASTStackKeys[static_cast<size_t>(depth - 1)];
}

std::string ASTForm::GetCurrentASTContext() const {
  const int16_t depth = Depth();
  if (depth < 1 || depth > static_cast<int16_t>(ASTContexts.size())) throw SubscriptFault();
  return ASTContexts[static_cast<size_t>(depth - 1)];
}

const SyntaxTreeNode* ASTForm::AddASTChildNode(const std::string& ParentNodeName, const std::string& ThisNodeName,
                                               int16_t TokenPtr) {
  const std::string key = std::to_string(TokenPtr) + ":" + ThisNodeName;
  // The key alone decides: an existing node stays under the parent it has, and ParentNodeName is
  // not looked at.
  if (FindNode(key)) {
    SyntaxMapTreeView.SetNodeLook(key, true, true, TokenPtr);
    return FindNode(key);
  }
  if (!FindNode(ParentNodeName)) return nullptr;
  return AddNode(ParentNodeName, key, ThisNodeName, TokenPtr);
}

}  // namespace pentavore
