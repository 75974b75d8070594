/*
 * Drives the simulator's own windows through compile, load and run, returning at the first stage
 * that fails with the later flags still false. The base address filled in by the upload, together
 * with the program's name, picks the row to select in CPU 0's list. The run acts on that
 * selection, so it must come first.
 */
#include "support/compiled_program_runner.h"

#include "app/sim_form.h"
#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"
#include "cpu/io_device_form.h"
#include "loader/program_loader.h"
#include "pipeline/inst_pipeline_form.h"
#include "shell/number_text.h"
#include "support/fake_platform.h"

namespace pentavore {

CompiledRun CompileLoadAndRun(Simulator& Sim, FakePlatform& Platform, const std::string& Source,
                              const CompiledRunOptions& Options) {
  CompiledRun result;
  CompilerUserForm& compiler = *Sim.CompilerUserFrm;
  SimForm& cpu = *Sim.Cpu(0);
  compiler.CurrentSourceBox().SetText(Source);
  result.Compiled = compiler.CompileCurrentSource();
  if (!result.Compiled) return result;

  int16_t base = -1;
  const UploadOutcome outcome = UploadProgram(Sim, UploadRequest{.ProgBaseAddress = &base, .NoNotUploadedMsg = true,
                                                                 .CPUNumber = int16_t{0}});
  result.Loaded = outcome != UploadOutcome::Failed;
  if (!result.Loaded) return result;

  // The program's own row becomes the selected one, as RUN selects it.
  ListView& list = cpu.ProgramInfoListView;
  // Without a match the earlier selection stays; of several matches the last wins.
  for (int row = 0; row < list.Count(); ++row)
    if (list.Cell(row, "BASEADDRESS") == SupportModule::PaddedNumber(base, 4) &&
        list.Item(row).Text() == Sim.Compiler.ProgramName)
      list.SetSelectedIndex(row);
  cpu.ProgramInfoListViewClickProg();
  result.Console = RunSelectedProgram(Sim, Platform, Options, result.Stopped);
  return result;
}

std::string RunSelectedProgram(Simulator& Sim, FakePlatform& Platform, const CompiledRunOptions& Options,
                               bool& Stopped) {
  SimForm& cpu = *Sim.Cpu(0);
  InstPipelineForm& pipeline = *cpu.Pipelines[0].Window;
  // The box is inverted: 0 turns the pipeline on. Without the pipeline, the forwarding box keeps
  // its earlier setting.
  pipeline.NoInstPipelineCheck.SetValue(Options.Pipeline ? 0 : 1);
  if (Options.Pipeline) pipeline.OpndFwdCheck.SetValue(1);
  cpu.SpeedSlider.SetValue(cpu.SpeedSlider.Min);
  Sim.IODeviceFrm->ClearCommandButtonClick();
  cpu.ResetCommandButtonClick();
  cpu.RunCommand.RaiseClick();
  // StopRun is tested before each 1 ms advance, so a run that ends within the click uses no ticks.
  for (int tick = 0; tick < Options.MaxTicks && !cpu.StopRun; ++tick) Platform.Advance(1);
  // Read after the loop, so a stop on the very last tick still counts.
  Stopped = cpu.StopRun;
  return Sim.IODeviceFrm->OutputTextBox.Text();
}

}  // namespace pentavore
