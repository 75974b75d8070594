/*
 * Turns actions into lines of text and back, so that a run written down as text can be played
 * again. One table pairs each kind with its word and both directions search it, which keeps
 * writing and reading in step. The list forms pass the single-action functions to random_seeds,
 * which joins and splits.
 */
#include "os/random_class/class_actions.h"

#include <array>
#include <sstream>
#include <string_view>
#include <utility>

#include "support/random_seeds.h"

namespace pentavore::random_class {
namespace {

// A word must be unique and free of spaces and commas, since reading stops a word at white space
// and commas part the actions of a list. A new kind needs a row here and a larger array size.
constexpr std::array<std::pair<ActionKind, std::string_view>, 45> kActionNames{{
    {ActionKind::Advance, "advance"},
    {ActionKind::StartNewCpu, "newcpu"},
    {ActionKind::CloseCpu, "close"},
    {ActionKind::WriteProgram, "write"},
    {ActionKind::ChooseProgram, "choose"},
    {ActionKind::Run, "run"},
    {ActionKind::Step, "step"},
    {ActionKind::Stop, "stop"},
    {ActionKind::ResetProgram, "reset"},
    {ActionKind::RemoveProgram, "remove"},
    {ActionKind::AddNewInstruction, "addnew"},
    {ActionKind::ApplyInstruction, "apply"},
    {ActionKind::Undo, "undo"},
    {ActionKind::DemoKey, "f9"},
    {ActionKind::RamSpeed, "ram"},
    {ActionKind::CreateProcess, "create"},
    {ActionKind::StartOS, "start"},
    {ActionKind::SuspendOrResume, "suspend"},
    {ActionKind::StepOS, "osstep"},
    {ActionKind::Kill, "kill"},
    {ActionKind::WaitCommand, "wait"},
    {ActionKind::QueueCommand, "queue"},
    {ActionKind::ResumeWaiting, "resume"},
    {ActionKind::RemoveReady, "rremove"},
    {ActionKind::ClearReady, "clear"},
    {ActionKind::ClearWaiting, "wclear"},
    {ActionKind::Drop, "drop"},
    {ActionKind::Policy, "policy"},
    {ActionKind::Animate, "animate"},
    {ActionKind::AutoRun, "autorun"},
    {ActionKind::SingleCpu, "single"},
    {ActionKind::Affinity, "affinity"},
    {ActionKind::OSSpeed, "osspeed"},
    {ActionKind::TickBreakpoint, "tick"},
    {ActionKind::PipelineSettings, "pipe"},
    {ActionKind::ViewWindow, "view"},
    {ActionKind::TimeSlice, "slice"},
    {ActionKind::ProcessPriority, "priority"},
    {ActionKind::DeadlockHandling, "deadlock"},
    {ActionKind::TypeKey, "key"},
    {ActionKind::MakeSender, "sender"},
    {ActionKind::CompilerLoad, "compile"},
    {ActionKind::LooseProgram, "loose"},
    {ActionKind::Cycle, "cycle"},
    {ActionKind::DataCache, "dcache"},
}};

}  // namespace

std::string ActionText(const Action& What) {
  for (const auto& [kind, name] : kActionNames)
    if (kind == What.Kind)
      return std::string(name) + " " + std::to_string(What.Target) + " " + std::to_string(What.Arg);
  // A kind without a row ends here, and ParseAction refuses the result, as it has no numbers.
  return "?";
}

// Needs the word and both numbers: "run 1 0" gives Run with Target 1 and Arg 0, while "run 1"
// gives nullopt.
std::optional<Action> ParseAction(const std::string& Text) {
  std::istringstream in(Text);
  std::string name;
  Action action;
  if (!(in >> name >> action.Target >> action.Arg)) return std::nullopt;
  for (const auto& [kind, known] : kActionNames) {
    if (known != name) continue;
    action.Kind = kind;
    return action;
  }
  // An unknown word must not return the action, whose Kind would still be the default Advance.
  return std::nullopt;
}

std::string ActionsText(const std::vector<Action>& Actions) { return random_seeds::JoinActions(Actions, ActionText); }

std::vector<Action> ParseActions(const std::string& Text) {
  return random_seeds::SplitActions<Action>(Text, ParseAction);
}

}  // namespace pentavore::random_class
