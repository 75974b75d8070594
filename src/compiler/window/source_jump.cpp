#include "compiler/window/source_jump.h"

#include "app/simulator.h"
#include "compiler/front/source_compiler.h"
#include "compiler/window/compiler_user_form.h"
#include "shell/controls.h"

namespace pentavore::SupportModule {

void JumpToSourceToken(Simulator& Sim, int16_t TokenIndex) {
  if (TokenIndex < 0 || !Sim.CompilerUserFrm) return;
  // During a compilation the token is that of the tables it is filling: the jump waits.
  Sim.CompilerUserFrm->AfterEditingStep([&Sim, TokenIndex] {
    SourceCompiler(Sim).Reporter.ShowSourceToken(TokenIndex);
    Sim.CompilerUserFrm->CurrentSourceBox().RaiseClick();
  });
}

void JumpToSelectedNode(Simulator& Sim, const TreeView& Tree) {
  if (const TreeNode* node = Tree.SelectedNode()) JumpToSourceToken(Sim, node->Tag);
}

}  // namespace pentavore::SupportModule
