#pragma once
// The syntax tree window: one node per statement scope, nested as the scopes nest, and the
// nodes that the expression and statement compilers hang under them. Two small stacks,
// indexed by the compiler's scope depth, give the key of the innermost open statement.
//
// Its close box destroys the window with its tree (CLOSE only hides it); the Simulator
// makes it again, empty, when it is next used. So nobody keeps a reference to it across a
// yield to the event loop: ask the Simulator for it each time.

#include <array>
#include <cstdint>
#include <string>

#include "shell/tool_form.h"

namespace pentavore {

using SyntaxTreeNode = TreeNode;

class ASTForm : public ToolForm {
 public:
  explicit ASTForm(Simulator& sim);

  Frame SyntaxMapFrame{"SyntaxMapFrame"};
  TreeView SyntaxMapTreeView{"SyntaxMapTreeView"};
  const SyntaxTreeNode* FindNode(const std::string& Key) const { return SyntaxMapTreeView.Find(Key); }

  std::array<std::string, 34> ASTStackKeys;
  std::array<std::string, 34> ASTContexts;

  void PushASTContext(const std::string& Context);
  // The node of the statement whose scope is about to open; at depth 0 the tree starts
  // afresh with its root. Nothing when the node cannot be added.
  const SyntaxTreeNode* AddProgStatement(const std::string& StatementName, int16_t TokenPtr);
  // The key and the context of the innermost open statement; at depth 0 there is none and
  // the stacks' index error is raised.
  std::string GetCurrentASTStackKey() const;
  std::string GetCurrentASTContext() const;
  // The node "TokenPtr:ThisNodeName", reused when it exists, else added under the node
  // keyed ParentNodeName; nothing when that parent does not exist.
  const SyntaxTreeNode* AddASTChildNode(const std::string& ParentNodeName, const std::string& ThisNodeName,
                                        int16_t TokenPtr);
  const SyntaxTreeNode* AddASTRootNode();

  // Leads to the token of the selected node (the root has none).
  void JumpToToken();
  // The close box: the window goes, with its tree.
  void QueryClose() override;

 private:
  int16_t Depth() const;
  const SyntaxTreeNode* AddNode(const std::string& ParentKey, const std::string& Key, const std::string& Text,
                                int16_t Tag);
};

}  // namespace pentavore
