#include "compiler/window/ast_form.h"

#include "compiler/front/compile_reporter.h"
#include "shell/simulator.h"

namespace pentavore {

namespace {
const std::string kRootKey = "AST";
}

ASTForm::ASTForm(Simulator& sim) : ToolForm(sim, "ASTForm") {
  SetCaption("AST");
  ScaleWidth = 6885;
  ScaleHeight = 7245;
  AddWindowControls(true);
}

int16_t ASTForm::Depth() const { return Sim.Compiler.ScopeDepth; }

const SyntaxTreeNode* ASTForm::FindNode(const std::string& Key) const {
  const auto found = NodeIndex.find(Key);
  return found == NodeIndex.end() ? nullptr : &Nodes[found->second];
}

const SyntaxTreeNode* ASTForm::AddNode(const std::string& ParentKey, const std::string& Key,
                                       const std::string& Text, int16_t Tag) {
  if (NodeIndex.count(Key) || (!ParentKey.empty() && !NodeIndex.count(ParentKey))) return nullptr;
  NodeIndex.emplace(Key, Nodes.size());
  Nodes.push_back({Key, ParentKey, Text, Tag, true, true});
  return &Nodes.back();
}

void ASTForm::PushASTContext(const std::string& Context) {
  const int16_t depth = Depth();
  if (depth >= 0 && depth < static_cast<int16_t>(ASTContexts.size())) ASTContexts[static_cast<size_t>(depth)] = Context;
}

const SyntaxTreeNode* ASTForm::AddASTRootNode() {
  Nodes.clear();
  NodeIndex.clear();
  return AddNode("", kRootKey, "Root AST", -1);
}

const SyntaxTreeNode* ASTForm::AddProgStatement(const std::string& StatementName, int16_t TokenPtr) {
  const int16_t depth = Depth();
  if (depth >= static_cast<int16_t>(ASTStackKeys.size())) return nullptr;
  const SyntaxTreeNode* node = nullptr;
  if (depth <= 0) {
    AddASTRootNode();
    node = AddNode(kRootKey, Sim.Compiler.ScopeStack[0], StatementName, TokenPtr);
  } else {
    node = AddNode(ASTStackKeys[static_cast<size_t>(depth - 1)], std::to_string(TokenPtr) + ":" + StatementName,
                   StatementName, TokenPtr);
  }
  if (node) ASTStackKeys[static_cast<size_t>(std::max<int16_t>(depth, 0))] = node->Key;
  return node;
}

std::string ASTForm::GetCurrentASTStackKey() const {
  const int16_t depth = Depth();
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
  if (const auto found = NodeIndex.find(key); found != NodeIndex.end()) {
    SyntaxTreeNode& node = Nodes[found->second];
    node.Bold = node.Expanded = true;
    node.Tag = TokenPtr;
    return &node;
  }
  return AddNode(ParentNodeName, key, ThisNodeName, TokenPtr);
}

}  // namespace pentavore
