/*
 * Turns a system call number into its display name by a range check and a table lookup, and builds
 * the explanation text from that name.
 */
#include "compiler/back/system_call_names.h"

#include <array>
#include <string_view>

namespace pentavore {
namespace {

// Position is number minus kFirstSystemCall, so order matters: "Timer", at index 8, is call 11.
constexpr std::array<std::string_view, kLastSystemCall - kFirstSystemCall + 1> kNames{
    "Write Console",
    "Read Console",
    "Create Thread",
    "Wait",
    "Wait for Child",
    "Get Date",
    "Get CPU Number",
    "Blocked Wait",
    "Timer",
    "Resource allocate with block",
    "Resource allocate without block",
    "Resource free",
    "IPC",
    "Enter Lib",
    "Exit Lib",
    "Enter critical region",
    "Exit critical region",
    "Allocate memory bytes",
};

}  // namespace

std::string SystemCallName(int Number) {
  if (Number == kProgramExitCall) return "Program Exit";
  // Keeps the index below within the table; 2 also ends here.
  if (Number < kFirstSystemCall || Number > kLastSystemCall) return {};
  return std::string(kNames[Number - kFirstSystemCall]);
}

// An unnamed number leaves just the prefix.
std::string SystemCallExplanation(int Number) { return "OS system call: " + SystemCallName(Number); }

}  // namespace pentavore
