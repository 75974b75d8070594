/*
 * Turns one process record and its context into the lines of a control block. PCBInfoText chooses
 * the lines by the record's state and by which optional values the context holds, and PCBLines
 * pads and joins them. The pids to show arrive ready in the context, so nothing is looked up here
 * and no state outlives a call.
 */
#include "os/monitor/pcb_text.h"

#include <array>
#include <string_view>
#include <vector>

namespace pentavore::PCBText {
namespace {

// The longest label used below, "Previous PCB Process Id", has 23 characters, so the values line
// up in a fixed-width font. A label over 24 would push its own value to the right.
constexpr int16_t kLabelWidth = 24;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::array<std::string_view, 5> kStateNames{"Loaded", "Ready", "Running", "Waiting", "Blocked waiting"};
// Indexed by the record's WaitReason, so the order matters.
constexpr std::array<std::string_view, 3> kPendingLabels{"IO Pending", "Resource Pending", "Event Pending"};

// Lines are written as the window shows them; a blank line closes each group.
class PCBLines {
 public:
  void Add(const std::string& Label, const std::string& Value, bool BlankAfter = false) {
    Text_ += PadLabel(Label, kLabelWidth);
    Text_ += Value;
    Text_ += kLineEnd;
    if (BlankAfter) Text_ += kLineEnd;
  }
  // Moves the text out, so it is to be called once, after the last Add.
  std::string Take() { return std::move(Text_); }

 private:
  std::string Text_;
};

// "R" and the number of each resource whose flag is set, each followed by a blank.
std::string ResourceList(const std::vector<bool>& Flags) {
  // Flags set at 1 and 3 give "R1 R3 ", with the last blank kept; no flag set gives an empty text.
  std::string list;
  for (size_t i = 0; i < Flags.size(); ++i)
    if (Flags[i]) list += "R" + std::to_string(i) + " ";
  return list;
}

// A whole-number average, truncated toward zero, that is 0 while nothing has been counted.
std::string Average(int32_t Total, int32_t Count) {
  // 7 ticks over 2 bursts give "3 ticks". The count is tested first because an integer division by
  // zero is undefined.
  return std::to_string(Count == 0 ? 0 : Total / Count) + " ticks";
}

}  // namespace

std::string StateStr(int16_t State) {
  if (State < 0 || State >= static_cast<int16_t>(kStateNames.size())) return "Unknown";
  return std::string(kStateNames[static_cast<size_t>(State)]);
}

std::string PadLabel(const std::string& Label, int16_t Width) {
  std::string padded = Label;
  // The test matters because resize would cut a longer label. "Priority" gets 16 blanks before its
  // ": ".
  if (static_cast<int>(padded.size()) < Width) padded.resize(static_cast<size_t>(Width), ' ');
  return padded + ": ";
}

std::string PCBInfoText(const ProcessRecord& Record, const PCBTextContext& Context) {
  const std::string kind = Record.IsThread ? "Thread" : "Process";
  const bool running = Record.ProcessState == ProcessStates::Running;
  PCBLines lines;
  if (Context.CPUNo) lines.Add("CPU Id", std::to_string(*Context.CPUNo));
  lines.Add("OS Id", std::to_string(Context.OSNo));
  lines.Add(kind + " Id", std::to_string(Context.ShownPid));
  // The test is on the record's own parent index, not on the converted pid that is printed.
  if (Record.ParentIndex != 0) lines.Add("Parent Pid", std::to_string(Context.ShownParentPid));
  lines.Add(kind + " Name", Record.ProcessName);
  lines.Add(kind + " State", StateStr(Record.ProcessState), true);
  lines.Add("Program Name", Record.ProgramName);
  lines.Add("Base Address", std::to_string(Record.BaseAddress));
  lines.Add("Start Address", std::to_string(Record.StartAddress));
  lines.Add("Priority", std::to_string(Record.Priority));
  lines.Add("Memory Size", std::to_string(Record.AllocatedPages) + " pages", true);
  lines.Add("Avg. Burst Time", Average(Record.BurstTicks, Record.BurstCount));
  lines.Add("Avg. Waiting Time", Average(Record.ReadyWaitTime, Record.ReadyCount), true);
  // The blank line that closes this group is added inside the branch, so a running process does
  // not get two blank lines in a row.
  if (!running) {
    lines.Add("PC Register", std::to_string(Record.SavedPC));
    lines.Add("SP Register", std::to_string(Record.SavedStackDepth));
    lines.Add("SR Register", std::to_string(Record.SavedSR), true);
  }
  // A waiting process gets a label with no value, such as "Resource Pending" for reason 1. The
  // range is tested before the reason is used as an index, and a reason outside it adds no line.
  if (Record.ProcessState == ProcessStates::Waiting && Record.WaitReason >= 0 &&
      Record.WaitReason < static_cast<int16_t>(kPendingLabels.size()))
    lines.Add(std::string(kPendingLabels[static_cast<size_t>(Record.WaitReason)]), "");
  lines.Add("Resource Starved", Record.ResourceStarved ? "True" : "False");
  lines.Add("Resources Allocated", ResourceList(Record.ResourcesAllocated));
  lines.Add("Resources Requested", ResourceList(Record.ResourcesRequested), true);
  if (Context.PreviousPid) lines.Add("Previous PCB Process Id", *Context.PreviousPid);
  if (Context.NextPid) lines.Add("Next PCB Process Id", *Context.NextPid);
  return lines.Take();
}

}  // namespace pentavore::PCBText
