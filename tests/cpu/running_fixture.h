#pragma once
// CPU 0 with one program (base 0, two data pages) whose code can be given as instruction
// texts, and ways to run it: one instruction through the stages by hand, or the whole
// program with RUN and virtual time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu/interrupt_vectors_form.h"
#include "memory/memory_page_form.h"
#include "os/kernel/os_user_form.h"
#include "pipeline/inst_pipeline_form.h"
#include "shell/number_text.h"
#include "support/simulator_fixture.h"

namespace pentavore {

// An OS and a console that record what the CPU asks of them.
class RecordingOS : public OperatingSystemCalls, public ConsoleInput {
 public:
  void EndOfRunNotification(int16_t ProcNo, bool ForceKill) override {
    Calls.push_back("EndOfRun " + std::to_string(ProcNo) + (ForceKill ? " kill" : ""));
  }
  void RunDebugSuspendedNotification(int16_t CPUNo, int16_t Reason, int16_t Data) override {
    Calls.push_back("Suspended " + std::to_string(CPUNo) + " " + std::to_string(Reason) + " " + std::to_string(Data));
  }
  void InputDataRequestNotification(int16_t ProcNo) override { Calls.push_back("InputRequest " + std::to_string(ProcNo)); }
  int16_t InvokeSystemCall(int16_t CPUNo) override {
    Calls.push_back("SystemCall " + std::to_string(CPUNo));
    return SystemCallResult;
  }
  int16_t IOServiceRequest(int16_t CPUNo, int16_t PageNo, int16_t DeviceType, int16_t IODirection,
                           int16_t DeviceFlag, int16_t SrcVal, bool StreamOutput, bool LiteralVal) override {
    Calls.push_back("IO " + std::to_string(CPUNo) + " " + std::to_string(PageNo) + " " + std::to_string(DeviceType) +
                    " " + std::to_string(IODirection) + " " + std::to_string(DeviceFlag) + " " +
                    std::to_string(SrcVal) + " " + (StreamOutput ? "stream" : "chars") + " " +
                    (LiteralVal ? "literal" : "typed"));
    return InputByte;
  }
  bool InputDataValid() const override { return InputReady; }
  void SetBlockingIO(bool Blocking) override { Calls.push_back(Blocking ? "Blocking" : "NotBlocking"); }

  std::vector<std::string> Calls;
  int16_t SystemCallResult = -1;
  int16_t InputByte = 0;
  bool InputReady = false;
};

class RunningFixture : public SimulatorFixture {
 protected:
  RunningFixture() {
    Cpu0.CreateNewProgram("TEST", 0, 0, 0, 2);
    Cpu0.SpeedSlider.SetValue(1);
  }

  ProcessRecord& Program() { return Sim.ProcessTable.at(0); }
  // The CPU driven by its own OS, which runs (or is stopped).
  void DrivenByOS(bool Running = true) {
    Cpu0.OSCalls = &OS;
    Cpu0.ConsoleDevice = &OS;
    Cpu0.CurrentOSNo = 0;
    Cpu0.OSUserFrm->StopOS = !Running;
    Cpu0.OSUserFrm->OSCycleTimer.SetEnabled(Running);
  }
  DataMemory& Memory() { return Cpu0.MemoryPageFrm->Memory; }
  InstPipelineForm& Pipeline() { return *Cpu0.Pipelines[0].Window; }

  // Puts the instructions into code memory one after the other from address 0, as the
  // program's code; a text ending in ":" is a label row.
  void LoadCode(const std::vector<std::string>& Lines) {
    Cpu0.Code.RemoveProgramRows(0);
    // Every label is known before the code that jumps to it comes in.
    for (const std::string& line : Lines) {
      int16_t slot = 0;
      if (!line.empty() && line.back() == ':') Cpu0.Labels.AddProgramLabel(line.substr(0, line.size() - 1), 0, 0, slot);
    }
    for (const std::string& line : Lines) {
      if (!line.empty() && line.back() == ':') {
        ASSERT_TRUE(Cpu0.Code.AddNewInstruction(0, line.substr(0, line.size() - 1), -1, false, 0, 0,
                                                {.DontCheckLabel = true, .NoLongUpdate = true}));
        continue;
      }
      ASSERT_TRUE(Cpu0.Code.VerifyInstruction(line)) << line;
      const int16_t opcode = Sim.OpcodeTable.FindOpCode(line.substr(0, line.find(' ')));
      ASSERT_TRUE(Cpu0.Code.AddNewInstruction(0, line, Sim.OpcodeTable[opcode].Group, false, Sim.CurrentInstBytes, 0,
                                              {.NoLongUpdate = true}));
    }
    ASSERT_TRUE(Cpu0.Code.UpdateMemoryInstructions(true));
    Cpu0.MemoryListView.SetSelectedIndex(0);
    Cpu0.ResetCommandButtonClick();
  }

  // With the five-stage pipeline, operand forwarding on or off.
  void UsePipeline(bool Forwarding) {
    Pipeline().NoInstPipelineCheck.SetValue(0);
    Pipeline().OpndFwdCheck.SetValue(Forwarding ? 1 : 0);
  }

  // RUN, then ticks of the CPU cycle timer until the run stops (at most Ticks of them).
  void Run(int Ticks = 5000) {
    Cpu0.RunCommand.RaiseClick();
    for (int tick = 0; tick < Ticks && !Cpu0.StopRun; ++tick) Platform.Advance(1);
    EXPECT_TRUE(Cpu0.StopRun) << "the run did not stop";
  }

  // One instruction through the read, execute and write-result stages on the CPU's own
  // record, with no pipeline around it.
  void Execute(const std::string& Instruction) {
    DecodedInstruction& D = Cpu0.CurrentDecoded();
    ASSERT_TRUE(Cpu0.InstDecoder(Instruction)) << Instruction;
    D.StatusPending = Sim.OpcodeTable[D.OpcodeIndex].UpdatesStatusFlags;
    ASSERT_EQ(Cpu0.InstReadOperands(0, 0), 0) << Instruction;
    Cpu0.InstExecute(0);
    ASSERT_TRUE(Cpu0.InstWriteResult(0)) << Instruction;
  }

  int16_t Reg(int16_t RegNo) { return Cpu0.Registers.PeekRegisterValue(RegNo); }
  void SetReg(int16_t RegNo, int16_t Value) { Cpu0.Registers.SetRegisterValue(RegNo, Value); }
  int16_t SR() { return Cpu0.Registers.Flags.SR(); }
  std::vector<int16_t> StackTopFirst() { return {Cpu0.StackValues.rbegin(), Cpu0.StackValues.rend()}; }
  std::vector<std::string> NoticeTexts() {
    std::vector<std::string> texts;
    for (const Notice& notice : Platform.Boxes) texts.push_back(notice.Text);
    return texts;
  }
  // The run-time notice without its time: "CPU 0: Run time = " and what follows the time.
  static std::string WithoutTime(const std::string& Notice) {
    const std::string prefix = "CPU 0: Run time = ";
    if (Notice.rfind(prefix, 0) != 0 || Notice.size() < prefix.size() + 12) return Notice;
    return prefix + Notice.substr(prefix.size() + 12);
  }

  RecordingOS OS;
};

}  // namespace pentavore
