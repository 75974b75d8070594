// The resource-allocation graph window: stored and drawn cycles, the pickers, the
// deadlock log and its commands.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "os/resources_fixture.h"
#include "support/scratch_folder.h"

namespace pentavore {
namespace {

// Hands hand-made cycles to PopulateCircularWaitGraph and checks what the graph window then draws,
// logs and counts. A cycle is a list of pids closed by -1. It is logged and, if a template of its
// size exists, drawn there and offered in that size's picker. Tests read the drawing back through
// Ring and the log through GraphLog, which cuts off the time stamps.
class ResourceGraph : public ResourcesFixture {
 protected:
  // Cycles are passed in by hand: automatic detection would draw them first.
  ResourceGraph() { Resources.DetectFlagCheck.SetValue(1); }
  // Nodes count from 1 and each gives its resource, then its process, so Ring(2) has four entries:
  // resource, process, resource, process.
  std::vector<std::string> Ring(int n) const {
    std::vector<std::string> captions;
    for (int node = 1; node <= n; ++node) {
      captions.push_back(Graph.Graph.ResourceCaption(n, node));
      captions.push_back(Graph.Graph.ProcessCaption(n, node));
    }
    return captions;
  }
  std::string Name(int16_t Pid) const { return Sim.ProcessTable[static_cast<size_t>(Pid)].ProgramName; }
};

// p1 holds R0 and wants R1, p2 holds R1 and wants R0. Each node pairs a process with the resource
// it holds, and the resource it requests is the next node's, so starting from p2 the ring reads
// R1, p2, R0, p1.
TEST_F(ResourceGraph, ATwoProcessCycleIsDrawnAndLoggedOnce) {
  const auto pids = Admit(2);
  const int16_t p1 = pids[0], p2 = pids[1];
  Table.AllocateResource(p1, 0, false, false);
  Table.AllocateResource(p2, 1, false, false);
  Table.AllocateResource(p1, 1, false, false);
  Table.AllocateResource(p2, 0, false, false);
  Graph.PopulateCircularWaitGraph({p2, p1, -1});
  const std::string a = std::to_string(p1), b = std::to_string(p2);
  EXPECT_TRUE(Graph.Graph.Active(2));
  EXPECT_FALSE(Graph.Graph.Active(3));
  EXPECT_EQ(Ring(2), (std::vector<std::string>{"R1", "P" + b, "R0", "P" + a}));
  EXPECT_EQ(GraphLog(), (std::vector<std::string>{
                            "*** Deadlocked Processes:",
                            "Resource R1 is allocated to process " + b + " (" + Name(p2) + ")",
                            "Process " + b + " (" + Name(p2) + ") is requesting resource R0",
                            "Resource R0 is allocated to process " + a + " (" + Name(p1) + ")",
                            "Process " + a + " (" + Name(p1) + ") is requesting resource R1",
                        }));
  // The time stamp takes the first 14 characters, so offset 14 is the first asterisk of the
  // heading. Colours keep red in the low byte: this is bold white on red.
  const TextFormat header = Graph.AllocInfoText.CharFormat(14);
  EXPECT_EQ(header, (TextFormat{.Colour = 0xFFFFFF, .Bold = true, .BackColour = 0x0000FF}));
  EXPECT_EQ(Graph.AllocInfoText.CharFormat(static_cast<int32_t>(Graph.AllocInfoText.Text().find("Resource R1"))).Colour,
            kRed);
  // Picker 0 serves cycles of two and lists slot numbers from 0. With one entry there is nothing
  // to choose, so it stays disabled until a second cycle arrives.
  EXPECT_EQ(Graph.DeadlockListCombo[0].List(), std::vector<std::string>{"0"});
  EXPECT_FALSE(Graph.DeadlockListCombo[0].Enabled());
  // Again, or rotated: nothing.
  const std::string log = Graph.AllocInfoText.Text();
  Graph.PopulateCircularWaitGraph({p2, p1, -1});
  // The same two processes, entered from the other one, are the same cycle. Taken as new, it would
  // be logged again and use up a second slot.
  Graph.PopulateCircularWaitGraph({p1, p2, -1});
  EXPECT_EQ(Graph.AllocInfoText.Text(), log);
  EXPECT_EQ(Graph.GetDeadLockCount(), 1);
}

TEST_F(ResourceGraph, ThreeSlotsPerSizeWithAPickerThatRedrawsWithoutLogging) {
  // Eight processes make four separate pairs. Only the first two pairs get a resource, R0 and R2,
  // which tells their drawings apart.
  const auto pids = Admit(8);
  Table.AllocateResource(pids[0], 0, false, false);
  Table.AllocateResource(pids[2], 2, false, false);
  Graph.PopulateCircularWaitGraph({pids[0], pids[1], -1});
  Graph.PopulateCircularWaitGraph({pids[2], pids[3], -1});
  EXPECT_TRUE(Graph.DeadlockListCombo[0].Enabled());
  // A new cycle is drawn at once in place of the one shown before it.
  EXPECT_EQ(Graph.Graph.ProcessCaption(2, 1), "P" + std::to_string(pids[2]));
  Graph.PopulateCircularWaitGraph({pids[4], pids[5], -1});
  // Copied before the fourth cycle, so the later comparison covers both that ignored cycle and the
  // redraw by the picker.
  const std::string log = Graph.AllocInfoText.Text();
  Graph.PopulateCircularWaitGraph({pids[6], pids[7], -1});  // a fourth: ignored
  EXPECT_EQ(Graph.DeadlockListCombo[0].List(), (std::vector<std::string>{"0", "1", "2"}));
  Graph.DeadlockListCombo[0].SetListIndex(0);
  EXPECT_EQ(Ring(2)[0], "R0");
  EXPECT_EQ(Ring(2)[1], "P" + std::to_string(pids[0]));
  EXPECT_EQ(Graph.AllocInfoText.Text(), log);
  // A reset keeps the log and greys every template.
  Graph.ResetCircularWaitGraph();
  EXPECT_EQ(Graph.AllocInfoText.Text(), log);
  EXPECT_FALSE(Graph.Graph.Active(2));
  // The captions still exist after a reset but are empty, hence four empty strings.
  EXPECT_EQ(Ring(2), (std::vector<std::string>(4)));
  EXPECT_TRUE(Graph.DeadlockListCombo[0].List().empty());
  EXPECT_EQ(Graph.GetDeadLockCount(), 0);
}

// A cycle too long for the templates gives one heading and two lines per process, 1 + 12, but
// takes no slot and does not count as a deadlock. No process here holds anything, so the resource
// is logged as R-1.
TEST_F(ResourceGraph, ACycleOfSixIsOnlyLogged) {
  const auto pids = Admit(6);
  std::vector<int16_t> cycle(pids.begin(), pids.end());
  cycle.push_back(-1);
  Graph.PopulateCircularWaitGraph(cycle);
  EXPECT_EQ(GraphLog().size(), 1u + 12u);
  EXPECT_EQ(GraphLog()[1],
            "Resource R-1 is allocated to process " + std::to_string(pids[0]) + " (" + Name(pids[0]) + ")");
  for (int n = kSmallestCycle; n <= kLargestCycle; ++n) EXPECT_FALSE(Graph.Graph.Active(n));
  EXPECT_EQ(Graph.GetDeadLockCount(), 0);
}

TEST_F(ResourceGraph, ADoubleClickOnAProcessLabelOpensItsPCB) {
  const auto pids = Admit(2);
  std::vector<std::pair<int16_t, int16_t>> opened;
  Graph.ShowPCBInfo = [&](int16_t CPU, int16_t Pid) { opened.emplace_back(CPU, Pid); };
  Graph.PopulateCircularWaitGraph({pids[1], pids[0], -1});
  // Clicks the centre of every label. Exactly two openings may follow, so a label that names no
  // process of the cycle must open nothing.
  for (const GraphLabel& label : Graph.Graph.Labels())
    Graph.GraphPictureDblClick(label.Box.Left + label.Box.Width / 2, label.Box.Top + label.Box.Height / 2);
  EXPECT_EQ(opened, (std::vector<std::pair<int16_t, int16_t>>{{0, pids[1]}, {0, pids[0]}}));
}

TEST_F(ResourceGraph, SaveWritesTheLogAsOneQuotedItemAndReportsAFileItCannotWrite) {
  ScratchFolder folder;
  Graph.SaveCommand.RaiseClick();  // empty: no dialog
  EXPECT_TRUE(Platform.Boxes.empty());
  Graph.DisplayResourceInfo("one");
  // An empty choice is a cancelled dialog: nothing is written and no notice appears.
  Platform.ScriptSaveDialog(std::nullopt);
  Graph.SaveCommand.RaiseClick();
  EXPECT_TRUE(Platform.Boxes.empty());
  const std::string path = (folder.Path() / "log.txt").string();
  Platform.ScriptSaveDialog(FileDialogChoice{path});
  Graph.SaveCommand.RaiseClick();
  // Binary mode keeps the closing carriage return and line feed as written, so the comparison is
  // exact on every platform.
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str(), "\"" + Graph.AllocInfoText.Text() + "\"\r\n");
  // The folder "missing" is never created, so the file cannot be opened.
  const std::string nowhere = (folder.Path() / "missing" / "log.txt").string();
  Platform.ScriptSaveDialog(FileDialogChoice{nowhere});
  Graph.SaveCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Unable to save the deadlock log to " + nowhere, 48}));
  Graph.ClearCommand.RaiseClick();
  EXPECT_EQ(Graph.AllocInfoText.TextLength(), 0);
}

TEST_F(ResourceGraph, TheSplitterStartsAtTwoThirdsAndStaysBetweenThirtyAndSeventy) {
  EXPECT_EQ(Graph.Splitter1.Position(), 65);
  Graph.Splitter1.SetPosition(90);
  EXPECT_EQ(Graph.Splitter1.Position(), 70);
  // Moving the splitter must also resize the log text to fill its pane.
  EXPECT_EQ(Graph.AllocInfoText.Height, Graph.LogPane.Height);
  Graph.ViewResourcesCommand.RaiseClick();
  EXPECT_EQ(Platform.Foreground, &Resources);
}

}  // namespace
}  // namespace pentavore
