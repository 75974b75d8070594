#pragma once
// The CPU window: the start-up window of the application and the window of each
// simulated CPU. It owns the CPU's tool windows and shows the CPU's state.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cpu/console_service.h"
#include "cpu/data_access.h"
#include "cpu/decoded_instruction.h"
#include "cpu/execute_stage.h"
#include "cpu/fetch_stage.h"
#include "cpu/instruction_decoder.h"
#include "cpu/operand_read_stage.h"
#include "cpu/os_calls.h"
#include "cpu/program_stack.h"
#include "cpu/register_file.h"
#include "cpu/run_control.h"
#include "cpu/write_result_stage.h"
#include "pipeline/jump_predict_table.h"
#include "pipeline/pipeline_control.h"
#include "pipeline/pipeline_unit.h"
#include "programs/instruction_memory.h"
#include "programs/process_record.h"
#include "programs/program_label_table.h"
#include "programs/program_list.h"
#include "shell/c_tooltip.h"
#include "shell/form.h"
#include "shell/window_services.h"

namespace pentavore {

class Simulator;
class InterruptVectorsForm;
class NewInstructionForm;
class InstCacheForm;
class DataCacheForm;
class OSUserForm;
class JPredictTableForm;
class InstPipelineForm;
class CacheForm;
class MemoryPageForm;
struct CPUTableEntry;

// The parts of the machine state that the CPU window shows; a change marks its part for
// the next refresh.
namespace MachineDisplay {
inline constexpr uint32_t Registers = 1;
inline constexpr uint32_t Stack = 2;
inline constexpr uint32_t Flags = 4;
inline constexpr uint32_t ProgramCounter = 8;
inline constexpr uint32_t MemoryAccess = 16;
inline constexpr uint32_t InstructionRegister = 32;
inline constexpr uint32_t BaseRegister = 64;
inline constexpr uint32_t Pipelines = 128;
inline constexpr uint32_t All = 255;
}  // namespace MachineDisplay

class SimForm : public Form, public RegisterFileHost, public ProgramStackHost {
 public:
  explicit SimForm(Simulator& sim);
  ~SimForm() override;

  // ---- Set-up, reset and control states ----
  void InitialiseCPUInstance();
  bool ClearSimState(bool NewRegSet, bool Initializing);
  void ClearCPUSimState();
  // A tightly coupled CPU runs or steps the code of the shared memory: the notice names the
  // first one ("CPUn: Please stop running program first") and the answer is true.
  bool RefuseWhileTightlyCoupledCPUBusy();
  void EnableSimControls(bool EnableIt);
  bool HoldCompilerCommands(bool Hold);
  void PutBackCompilerCommands();
  bool AnyCpuHoldsCompilerCommands() const;

  // ---- Registers, status flags and stack ----
  // Shows SR's bits in the flag boxes, then the boxes and the SR box from the model.
  void ShowStatusFlags();
  // Refreshes the SR box and the flag boxes from the model.
  void RefreshStatusFlags();
  // Refreshes one register row, or every row, from the model, in the value column's base.
  void RefreshRegisterRow(int16_t RegNo);
  void RefreshRegisterRows();
  void RegSetListViewColumnClick(int Column);
  void StackListViewColumnClick(int Column);
  void StackListViewItemCheck(int Row);
  // The "Program Stack" tab.
  void StackListViewClick();
  void StackChangeCommandClick();
  void StackPushCommandClick();
  void StackPopCommandClick();
  void StatusFlagCheckClick(StatusFlag Flag, const CheckBox& Box);

  int16_t StackPointer() const override { return Stack.StackPointer(); }
  void PushToStack(int16_t Value) override;
  int16_t PopFromStack() override;
  void RegisterWritten(int16_t RegNo) override;
  void RegistersWritten(int16_t First, int16_t End) override;
  void RegisterAccessMarked(int16_t RegNo) override;
  void StatusRegisterWritten() override;
  bool NoBubbles() const override;
  void ShowInstAtPCAddress() override { ShowInstAtPCAddress(true); }
  // Selects the memory row at the PC; UpdatePCDisplay also writes the PC box.
  void ShowInstAtPCAddress(bool UpdatePCDisplay);
  // The program counter the PC box shows: the next instruction to complete without the
  // pipeline, the next fetch address with it.
  int16_t PCShown() const;

  // ---- Instruction decoding ----
  // What the decoder needs of this window: the instruction set, the register set, the PC,
  // the labels and the current program's base address.
  DecodeContext DecodingContext() const;
  // Decodes an instruction text into this window's DecodedInstruction.
  bool InstDecoder(std::string_view Instruction);
  // Whether the text is a valid instruction; unless Silent, a fault is reported.
  bool VerifyInstruction(std::string_view Instruction, bool Silent = false);
  DecodedInstruction Decoded;

  RegisterFile Registers{*this, 32};
  // The code memory: the instruction list, its labels, the free code space and the rows
  // of the memory view (src/programs/instruction_memory.h).
  InstructionMemory Code{*this};
  ProgramLabelTable& Labels = Code.Labels;
  // The program stack, bottom first, with the check box of each entry.
  ProgramStack Stack{*this};
  std::vector<int16_t>& StackValues = Stack.Values;
  std::vector<bool>& StackChecks = Stack.Checks;
  // Rebuilds the stack list from the stack, top first, and shows SP.
  void RefreshStack();

  // ---- Programs ----
  // The program list and the "New Program" frame.
  ProgramList ProgramListPart{*this};
  bool CreateNewProgram(const std::string& ProgramName, int16_t StartAddress, int16_t BaseAddress, int16_t CodeSize,
                        int16_t DataPages);
  // Saves this CPU's state into record PIndex, whose state becomes PState; PCAddress
  // replaces the program counter to save.
  void SaveProgramContext(int16_t PIndex, int16_t PState, std::optional<int16_t> PCAddress = std::nullopt);
  void RestoreProgramContext(int16_t PIndex);
  void SelectProgramFromList(bool SelMemEntry = true) { ProgramListPart.SelectProgramFromList(SelMemEntry); }
  void ProgramInfoListViewClickProg() { ProgramListPart.ProgramInfoListViewClickProg(); }
  void SelectProgramOnCoupledCPUs(int16_t Index, bool SelMemEntry = true) {
    ProgramListPart.SelectProgramOnCoupledCPUs(Index, SelMemEntry);
  }
  int16_t FindProgramRowByBaseAddress(int16_t BaseAddress) const {
    return ProgramListPart.FindProgramRowByBaseAddress(BaseAddress);
  }
  // The PC box's number; a text that is no number is a conversion fault.
  int16_t PCBoxValue() const;
  // The data memory accesses show their address and data here.
  void ShowMemoryAddress(int16_t Address);
  void ShowMemoryData(int16_t Data);

  // ---- Operations of neighbouring subsystems ----
  void RemoveSelectedProgram(int16_t Pid);
  void RemoveFromProgramListCombo(int16_t Pid);
  bool SwapProgramIn(int16_t Pid, bool NoSwapOut);
  bool SelectMemoryEntry() { return Code.SelectMemoryEntry(); }
  void EmptyAllInstPipelines() { PipelineCtl.EmptyAllInstPipelines(); }
  int16_t FinishExecuted() { return PipelineCtl.FinishExecuted(); }
  // The instruction in the stage register the current clock works on, once it is past its
  // decode ("ADD #1 R01 at address 6"), as error texts name it; empty otherwise.
  std::string GetInstDataFields() const;
  void FlushAllPipelines() { PipelineCtl.FlushAllPipelines(); }
  void ResetPredictJumpTableData() { PipelineCtl.ResetPredictJumpTableData(); }
  void ResetPredictJumpTableEntry(int16_t Index, int16_t Entry) { PipelineCtl.ResetPredictJumpTableEntry(Index, Entry); }
  void TempRecoveryCodeFileRemoveAll();
  void TempRecoveryCodeFileSaveAll();
  void RunDemoMode();
  // Switch between the simple and the advanced layout (sim_form_layout.cpp).
  void MakeMeSimpleCPU();
  void MakeMeAdvancedCPU();
  void SimpleCommandClick();
  // The instruction memory's balloon help follows the pointer: the row's own help, or what
  // the view shows when the pointer is over no row (-1).
  void MemoryListViewMouseMove(int Row);
  // Left edges of the register set, special registers and stack, the window width, and the
  // widths of the memory list's columns BASEADDRESS, INSTTYPE, RAWDEPENDENCY, WAWDEPENDENCY.
  std::array<int16_t, 8> AdvancedPlacement{};
  int16_t SavedNoPipelineValue = 0;
  ControlLayout SimpleLayout;

  // ---- Starting and closing CPUs (sim_form_cpus.cpp) ----
  void NewCPUCommandClick();
  void CPUListComboClick();
  // Asks the close questions and releases the CPU; true lets the window close.
  bool CloseCPUWindow();
  bool CPUIsBusy() const;
  // This CPU's windows: its own and every tool window it owns.
  std::vector<Form*> OwnWindows();

  // ---- Register panel, register-set size and watches (sim_form_registers.cpp) ----
  void RegSetListViewClick();
  void RegSetListViewKeyUp();
  void RegSetListViewItemCheck(int Row);
  void ChangeCommandButtonClick();
  void ResetRegsCommandClick();
  void SetWatchCommandClick();
  void ResetWatchCommandClick();
  void ReconfigureCPURegisters();
  std::optional<RegisterWatch> WatchOf(int16_t RegNo) const override;
  void RegisterWatchFired(int16_t RegNo) override;

  // ---- Assembly, jump checks, instruction moves and instance removal (src/programs) ----
  void AssembleProgramInstructions(int16_t PIndex, bool ConvertRelAddresses) {
    Code.AssembleProgramInstructions(PIndex, ConvertRelAddresses);
  }
  // ASSEMBLE.
  void AssembleCurrentProgram();
  // Shows program Pid's assembled code in the compiler window. The compiler window's tab of
  // disassembled code is not built yet: the window comes forward.
  void ShowProgramAssembly(int16_t Pid, const std::string& FileName);
  void ValidateJumpAddresses(int16_t BaseAddress) { Code.ValidateJumpAddresses(BaseAddress); }
  void MarkJumpAddressInstructions(int16_t BaseAddress) { Code.MarkJumpAddressInstructions(BaseAddress); }
  void DeleteSelectedInstruction(bool Ask) { Code.DeleteSelectedInstruction(Ask); }
  void RemoveSharedProgram(int16_t PIndex) { ProgramListPart.RemoveSharedProgram(PIndex); }
  void DeleteProgramInstance(int16_t Pid) { ProgramListPart.DeleteProgramInstance(Pid); }
  void DeleteCommandButtonClick(int16_t Pid) { ProgramListPart.DeleteCommandButtonClick(Pid); }
  void DeleteInstanceOnCoupledCPUs(int16_t Pid) { ProgramListPart.DeleteInstanceOnCoupledCPUs(Pid); }

  // ---- Program files, recovery files, swapping, removal and reset (src/programs) ----
  void LoadCommandClick();
  void SaveCommandClick();
  void LoadProgram(int16_t LoadBaseAddress);
  bool LoadSimFileAndRefresh(const std::string& FileName, int16_t& NewBaseAddress);
  int16_t SwapProgramOutOfMem(int16_t PIndex);
  int16_t SwapProgramOut(int16_t PIndex);
  bool SwapProgramInToMem(int16_t PIndex, bool NoSwapOut);
  bool RemoveProgram(int16_t PIndex, int16_t* InstCount = nullptr);
  int16_t GetProcessIdByBaseaddress(int16_t BaseAddress) const;
  void ProgramInfoListViewDblClick();
  void ShareCommandButtonClick();
  void TempRecoveryCodeFileLoadAll();
  void TempRecoveryCodeFileRemove(int Row);
  // REMOVE PROGRAM.
  void RemoveCommandButtonClick();

  // ---- Event handlers ----
  void ClearCommandButtonClick() { ClearCPUSimState(); }
  void TabStripInstructionsClick();
  void ExecutionUnitTabStripClick();
  void ControlTabStripClick();
  void RegisterFileTabStripClick();
  void AdvancedTabStripClick();
  void FormKeyDown(int KeyCode) override;
  void FormResize() override;
  void QueryClose() override;
  void CPUCycleTimerTimer();
  void FileBackupTimerTimer();

  // ---- Public state ----
  int16_t MyProcessorNo = -1;
  bool SimpleCPUFrame = false;
  bool StopRun = true;
  bool StepRun = false;
  bool HaltInstruction = false;
  bool SetUpInProgress = false;
  bool TickInProgress = false;
  bool EndOfInstructions = false;
  int16_t InstLocation = 0;
  int16_t UndoActionsPtr = 0;
  bool UndoCommandInProgress = false;
  int16_t StringInputAddress = -1;
  // The OS that drives the CPU, -1 none: the OS that took it over (START, a dispatch, a
  // drop) or put its process on it, until the CPU is handed back. A cycle that only
  // visits the CPU leaves it as it is.
  int16_t CurrentOSNo = -1;
  int16_t SelectedProgram = -1;
  std::string NextInstAddr = "0";
  int16_t& StackFrameReg = Stack.StackFrameReg;
  int16_t BaseAddress = 0;
  int CyclePeriod = 0;
  bool CyclePeriodIsMinimum = false;
  int TempUniqueIdCounter = 0;  // numbers the program-list rows
  // The compiler window's RUN and LOAD states from before the first of the CPUs that hold
  // them disabled (running, stepping or driven by an OS) took them; put back by the last.
  bool SavedCompilerRunEnabled = false;
  bool SavedCompilerLoadEnabled = false;
  bool HoldsCompilerCommands = false;
  int16_t PCRegister = 0;  // the address of the next instruction to complete
  PendingStatusTableType PendingStatusTable{};
  MemoryPageForm* MemoryPageFrm = nullptr;  // the current program's data memory
  // The pid of each entry of ProgramListCombo; -1 for "ALL".
  std::vector<int16_t> ProgramListComboItemData{-1};
  Simulator& Simulation() const { return Sim; }

  // References to this CPU's tool windows, the same as its CPU table entry.
  InterruptVectorsForm* IntVectorsFrm = nullptr;
  InstCacheForm* InstCacheFrm = nullptr;
  DataCacheForm* DataCacheFrm = nullptr;
  InstPipelineForm* InstPipelineFrm = nullptr;
  JPredictTableForm* JPredictTableFrm = nullptr;
  NewInstructionForm* NewInstructionFrm = nullptr;
  OSUserForm* OSUserFrm = nullptr;
  std::array<PipelineUnit, kPipelineCount> Pipelines;

  // Placements recorded when the window loads, for proportional resizing.
  ControlLayout DesignLayout, CurrentLayout;
  bool SimpleLayoutPending = false;
  bool LayoutBusy = false;

  // ---- Running programs: the stages, the stack, interrupts and run control ----
  // The processor's parts; the stage procedures below keep their names.
  DataAccess Data{*this};
  FetchStage FetchPart{*this};
  OperandReadStage ReadStage{*this};
  ExecuteStage ExecStage{*this};
  WriteResultStage WriteStage{*this};
  PipelineControl PipelineCtl{*this};
  JumpPredictTable JumpPredictions;
  RunControl Run{*this};

  bool InterruptInProgress = false;
  // N and Z of the last flag-setting instruction executed, for conditional jumps that do
  // not wait for the flags to be written.
  bool ForwardedNFlag = false;
  bool ForwardedZFlag = false;
  bool ALUResultValid = false;
  int16_t ALUResultReg = 0;
  bool HaltDecoded = false;
  // The fetch found the program counter past the program's end.
  bool EndOfCodeReached = false;
  int32_t RunStartTime = 0;
  // The pipeline and stage register the current clock works on.
  int16_t PipelineNoInClock = 0;
  int16_t StageNoInClock = 0;

  // The instruction the stages work on: the record of the stage register being clocked,
  // or the window's own Decoded.
  DecodedInstruction& CurrentDecoded() { return *Current_; }
  const DecodedInstruction& CurrentDecoded() const { return *Current_; }
  void SetCurrentDecoded(DecodedInstruction* Record) { Current_ = Record; }
  // The stages go on with a copy in Decoded, for when the record they worked on is emptied.
  void KeepCurrentDecoded() {
    if (Current_ == &Decoded) return;
    Decoded = *Current_;
    Current_ = &Decoded;
  }

  // The OS of this CPU (IN and OUT reach the console through it), the OS that drives the
  // CPU, and the console's input. Until an OS is plugged in, the console serves IN and OUT
  // directly and the OS's notifications go nowhere.
  OperatingSystemCalls* OSCalls = &Console_;
  ConsoleInput* ConsoleDevice = &Console_;
  OperatingSystemCalls& OwnOS() { return *OSCalls; }
  // The OS that what the CPU does now reports to: in the middle of an instruction, the OS
  // that drove the CPU when the instruction's run step began, whatever another OS does on
  // the CPU while the instruction waits; else the CPU's driver. -1 none.
  int16_t ReportingOSNo() const { return Run.HoldsInstruction() ? Run.InstructionDriver() : CurrentOSNo; }
  bool ReportsToAnOS() const { return ReportingOSNo() != -1; }
  OperatingSystemCalls& DrivingOS() { return OSNumbered(ReportingOSNo()); }
  bool DrivingOSIsRunning() const { return OSIsRunning(ReportingOSNo()); }
  // The calls of OS OSNo (this CPU's own when there is no such OS), and whether it runs.
  OperatingSystemCalls& OSNumbered(int16_t OSNo);
  bool OSIsRunning(int16_t OSNo) const;
  ConsoleInput& Console() { return *ConsoleDevice; }

  // The stage procedures.
  bool InstFetch(InternedText& Instruction, int16_t PipelineNo, int16_t& Addr, bool& InCache) {
    return FetchPart.InstFetch(Instruction, PipelineNo, Addr, InCache);
  }
  // Decodes the fetched text into the current record; false for an empty text.
  bool InstDecode(InternedText Inst, bool& PredictedJump, bool& InstDecoded);
  int16_t InstReadOperands(int16_t StageNo, int16_t PipelineNo) { return ReadStage.InstReadOperands(StageNo, PipelineNo); }
  void InstExecute(int16_t PipelineNo) { ExecStage.InstExecute(PipelineNo); }
  bool InstWriteResult(int16_t PipelineNo) { return WriteStage.InstWriteResult(PipelineNo); }
  // The table walk of JSEL: the instruction at the PC, fetched and decoded into the record.
  DecodedInstruction& FetchAndDecodeAtPC();
  void GetActivePageNumber(int16_t OffsetIn, int16_t& PageNoOut, int16_t& OffsetOut) {
    Data.GetActivePageNumber(OffsetIn, PageNoOut, OffsetOut);
  }
  // The positions chosen in the instruction dialog's memory cycle lists, 0 to 9.
  int16_t MemoryReadCycles() const;
  int16_t MemoryWriteCycles() const;
  void SaveContextOnStack(std::optional<int16_t> PCAddr = std::nullopt) {
    Stack.SaveContextOnStack(PCAddr.value_or(PCRegister));
  }
  int16_t RestoreContextOnStack() { return Stack.RestoreContextOnStack(); }
  int16_t PushingInstructionAddress() const override { return CurrentDecoded().Address; }
  void StackWatchFired(int16_t Value) override;
  void StackChanged() override { MachineStateChanged(MachineDisplay::Stack); }

  // Makes a row of the memory view the selected, current row.
  void SelectCodeRow(int Row);
  // Prepares program PIndex for a new run from its start, as the CPU's current program.
  void ResetProgram(int16_t PIndex);

  // ---- Pipelines ----
  bool StepPipelineFiveStage(int16_t PipelineNo, bool SingleShot) {
    return PipelineCtl.StepPipelineFiveStage(PipelineNo, SingleShot);
  }
  void EndPipelineCycle(int16_t PipelineNo) { PipelineCtl.EndPipelineCycle(PipelineNo); }
  void EmptyInstPipeline(int16_t PipelineNo) { PipelineCtl.EmptyInstPipeline(PipelineNo); }
  void FlushInstPipeline(int16_t PipelineNo) { PipelineCtl.FlushInstPipeline(PipelineNo); }
  bool SuperScalarDataValid(int16_t PipelineNo) const { return Pipelines.at(PipelineNo).Enabled; }

  // ---- Run control ----
  bool DoInstructions(bool SingleShot, bool& SuspendOnIntr) { return Run.DoInstructions(SingleShot, SuspendOnIntr); }
  bool RunOneCycle() { return Run.RunOneCycle(); }
  void RunCommandClick() { Run.RunCommandClick(); }
  void StopSimRun() { Run.StopSimRun(); }
  void StepRunCPU(bool ByInstruction) { Run.StepRunCPU(ByInstruction); }
  void ResetCommandButtonClick() { Run.ResetCommandButtonClick(); }
  // A run step or a step (STEP, FETCH, DECODE, EXECUTE) is under way on this CPU, perhaps
  // waiting on the memory delay or a notice: the program, its code and the pipelines are
  // in the middle of an instruction.
  bool StepUnderway() const { return Run.StepUnderway(); }
  // Running, or a step under way: the program may not be changed or another chosen.
  bool MachineBusy() const { return !StopRun || StepUnderway(); }
  // The CPU runs or steps a program of its own (or a run step on it is still on its way
  // out, or stands in the middle of an instruction): no OS takes it over or gives it a
  // process until it is done. A run step its OS holds between two instructions does not count.
  bool RunsOnItsOwn() const { return CPUCycleTimer.Enabled() || Run.HoldsInstruction(); }
  // A person's change of what a step works on (the stage registers, the cache lines, the
  // data) comes between two instructions: while a run step or step of this CPU stands in
  // the middle of one (waiting on the memory delay or a notice), it waits until the step is
  // over. False, with nothing to be done, when the CPU closed or the application is ending
  // meanwhile, or when another such change is waiting already. Only a person's action may
  // wait here, never the step itself.
  bool WaitBetweenInstructions();
  bool InMiddleOfInstruction() const { return Run.HoldsInstruction(); }

  // ---- The decoded instruction, for other windows ----
  const std::string& GetOpCode() const { return CurrentDecoded().OpCode; }
  const std::string& GetCurrentInst() const { return GetOpCode(); }
  const std::string& GetOpnd1() const { return CurrentDecoded().Opnd1.Text; }
  const std::string& GetOpnd2() const { return CurrentDecoded().Opnd2.Text; }
  int16_t GetOpnd1Mode() const { return CurrentDecoded().Opnd1.Mode; }
  int16_t GetOpnd2Mode() const { return CurrentDecoded().Opnd2.Mode; }
  std::string GetOpnd1Val() const { return ValText(CurrentDecoded().Opnd1); }
  std::string GetOpnd2Val() const { return ValText(CurrentDecoded().Opnd2); }
  bool GetOpnd1Present() const { return CurrentDecoded().Opnd1.Present; }
  bool GetOpnd2Present() const { return CurrentDecoded().Opnd2.Present; }
  bool GetOpnd1Reg() const { return CurrentDecoded().Opnd1.IsRegister; }
  bool GetOpnd2Reg() const { return CurrentDecoded().Opnd2.IsRegister; }
  int16_t GetOpnd1RegNo() const { return CurrentDecoded().Opnd1.RegNo; }
  int16_t GetOpnd2RegNo() const { return CurrentDecoded().Opnd2.RegNo; }
  bool GetOpnd1LitVal() const { return CurrentDecoded().Opnd1.LitVal; }
  bool GetOpnd2LitVal() const { return CurrentDecoded().Opnd2.LitVal; }
  bool GetOpnd1RegIndirect() const { return CurrentDecoded().Opnd1.RegIndirect; }
  bool GetOpnd2RegIndirect() const { return CurrentDecoded().Opnd2.RegIndirect; }
  bool GetOpnd1MemIndirect() const { return CurrentDecoded().Opnd1.MemIndirect; }
  bool GetOpnd2MemIndirect() const { return CurrentDecoded().Opnd2.MemIndirect; }
  int16_t GetSimCPUNo() const { return MyProcessorNo; }
  // The selected memory row's label: false without a selected row (the outputs stay).
  bool GetSelectedInstructionData(bool& IsJumpInstLabel, std::string& LabelText) const;

  // ---- What the window shows of the machine ----
  // A part of the machine state changed. While the CPU is stopped the window follows at
  // once; during a run, the run step refreshes it at the display rate while it is shown.
  void MachineStateChanged(uint32_t What);
  void StatusFlagsChanged() { MachineStateChanged(MachineDisplay::Flags); }
  // Writes the controls of the changed parts from the models.
  void RefreshMachineDisplay();
  // The end of a run step that goes on: a refresh when one is due.
  void RunStepDone();
  // While held (holds nest), changes of a stopped CPU collect instead of showing at once;
  // the last release shows them all in one refresh. A context switch writes every
  // register, the stack and the pipelines: the window follows once, not at each write.
  void HoldMachineDisplay() { ++DisplayHolds_; }
  void ReleaseMachineDisplay();
  void ShowPCBox(int16_t Value);
  void ShowInstructionRegister(InternedText Instruction);

  // ---- Controls ----
  // Instruction memory.
  Frame MemoryFrame{"MemoryFrame", "CPU INSTRUCTIONS IN MEMORY (RAM)"};
  ListView MemoryListView{"MemoryListView",
                          {{"PHYSICALADDR", "PAdd", 2117},
                           {"LOGICALADDR", "LAdd", 1411},
                           {"INSTRUCTION", "Instruction", 3881},
                           {"BASEADDRESS", "Base", 1411},
                           {"INSTTYPE", "T", 706},
                           {"RAWDEPENDENCY", "RF", 706},
                           {"WAWDEPENDENCY", "WF", 706},
                           {"RAWREFDEPENDENCY", "RB", 706},
                           {"WAWREFDEPENDENCY", "WB", 706},
                           {"JUMPADDRMARKER", "JMrk", 0}}};
  Frame InstructionsFrame{"InstructionsFrame", "PROGRAM INSTRUCTIONS"};
  TabStrip TabStripInstructions{"TabStripInstructions",
                                {{"Program", "PROGRAM", "Create, load and save CPU programs"},
                                 {"Instructions", "EDITPROGRAM", "Program code edit commands"},
                                 {"Optimize - Assemble", "OPTIMIZEASSEMBLE", "Optimize and assemble CPU programs"}}};
  std::array<PictureBox, 3> InstructionFrame{PictureBox{"InstructionFrame", 0}, PictureBox{"InstructionFrame", 1},
                                             PictureBox{"InstructionFrame", 2}};
  // "Program" page.
  Frame NewProgramFrame{"NewProgramFrame", "New Program"};
  TextBox NewProgNameText{"NewProgNameText"};
  TextBox ProgBaseAddrText{"ProgBaseAddrText", "0"};
  ComboBox ProgPagesCombo{"ProgPagesCombo", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}};
  Button AddNewProgCommand{"AddNewProgCommand", "ADD"};
  Frame FilesFrame{"FilesFrame", "Files"};
  Button SaveCommand{"SaveCommand", "SAVE..."};
  Button LoadCommand{"LoadCommand", "LOAD..."};
  ComboBox ProgramListCombo{"ProgramListCombo"};
  TextBox LoadBaseAdrrText{"LoadBaseAdrrText", "-1"};
  CheckBox AutoBaseAddressCheck{"AutoBaseAddressCheck", "Auto"};
  Timer FileBackupTimer{"FileBackupTimer", 30000};
  // "Instructions" page.
  Button AddNewCommand{"AddNewCommand", "ADD NEW..."};
  Button InsertAboveCommand{"InsertAboveCommand", "INSERT ABOVE..."};
  Button InsertBelowCommand{"InsertBelowCommand", "INSERT BELOW..."};
  Button ShowCommand{"ShowCommand", "SHOW..."};
  Button MoveUpCommand{"MoveUpCommand", "MOVE UP"};
  Button MoveDownCommand{"MoveDownCommand", "MOVE DOWN"};
  Button UndoCommand{"UndoCommand", "UNDO"};
  Button EditCommand{"EditCommand", "EDIT..."};
  Button DeleteCommand{"DeleteCommand", "DELETE"};
  // "Optimize - Assemble" page.
  Button AssembleCommand{"AssembleCommand", "ASSEMBLE"};
  Button OptimizeCommand{"OptimizeCommand", "OPTIMIZE"};
  Button GOToCommand{"GOToCommand", "GO TO"};
  TextBox InstIndexText{"InstIndexText"};
  Button ProgMemCommand{"ProgMemCommand", "SHOW DATA MEMORY..."};
  Button ResetCommand{"ResetCommand", "RESET"};
  Button RemProgCommand{"RemProgCommand", "REMOVE PROGRAM"};

  // Execution unit.
  Frame EUMainFrame{"EUMainFrame"};
  TabStrip ExecutionUnitTabStrip{"ExecutionUnitTabStrip",
                                 {{"Cache - Pipeline", "CACHEPIPELINE", "Cache and pipeline views and parameters"},
                                  {"Execution Unit", "EXECUTIONUNIT", "Execution unit parameters"}}};
  std::array<PictureBox, 2> EUFrame{PictureBox{"EUFrame", 0}, PictureBox{"EUFrame", 1}};
  Frame PipelineFrame{"PipelineFrame", "Pipeline"};
  OptionButton SinglePipelineOption{"SinglePipelineOption", "Single pipeline"};
  OptionButton DualPipelineOption{"DualPipelineOption", "Dual pipeline"};
  ComboBox CPUPipelinesCombo{"CPUPipelinesCombo"};
  Button ShowPipelineCommand{"ShowPipelineCommand", "  SHOW      PIPELINE..."};
  Frame CacheFrame{"CacheFrame", "Cache"};
  ComboBox CPUCachesCombo{"CPUCachesCombo"};
  Button InstCacheCommand{"InstCacheCommand", "SHOW CACHE..."};
  Button FetchCommand{"FetchCommand", "1. FETCH"};
  Button DecodeCommand{"DecodeCommand", "2. DECODE"};
  Button ExecuteCommand{"ExecuteCommand", "3. EXECUTE"};
  TextBox FetchInstTextBox{"FetchInstTextBox"};
  TextBox OpCodeTextBox{"OpCodeTextBox"};
  Frame Opnd1Frame{"Opnd1Frame", "Operand 1"};
  TextBox Opnd1TextBox{"Opnd1TextBox"};
  TextBox Opnd1ValTextBox{"Opnd1ValTextBox"};
  std::array<OptionButton, 6> Opnd1Option{
      OptionButton{"Opnd1Option", "IMM", 0},  OptionButton{"Opnd1Option", "RDIR", 1},
      OptionButton{"Opnd1Option", "MDIR", 2}, OptionButton{"Opnd1Option", "RIND", 3},
      OptionButton{"Opnd1Option", "MIND", 4}, OptionButton{"Opnd1Option", "JREL", 5}};
  Frame Opnd2Frame{"Opnd2Frame", "Operand 2"};
  TextBox Opnd2TextBox{"Opnd2TextBox"};
  TextBox Opnd2ValTextBox{"Opnd2ValTextBox"};
  std::array<OptionButton, 5> Opnd2Option{
      OptionButton{"Opnd2Option", "IMM", 0}, OptionButton{"Opnd2Option", "RDIR", 1},
      OptionButton{"Opnd2Option", "MDIR", 2}, OptionButton{"Opnd2Option", "RIND", 3},
      OptionButton{"Opnd2Option", "MIND", 4}};
  OptionButton Option2{"Option2", "JREL", 5};

  // Program list.
  Frame ResetFrame{"ResetFrame", "PROGRAM LIST"};
  ListView ProgramInfoListView{"ProgramInfoListView",
                               {{"PROGNAME", "Name", 2823},
                                {"BASEADDRESS", "Base", 1411},
                                {"STARTADDRESS", "Start", 1411},
                                {"CODETYPE", "Type", 1235},
                                {"SAVESTATUS", "S", 0},
                                {"CLONEINDEX", "CIndex", 0},
                                {"TEMPSAVESATUS", "TS", 0},
                                {"TEMPUNIQUEID", "", 0}}};
  Button TransferCommandButton{"TransferCommandButton", "LOAD COMPILED CODE IN MEMORY"};
  Button ShowMemoryCommand{"ShowMemoryCommand", "SHOW PROGRAM   DATA MEMORY..."};
  Button RemoveCommandButton{"RemoveCommandButton", "REMOVE PROGRAM"};
  Button ClearCommandButton{"ClearCommandButton", "REMOVE ALL PROGRAMS"};
  Button ShareCommandButton{"ShareCommandButton", "CREATE PROGRAM INSTANCE"};
  Button DeleteCommandButton{"DeleteCommandButton", "DELETE PROGRAM INSTANCE"};

  // Program control.
  Frame ControlFrame{"ControlFrame"};
  TabStrip ControlTabStrip{"ControlTabStrip",
                           {{"Program Control", "PROGRAMCONTROL", "Control running of CPU programs"},
                            {"CPU View", "CPUVIEW", "Switch to simple or advanced CPU views"},
                            {"CPU Help", "HELPKEY", "Help information on CPU simulator"}}};
  std::array<PictureBox, 3> ProgramFrame{PictureBox{"ProgramFrame", 0}, PictureBox{"ProgramFrame", 1},
                                         PictureBox{"ProgramFrame", 2}};
  Button StepCommand{"StepCommand", "STEP"};
  Button RunCommand{"RunCommand", "RUN"};
  Button StopCommandButton{"StopCommandButton", "STOP"};
  OptionButton ByInstOption{"ByInstOption", "by instruction"};
  OptionButton ByClkOption{"ByClkOption", "by clock"};
  Slider SpeedSlider{"SpeedSlider", 1, 500, 100};
  Button ResetCommandButton{"ResetCommandButton", "RESET PROGRAM"};
  Button ShowPCBCommand{"ShowPCBCommand", "SHOW PCB..."};
  Button SimpleCommand{"SimpleCommand", "SHOW SIMPLE CPU..."};
  Button HelpCommand{"HelpCommand", "SHOW HELP INFORMATION..."};
  Timer CPUCycleTimer{"CPUCycleTimer"};

  // Special registers.
  Frame RegistersFrame{"RegistersFrame", "SPECIAL CPU REGISTERS"};
  TextBox PCRegTextBox{"PCRegTextBox", "0"};
  TextBox SRRegTextBox{"SRRegTextBox", "0"};
  TextBox SPRegTextBox{"SPRegTextBox", "8096"};
  TextBox BaseRegTextBox{"BaseRegTextBox", "0"};
  Frame StatusFlagsFrame{"StatusFlagsFrame", "Status Flags"};
  CheckBox SRRegOVCheckBox{"SRRegOVCheckBox", "OV"};
  CheckBox SRRegZCheckBox{"SRRegZCheckBox", "Z"};
  CheckBox SRRegNCheckBox{"SRRegNCheckBox", "N"};
  TextBox IRRegTextBox{"IRRegTextBox"};
  TextBox MemAddrRegText{"MemAddrRegText", "0"};
  TextBox MemDataRegText{"MemDataRegText"};

  // Program stack.
  Frame StackFrame{"StackFrame", "PROGRAM STACK (RAM)"};
  ListView StackListView{"StackListView",
                         {{"STACKLABEL", "", 600},
                          {"STACKPOINTER", "Pos", 700},
                          {"STACKVALUE", "Val(D)", 1100},
                          {"INSTADDR", "Addr", 900}}};

  // Advanced features and new CPUs.
  Frame AdvancedFrame{"AdvancedFrame"};
  TabStrip AdvancedTabStrip{"AdvancedTabStrip",
                            {{"Advanced", "ADVANCED", "Advanced features accessed here"},
                             {"New CPU", "NEWCPU", "Create a new CPU and set its parameters"}}};
  std::array<PictureBox, 2> AdvFrame{PictureBox{"AdvFrame", 0}, PictureBox{"AdvFrame", 1}};
  Button CloseCompilerCommandButton{"CloseCompilerCommandButton", "COMPILER..."};
  Button OS0CommandButton{"OS0CommandButton", "OS 0..."};
  Button IOCommandButton{"IOCommandButton", "INPUT OUTPUT..."};
  Button IntsCommandButton{"IntsCommandButton", "INTERRUPTS..."};
  Button OSXCommand{"OSXCommand", "VIRTUAL OS..."};
  ComboBox CPUListCombo{"CPUListCombo"};
  Frame CouplingFrame{"CouplingFrame", "Coupling"};
  OptionButton CouplingTightOption{"CouplingTightOption", "TIGHT"};
  OptionButton CouplingLooseOption{"CouplingLooseOption", "LOOSE"};
  Frame EndiannessFrame{"EndiannessFrame", "Endianness"};
  OptionButton LittleEndianOption{"LittleEndianOption", "LITTLE"};
  OptionButton BigEndianOption{"BigEndianOption", "BIG"};
  Button NewCPUCommand{"NewCPUCommand", "START NEW CPU..."};

  // General purpose registers.
  Frame RegisterSetFrame{"RegisterSetFrame", "GENERAL PURPOSE CPU REGISTERS"};
  ListView RegSetListView{"RegSetListView",
                          {{"REGINDEX", "Reg", 700},
                           {"REGVALUE", "Val(D)", 1100},
                           {"WCONDITION", "C", 400},
                           {"WVALUE", "Val(D)", 900},
                           {"GHOSTVALUE", "GVal", 700},
                           {"GHOSTVALUEPENDING", "GValP", 0}}};
  Frame RegisterFileFrame{"RegisterFileFrame"};
  TabStrip RegisterFileTabStrip{
      "RegisterFileTabStrip",
      {{"Registers", "REGISTERS", "CPU register set parameters/values set here"},
       {"Program Stack", "PROGRAMSTACK", "Program stack parameters and manual push/pop commands"},
       {"Watch", "WATCH", "Set register set watch parameters for debugging"}}};
  std::array<PictureBox, 3> RegFileFrame{PictureBox{"RegFileFrame", 0}, PictureBox{"RegFileFrame", 1},
                                         PictureBox{"RegFileFrame", 2}};
  TextBox RegValTextBox{"RegValTextBox"};
  Button ChangeCommandButton{"ChangeCommandButton", "CHANGE"};
  Button ResetRegsCommand{"ResetRegsCommand", "RESET ALL"};
  CheckBox ShowRegAccessStatusCheck{"ShowRegAccessStatusCheck", "Show Reg Access Status"};
  ComboBox CPURegistersCombo{"CPURegistersCombo"};
  TextBox StackEntryValText{"StackEntryValText"};
  Button StackChangeCommand{"StackChangeCommand", "CHANGE"};
  Button StackPushCommand{"StackPushCommand", "PUSH"};
  Button StackPopCommand{"StackPopCommand", "POP"};
  ComboBox WatchCondCombo{"WatchCondCombo", {"* ", "= ", "> ", "< ", "<>", "<=", ">=", "=R"}};
  TextBox WatchValText{"WatchValText"};
  Button SetWatchCommand{"SetWatchCommand", "SET WATCH"};
  Button ResetWatchCommand{"ResetWatchCommand", "RESET"};

  // Balloon help of the list views, made at load; declared after the lists it is shown on.
  std::vector<std::unique_ptr<CTooltip>> HelpTooltips;

 private:
  void DeclareControls();
  void DeclareMemoryArea();
  void DeclareExecutionUnit();
  void DeclareProgramList();
  void DeclareProgramControl();
  void DeclareRegisters();
  void DeclareAdvanced();
  void BindHandlers();
  void BindProgramListHandlers();
  void BindRegisterPanelHandlers();
  // Runs one of the register panel's handlers, reporting what it raises.
  template <typename Action>
  void WithRegisterErrors(Action action);
  bool ReleaseWhenTickEnds_ = false;
  // F9's demo is under way, from its first question to its last notice.
  bool DemoUnderWay_ = false;
  // The close's questions wait for their answers: a close asked again meanwhile asks nothing.
  bool CloseAsking_ = false;
  void BeginLayoutSwitch(const ControlLayout& From, bool Advanced);
  void FormLoad();
  CPUTableEntry& TakeFreeCPUSlot();
  void TakeCreatorsCouplingAndByteOrder(CPUTableEntry& entry);
  void CreateToolWindows();
  void CreatePipelineWindows();
  void BuildRegisterRows(int16_t count);
  void CopyProgramsFrom(SimForm& source);
  void ShowToolWindow(Form* window);
  void ShowCacheWindows();
  void SinglePipelineOptionClick();
  // Creates one of this CPU's tool windows, hidden, captioned with the CPU number.
  template <typename W>
  W& CreateToolWindow(std::unique_ptr<W>& Holder, const std::string& Caption);
  CheckBox& FlagBox(StatusFlag Flag);
  bool RefreshingFlags_ = false;
  void EnableCacheControls(CacheForm& cache, int16_t type, bool EnableIt);
  Simulator& Sim;
  std::unique_ptr<InterruptVectorsForm> InterruptsWindow_;
  std::unique_ptr<InstCacheForm> InstCacheWindow_;
  std::unique_ptr<DataCacheForm> DataCacheWindow_;
  std::unique_ptr<JPredictTableForm> JumpPredictWindow_;
  std::unique_ptr<NewInstructionForm> InstructionsWindow_;
  std::unique_ptr<OSUserForm> OSWindow_;
  // The memory address and data boxes catch up when the window is shown.
  struct MemoryAccessShown {
    int16_t Address = 0;
    std::optional<int16_t> Data;  // a data byte, or else the fetched instruction
    bool DataIsInstruction = false;
    bool Pending = false;
  } MemoryAccess_;
  void ShowMemoryAccess();
  void ResetMemoryAccess();
  int VisibilityWatch_ = 0;

  // ---- Running programs ----
  void BindRunHandlers();
  void RefreshRegisterRowsMarked();
  void RefreshPipelineWindows();
  DecodedInstruction* Current_ = &Decoded;
  ConsoleService Console_{Sim};
  uint32_t DirtyDisplay_ = 0;
  int DisplayHolds_ = 0;
  uint64_t DirtyRegisters_ = 0;
  int16_t LastWrittenRegister_ = -1;
  int16_t PCBoxShown_ = 0;
  InternedText IRText_;
  int32_t LastRefreshTick_ = 0;
  bool EditWaitsForStep_ = false;  // see WaitBetweenInstructions
};

// Rebuilds every CPU window's CPU list and the compiler's list of CPUs.
void RebuildCPULists(Simulator& sim);

}  // namespace pentavore
