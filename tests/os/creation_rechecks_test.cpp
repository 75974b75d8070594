// A process being made (by CREATE NEW PROCESS or by "Auto Random Run") waits while its pages
// come into memory. A person who meanwhile empties READY, removes its program or ends the
// generator's session gets no process of it: nothing of it is left, no record, no entry.

#include "app/sim_form.h"
#include "memory/memory_form.h"
#include "os/monitor/process_list_form.h"
#include "os/os_session_fixture.h"
#include "programs/process_table.h"
#include "support/steady_variates.h"

namespace pentavore {
namespace {

// CREATE NEW PROCESS, the generator's first arrival (START waits for it) or a later one.
enum class Maker { Form, FirstArrival, LaterArrival };

struct ActionDuringCreation {
  const char* Name;
  Maker MadeBy;
  // The person's action while the new process's pages come in.
  void (*Act)(class CreationRechecks&);
};

class CreationRechecks : public OSSession, public ::testing::WithParamInterface<ActionDuringCreation> {
 public:
  // Presses a button of Window as the application does: the click runs as a task of its
  // own, standing on the window's CPU.
  void Press(Form& Window, Button& Which) {
    Window.Perform(&Platform.Tasks(), [&Which] { Which.RaiseClick(); });
  }
  void PressReadysClear() { Press(OS, OS.ClearCommand); }
  void RemoveTheProgram() {
    Platform.ScriptAnswer(Answer::Yes);
    Press(OS, OS.RemoveProgCommand);
  }
  void RemoveAllPrograms() {
    Platform.ScriptAnswer(Answer::Yes);
    Press(Cpu0, Cpu0.ClearCommandButton);
  }
  void UntickAutoRandomRun() { OS.AutoRunCheckBox.SetValue(0); }
  // As the CPU window's REMOVE ALL PROGRAMS does, without the programs.
  void EmptyTheQueues() {
    UntickAutoRandomRun();
    OS.Perform(&Platform.Tasks(), [this] { OS.ClearProcessQueues(); });
  }

 protected:
  int RecordsInUse() const {
    int records = 0;
    for (const ProcessRecord& record : Sim.ProcessTable) records += record.InUse ? 1 : 0;
    return records;
  }
  bool SwapInUnderway() const { return Sim.MemoryFrm->SwapInsUnderway > 0; }
  // Time passes a millisecond at a time until Done, at most Limit milliseconds.
  bool AdvanceUntil(const std::function<bool()>& Done, int Limit = 5000) {
    for (int ms = 0; ms < Limit && !Done(); ++ms) Platform.Advance(1);
    return Done();
  }
};

TEST_P(CreationRechecks, ACreationOvertakenByThePersonLeavesNothing) {
  const ActionDuringCreation& road = GetParam();
  Sim.ProcessListWindow().Show();
  LoadEndlessProgram();
  OS.ProgramsListView.SetSelectedIndex(0);
  OS.MemoryPagesComboBox.SetListIndex(2);  // three pages for CREATE NEW PROCESS
  const int recordsBefore = RecordsInUse();
  if (road.MadeBy == Maker::Form) {
    Press(OS, OS.LoadProgramButton);
  } else {
    // An arrival at START's first tick and every other one after, of one page as in the
    // lesson, and no disturbance; an OS cycle each millisecond, so that a session can end
    // while the pages come in.
    OS.SpeedSlider.SetValue(OS.SpeedSlider.Min);
    OS.MaxAutoPagesComboBox.SetListIndex(0);
    OS.UniformVariates = std::make_unique<SteadyVariates>(0.99);
    OS.ExponentialVariates = std::make_unique<SteadyVariates>(0.1);
    OS.AutoRunCheckBox.SetValue(1);
    Press(OS, OS.StartCommandButton);
  }
  if (road.MadeBy == Maker::LaterArrival)
    ASSERT_TRUE(AdvanceUntil([this] { return OS.Running.Count() == 1 && !SwapInUnderway(); }));
  ASSERT_TRUE(AdvanceUntil([this] { return SwapInUnderway(); })) << "the new process's pages never came in";
  road.Act(*this);
  Platform.Advance(2000);

  EXPECT_FALSE(SwapInUnderway());
  EXPECT_TRUE(OS.Ready.Empty() && OS.Running.Empty() && OS.Waiting.Empty()) << "the process was made all the same";
  for (const ProcessRecord& record : Sim.ProcessTable)
    EXPECT_FALSE(record.InUse && record.RecordKind == RecordKinds::SharedInstance) << "a record was left behind";
  EXPECT_LE(RecordsInUse(), recordsBefore);
  // The process list drops the row of a process being made as soon as the creation gives up.
  const ListView& list = Sim.ProcessListWindow().ProcessListView;
  for (int row = 0; row < list.Count(); ++row)
    EXPECT_TRUE(IsValidPid(Sim.ProcessTable, static_cast<int16_t>(std::atoi(list.Item(row).Text().c_str()))))
        << "the process list still shows " << list.Item(row).Text();
  const std::vector<std::string> notices = NoticeTexts();
  EXPECT_EQ(std::count(notices.begin(), notices.end(), "Failed to create a new process"), 0);
  if (road.MadeBy != Maker::Form && !OS.AutoRunCheckBox.Ticked()) EXPECT_TRUE(OS.StopOS);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, CreationRechecks,
    ::testing::Values(
        ActionDuringCreation{"FormThenReadysClear", Maker::Form, [](CreationRechecks& T) { T.PressReadysClear(); }},
        ActionDuringCreation{"FormThenProgramRemoved", Maker::Form, [](CreationRechecks& T) { T.RemoveTheProgram(); }},
        ActionDuringCreation{"FirstArrivalThenAllProgramsRemoved", Maker::FirstArrival,
                             [](CreationRechecks& T) { T.RemoveAllPrograms(); }},
        ActionDuringCreation{"FirstArrivalThenAutoRandomRunUnticked", Maker::FirstArrival,
                             [](CreationRechecks& T) { T.UntickAutoRandomRun(); }},
        ActionDuringCreation{"LaterArrivalThenQueuesEmptied", Maker::LaterArrival,
                             [](CreationRechecks& T) { T.EmptyTheQueues(); }}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// CREATE NEW PROCESS on a second CPU's OS window, and that CPU is closed while the new
// process's pages come in: no record of it stays behind for the CPU that has gone.
TEST_F(CreationRechecks, ACreationForACPUClosedMeanwhileLeavesNoRecord) {
  Cpu0.NewCPUCommand.RaiseClick();
  SimForm& cpu1 = *Sim.Cpu(1);
  OSUserForm& os1 = *cpu1.OSUserFrm;
  LoadEndlessProgram();
  ASSERT_GT(os1.ProgramsListView.Count(), 0);
  os1.ProgramsListView.SetSelectedIndex(0);
  os1.MemoryPagesComboBox.SetListIndex(2);
  Press(os1, os1.LoadProgramButton);
  ASSERT_TRUE(AdvanceUntil([this] { return SwapInUnderway(); }));
  Platform.ScriptAnswer(Answer::Yes);
  cpu1.Perform(&Platform.Tasks(), [&cpu1] { cpu1.QueryClose(); });
  Platform.Advance(2000);
  EXPECT_EQ(Sim.Cpu(1), nullptr);
  for (const ProcessRecord& record : Sim.ProcessTable)
    EXPECT_FALSE(record.InUse && record.RecordKind == RecordKinds::SharedInstance) << "a record was left behind";
}

}  // namespace
}  // namespace pentavore
