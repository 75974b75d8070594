#include "fuzz/compile_program_target.h"

#include <memory>
#include <string>

#include "compiler/front/source_compiler.h"
#include "compiler/window/compiler_user_form.h"
#include "shell/sim_error.h"
#include "shell/simulator.h"

namespace pentavore {

namespace {

// A host that answers nothing and lets no time pass: a compilation with fast compilation
// on needs no more.
class QuietPlatform : public Platform {
 public:
  Answer MessageBox(const std::string&, int, const std::string&, bool) override { return Answer::Cancel; }
  void SetMousePointer(MousePointer) override {}
  MousePointer GetMousePointer() const override { return MousePointer::Default; }
  void SetTopMost(Form&, bool) override {}
  void SendToBack(Form&) override {}
  void BringToFront(Form&) override {}
  void BringToForeground(Form&) override {}
  void TimerChanged(Timer&) override {}
  void TimerRemoved(Timer&) override {}
  void DoEvents() override {}
  void Sleep(int) override {}
  int32_t TickCount() const override { return 0; }
  void BeginTimerResolution(int) override {}
  void EndTimerResolution(int) override {}
  bool SaveWindowPicture(Form&, const std::string&) override { return true; }
  void Beep(int, int) override {}
};

// One simulator serves every input: each compilation resets the compiler's tables.
struct FuzzMachine {
  QuietPlatform Host;
  Simulator Sim{Host};
  FuzzMachine() { Sim.StartCpu(); }
};

}  // namespace

int CompileFuzzInput(const uint8_t* Data, size_t Size) {
  static FuzzMachine machine;
  if (Size == 0) return 0;
  Simulator& sim = machine.Sim;
  CompilerUserForm& window = *sim.CompilerUserFrm;
  const std::string source(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  window.DisplayOnlyFirstErrCheck.SetValue((Data[0] & 1) != 0 ? 1 : 0);
  window.CurrentSourceBox().SetText(source);
  window.CurrentProgressBox().Clear();
  sim.Compiler.CancelCompile = false;
  sim.Compiler.FastCompile = true;
  try {
    SourceCompiler(sim).CompileProgram(source, (Data[0] & 2) != 0, 0);
  } catch (const SimError& error) {
    return error.Number;
  }
  return 0;
}

}  // namespace pentavore
