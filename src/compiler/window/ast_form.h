#pragma once
// The syntax tree window: one node per statement scope, nested as the scopes nest, and the
// nodes that the expression and statement compilers hang under them. Two small stacks,
// indexed by the compiler's scope depth, give the key of the innermost open statement.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "shell/tool_form.h"

namespace pentavore {

// One node of the tree: its key (unique), its parent's key ("" for the root), its text and
// the token at which it was made (-1 for the root).
struct SyntaxTreeNode {
  std::string Key;
  std::string ParentKey;
  std::string Text;
  int16_t Tag = -1;
  bool Bold = true;
  bool Expanded = true;
};

class ASTForm : public ToolForm {
 public:
  explicit ASTForm(Simulator& sim);

  // The tree's nodes in the order they were added (a node stays where it is while others
  // are added).
  const std::deque<SyntaxTreeNode>& SyntaxMapTreeView() const { return Nodes; }
  const SyntaxTreeNode* FindNode(const std::string& Key) const;

  std::array<std::string, 34> ASTStackKeys;
  std::array<std::string, 34> ASTContexts;

  void PushASTContext(const std::string& Context);
  // The node of the statement whose scope is about to open; at depth 0 the tree starts
  // afresh with its root. Nothing when the node cannot be added.
  const SyntaxTreeNode* AddProgStatement(const std::string& StatementName, int16_t TokenPtr);
  std::string GetCurrentASTStackKey() const;
  std::string GetCurrentASTContext() const;
  // The node "TokenPtr:ThisNodeName", reused when it exists, else added under the node
  // keyed ParentNodeName; nothing when that parent does not exist.
  const SyntaxTreeNode* AddASTChildNode(const std::string& ParentNodeName, const std::string& ThisNodeName,
                                        int16_t TokenPtr);
  const SyntaxTreeNode* AddASTRootNode();

 private:
  int16_t Depth() const;
  const SyntaxTreeNode* AddNode(const std::string& ParentKey, const std::string& Key, const std::string& Text,
                                int16_t Tag);
  std::deque<SyntaxTreeNode> Nodes;
  std::map<std::string, size_t> NodeIndex;
};

}  // namespace pentavore
