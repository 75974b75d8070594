// The person closes the syntax tree window, again and again, while a compilation that shows
// its tokens slowly writes the tree (a subroutine's parameters hold the tree from one token to
// the next): a window the compilation stands inside goes only once the compilation has
// returned, and the compilation ends as it would have.

#include <string>

#include "app/simulator.h"
#include "compiler/window/ast_form.h"
#include "loader/loader_fixture.h"

namespace pentavore {
namespace {

class SyntaxTreeClosedWhileCompiling : public LoaderFixture {};

TEST_F(SyntaxTreeClosedWhileCompiling, TheCompilationEndsAndEveryClosedWindowGoesAfterIt) {
  Window.CurrentSourceBox().SetText(
      "PROGRAM TREE\r\nSUB F(P, Q, R, S)\r\nEND SUB\r\nVAR B INTEGER\r\nVAR C INTEGER\r\nB = 2\r\nC = (B + 1) * (B - 3)\r\nWRITELN(C)\r\nEND\r\n");
  Sim.Compiler.FastCompile = false;  // every token shown for a while
  Platform.Tasks().Start([this] { Window.CompileCommandButton.RaiseClick(); });
  ASSERT_TRUE(Window.CompilingSourceCode) << "the compilation did not wait";

  int closes = 0;
  for (int step = 0; step < 100000 && Window.CompilingSourceCode; ++step) {
    if (ASTForm* tree = Sim.ASTFrm.get()) {
      tree->Perform(&Platform.Tasks(), [tree] { tree->QueryClose(); });
      ++closes;
    }
    Platform.Advance(50);
  }
  ASSERT_FALSE(Window.CompilingSourceCode) << "the compilation never ended";

  EXPECT_GT(closes, 1);
  EXPECT_NE(Window.ProgressTextBox[0]->Text().find("Display completed..."), std::string::npos);
  EXPECT_GT(Window.CodeListView[0]->Count(), 0);
  EXPECT_EQ(Sim.LeftBehind.Count(), 0);
}

}  // namespace
}  // namespace pentavore
