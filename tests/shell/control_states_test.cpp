/*
 * Checks which controls of a CPU window, its cache forms and the compiler window can be used while
 * a program runs and after it stops. Each test calls EnableSimControls directly, false for running
 * and true for stopped, and then reads the Enabled flags, so no program has to run. The outcome
 * also depends on state set before the call: the undo count, the cache type, the OS stop flag and
 * what the compiler's buttons showed when they were last disabled.
 */
#include <gtest/gtest.h>

#include "cache/cache_form.h"
#include "compiler/window/compiler_user_form.h"
#include "os/kernel/os_user_form.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

// The references are bound while the fixture is constructed, right after its base class, so
// SimulatorFixture's constructor must already have created CPU 0 and these forms.
class ControlStates : public SimulatorFixture {
 protected:
  CompilerUserForm& Compiler = *Sim.CompilerUserFrm;
  InstCacheForm& InstCache = *Cpu0.InstCacheFrm;
  DataCacheForm& DataCache = *Cpu0.DataCacheFrm;
};

TEST_F(ControlStates, RunningDisablesTheEditingControlsButNotTheViewers) {
  Cpu0.EnableSimControls(false);
  for (const Control* control : std::initializer_list<const Control*>{
           &Cpu0.AddNewProgCommand, &Cpu0.SaveCommand, &Cpu0.ChangeCommandButton, &Cpu0.StackPushCommand,
           &Cpu0.SetWatchCommand, &Cpu0.FetchCommand, &Cpu0.SRRegOVCheckBox, &Cpu0.StackListView,
           &Cpu0.CPURegistersCombo, &Cpu0.ResetCommandButton, &Cpu0.NewCPUCommand, &Cpu0.ProgramInfoListView,
           &Cpu0.TransferCommandButton})
    EXPECT_FALSE(control->Enabled()) << control->Name();
  for (const Control* control : std::initializer_list<const Control*>{
           &Cpu0.ShowMemoryCommand, &Cpu0.InstCacheCommand, &Cpu0.ShowPipelineCommand, &Cpu0.ProgramListCombo})
    EXPECT_TRUE(control->Enabled()) << control->Name();
  // The memory list is in neither group above: its state is kept in the tag, "1" while disabled
  // and "0" once enabled again.
  EXPECT_EQ(Cpu0.MemoryListView.Tag(), "1");
  EXPECT_FALSE(InstCache.NoCacheCheck.Enabled());
  EXPECT_FALSE(DataCache.WriteThroughOption.Enabled());

  Cpu0.EnableSimControls(true);
  EXPECT_TRUE(Cpu0.AddNewProgCommand.Enabled());
  EXPECT_TRUE(Cpu0.CPURegistersCombo.Enabled());
  EXPECT_TRUE(InstCache.NoCacheCheck.Enabled());
  EXPECT_EQ(Cpu0.MemoryListView.Tag(), "0");
}

TEST_F(ControlStates, UndoFollowsTheUndoStackInBothStates) {
  Cpu0.EnableSimControls(false);
  EXPECT_FALSE(Cpu0.UndoCommand.Enabled());
  // Only the count changes between two calls with the same argument, so the button's change can
  // come from nothing else.
  Sim.UndoStackCount = 2;
  Cpu0.EnableSimControls(false);
  EXPECT_TRUE(Cpu0.UndoCommand.Enabled());
  Sim.UndoStackCount = 0;
  Cpu0.EnableSimControls(true);
  EXPECT_FALSE(Cpu0.UndoCommand.Enabled());
}

TEST_F(ControlStates, CacheControlsFollowTheOrganisation) {
  struct Case {
    int Type;
    bool Sets, Replacement;
  };
  // Type 1 has both sets and a replacement policy to choose, type 2 only the policy, type 0
  // neither.
  for (const Case c : {Case{0, false, false}, Case{1, true, true}, Case{2, false, true}}) {
    InstCache.CacheTypeCombo.SetListIndex(c.Type);
    // Going through the disabled state makes the enabling call work out these controls from the
    // selected type; switching everything on would fail for types 0 and 2.
    Cpu0.EnableSimControls(false);
    Cpu0.EnableSimControls(true);
    EXPECT_EQ(InstCache.SetsCombo.Enabled(), c.Sets) << c.Type;
    EXPECT_EQ(InstCache.LRUReplacementOption.Enabled(), c.Replacement) << c.Type;
  }
}

TEST_F(ControlStates, CompilerButtonsComeBackOnlyAsTheyWereSaved) {
  Cpu0.EnableSimControls(true);  // nothing saved yet
  EXPECT_FALSE(Compiler.RunCommandButton.Enabled());
  EXPECT_FALSE(Compiler.TransferCommandButton.Enabled());

  // Both must be enabled before the disabling call, because that call saves the state which the
  // next enabling call gives back.
  Compiler.RunCommandButton.SetEnabled(true);
  Compiler.TransferCommandButton.SetEnabled(true);
  Cpu0.EnableSimControls(false);
  EXPECT_FALSE(Compiler.RunCommandButton.Enabled());
  Cpu0.EnableSimControls(true);
  EXPECT_TRUE(Compiler.RunCommandButton.Enabled());
  EXPECT_TRUE(Compiler.TransferCommandButton.Enabled());
  EXPECT_TRUE(Cpu0.TransferCommandButton.Enabled());
}

TEST_F(ControlStates, AStopWhileTheOsRunsLeavesEverythingDisabled) {
  Compiler.RunCommandButton.SetEnabled(true);
  Cpu0.EnableSimControls(false);
  // With StopOS false the OS still counts as running, so the enabling call below must change
  // nothing: the tag stays "1" and the saved compiler buttons are not given back yet.
  Cpu0.OSUserFrm->StopOS = false;
  Cpu0.EnableSimControls(true);
  EXPECT_FALSE(Cpu0.AddNewProgCommand.Enabled());
  EXPECT_FALSE(Compiler.RunCommandButton.Enabled());
  EXPECT_FALSE(Compiler.TransferCommandButton.Enabled());
  EXPECT_EQ(Cpu0.MemoryListView.Tag(), "1");
}

}  // namespace
}  // namespace pentavore
