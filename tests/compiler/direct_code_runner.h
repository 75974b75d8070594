#pragma once
// Runs what the compiler compiled last on CPU 0 without the loader: its code goes into CPU 0's code memory at
// base 0 and its string literals into the program's data memory, as loading a compiled
// program puts them there; then RUN, with virtual time, until the program halts. The
// result is what the console shows, each line break as "\n".

#include <gtest/gtest.h>

#include <string>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "compiler/front/compiler_tables.h"
#include "cpu/io_device_form.h"
#include "memory/memory_page_form.h"
#include "pipeline/inst_pipeline_form.h"
#include "support/fake_platform.h"

namespace pentavore::testing {

struct DirectCodeRun {
  std::string Output;      // the console's screen, "\n" for each line break
  bool Halted = false;     // the run stopped by itself within the time given
  std::string FirstError;  // the first message box of the run, if any
  std::string Code;        // the instructions run, one a line, to show with a failure
};

// The instruction text of a code buffer entry: "MNEMONIC op1, op2".
inline std::string InstructionTextOf(const CodeEntry& Entry) {
  std::string text = Entry.Mnemonic;
  if (!Entry.Op1.empty()) text += " " + Entry.Op1;
  if (!Entry.Op2.empty()) text += ", " + Entry.Op2;
  return text;
}

// Loads the compiled program into CPU 0 (which must hold no program yet) and runs it with
// the five-stage pipeline on or off. At most MaxTicks milliseconds of virtual time pass.
inline DirectCodeRun RunCodeBufferOnCpu(Simulator& Sim, FakePlatform& Platform, SimForm& Cpu, bool Pipeline,
                                      int MaxTicks = 200000) {
  DirectCodeRun run;
  const CompilerState& S = Sim.Compiler;
  const int16_t pages = static_cast<int16_t>(std::max(1, (S.NextDataAddress + 255) / 256));
  EXPECT_TRUE(Cpu.CreateNewProgram(S.ProgramName.empty() ? "P" : S.ProgramName, S.ProgramStartAddress, 0, 0, pages))
      << Platform.LastNotice().Text << " (" << Sim.ProcessTable.size() << " records)";
  const int16_t pid = Sim.CPUTable[Cpu.MyProcessorNo].CurrentProcess;
  for (int i = 0; i < S.CodeCount; ++i) {
    const std::string text = InstructionTextOf(S.CodeBuffer.at(static_cast<size_t>(i)));
    run.Code += S.CodeBuffer.at(static_cast<size_t>(i)).Address + ": " + text + "\n";
    if (!Cpu.Code.VerifyInstruction(text)) {
      ADD_FAILURE() << "the CPU refuses " << text;
      return run;
    }
    const int16_t opcode = Sim.OpcodeTable.FindOpCode(text.substr(0, text.find(' ')));
    if (!Cpu.Code.AddNewInstruction(pid, text, Sim.OpcodeTable[opcode].Group, false, Sim.CurrentInstBytes, 0,
                                    {.NoLongUpdate = true})) {
      ADD_FAILURE() << "the CPU does not take " << text;
      return run;
    }
  }
  EXPECT_TRUE(Cpu.Code.UpdateMemoryInstructions(true));
  DataMemory& memory = Sim.ProcessTable.at(pid).DataMemoryWindow->Memory;
  memory.WriteMemoryWord(0, 0, 0, false);
  for (int i = 0; i < S.StringLiteralCount; ++i) {
    const StringLiteral& literal = S.StringLiteralPool.at(static_cast<size_t>(i));
    memory.WriteMemoryString(static_cast<int16_t>(literal.Address / 256), static_cast<int16_t>(literal.Address % 256),
                             literal.Text, true);
  }

  InstPipelineForm& pipeline = *Cpu.Pipelines[0].Window;
  pipeline.NoInstPipelineCheck.SetValue(Pipeline ? 0 : 1);
  Cpu.SpeedSlider.SetValue(Cpu.SpeedSlider.Min);
  Cpu.MemoryListView.SetSelectedIndex(0);
  Cpu.ResetCommandButtonClick();
  const size_t boxes = Platform.Boxes.size();
  Cpu.RunCommand.RaiseClick();
  for (int tick = 0; tick < MaxTicks && !Cpu.StopRun; ++tick) Platform.Advance(1);
  run.Halted = Cpu.StopRun;
  if (!run.Halted) Cpu.StopCommandButton.RaiseClick();
  for (size_t i = boxes; i < Platform.Boxes.size(); ++i)
    if (Platform.Boxes[i].Text.rfind("CPU 0: Run time = ", 0) != 0) {
      run.FirstError = Platform.Boxes[i].Text;
      break;
    }
  for (const char c : Sim.IODeviceFrm->OutputTextBox.Text())
    if (c != '\r') run.Output += c;
  return run;
}

}  // namespace pentavore::testing
