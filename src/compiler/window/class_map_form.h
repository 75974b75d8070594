#pragma once
// The class map window: the classes of the compiled program as a tree. Classes without a
// base class hang under the root; under each class come its member variables, then its
// member routines, then the classes that inherit from it. A double-click or a released key
// leads to the declaration of the chosen node.

#include <cstdint>
#include <string>

#include "shell/tool_form.h"

namespace pentavore {

class ClassMapForm : public ToolForm {
 public:
  explicit ClassMapForm(Simulator& sim);

  Frame ClassMapFrame{"ClassMapFrame"};
  TreeView ClassMapTreeView{"ClassMapTreeView"};

  void DisplayClassMap();
  void AddClassNode(const std::string& ParentKey, int16_t ClassIndex, const std::string& ClassName);
  void AddVariableNodes(const std::string& ParentKey, int16_t ClassIndex);
  void AddSubroutineNodes(const std::string& ParentKey, int16_t ClassIndex);
  static std::string VisibilityName(int16_t Code);
  static std::string VariableTypeName(int16_t Code);
  void JumpToDeclaration();

 private:
  // The classes of the table that exist (ClassCount is the index of the last one).
  int16_t LastClass() const;
};

}  // namespace pentavore
