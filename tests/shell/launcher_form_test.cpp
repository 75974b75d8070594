/*
 * Builds the launcher on a simulator, raises clicks on its buttons, and reads the effect from the
 * CPU window it started, the compiler window and the window moves the fake platform records.
 * Construction asks for a CPU, so a test that wants none available must use them up first.
 */
#include "app/launcher_form.h"

#include <gtest/gtest.h>

#include "app/sim_form.h"
#include "compiler/window/compiler_user_form.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

using Launcher = SimulatorFixture;

TEST_F(Launcher, StartsACpuOfItsOwnAndShowsTheVersion) {
  LauncherForm launcher(Sim);
  ASSERT_NE(launcher.LauncherCPU(), nullptr);
  EXPECT_EQ(launcher.LauncherCPU()->MyProcessorNo, 1);
  EXPECT_EQ(launcher.VersionLabel.Caption(), "1.0.0");
  EXPECT_EQ(launcher.Label1.Caption(), "Pentavore");
}

TEST_F(Launcher, TheSimpleButtonSwitchesTheLayoutOnlyOnce) {
  LauncherForm launcher(Sim);
  SimForm& cpu = *launcher.LauncherCPU();
  launcher.ShowSimpleCPUCommand.RaiseClick();
  EXPECT_TRUE(cpu.SimpleCPUFrame);
  EXPECT_EQ(Platform.WindowMoves.back(), "fore:" + cpu.Caption());
  // The launcher knows it asked already and leaves the window as it now is.
  cpu.SimpleCPUFrame = false;
  launcher.ShowSimpleCPUCommand.RaiseClick();
  EXPECT_FALSE(cpu.SimpleCPUFrame);

  // Set by hand so that the advanced button has something to undo. The launcher's own note of the
  // layout must change along with the window.
  cpu.SimpleCPUFrame = true;
  launcher.ShowAdvancedCPUCommand.RaiseClick();
  EXPECT_FALSE(cpu.SimpleCPUFrame);
  EXPECT_FALSE(launcher.LauncherShowsSimple);
}

TEST_F(Launcher, TheCompilerButtonBringsTheCompilerForward) {
  LauncherForm launcher(Sim);
  launcher.ShowCompCommand.RaiseClick();
  EXPECT_TRUE(Sim.CompilerUserFrm->Visible());
  EXPECT_EQ(Platform.WindowMoves.back(), "fore:" + Sim.CompilerUserFrm->Caption());
}

TEST_F(Launcher, WithoutAFreeCpuItsButtonsDoNothing) {
  // These three join the CPU the simulator already has and reach the limit of four. The launcher
  // is then left with a null CPU, which its click handlers have to bear.
  for (int cpu = 1; cpu < 4; ++cpu) Sim.StartCpu();
  LauncherForm launcher(Sim);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Number of CPUs cannot exceed 4", 48}));
  EXPECT_EQ(launcher.LauncherCPU(), nullptr);
  launcher.ShowSimpleCPUCommand.RaiseClick();
  launcher.ShowAdvancedCPUCommand.RaiseClick();
  EXPECT_FALSE(launcher.LauncherShowsSimple);
}

}  // namespace
}  // namespace pentavore
