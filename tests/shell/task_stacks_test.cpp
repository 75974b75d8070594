// A task's stack keeps its own record of the errors it is handling across its waits, and
// goes back clean: in the sanitizer build nothing of the address
// sanitizer's marks stays on the addresses a stack had, whether its task waited to the end
// and was unwound, or had ended and left its worker idle. Whatever is mapped there later
// (the leak check's reading of the program's files at the exit, say) must not be taken for
// a stack.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "shell/cooperative_tasks.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace pentavore {
namespace {

#if defined(__SANITIZE_ADDRESS__)
struct AddressRange {
  uintptr_t Begin = 0;
  uintptr_t End = 0;
};

// The part of a task's stack from its bottom to the end of the page that holds Address,
// an address on it: the stack is mapped in whole pages above its guard page, so its own
// addresses reach at least that far, and the frames that run the task lie just above it.
// The mapping is found in /proc/self/maps; the kernel may have merged it with a mapping
// above the stack, never with the guard page below.
AddressRange StackBelow(const void* Address) {
  const auto at = reinterpret_cast<uintptr_t>(Address);
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    uintptr_t begin = 0, end = 0;
    char dash = 0;
    fields >> std::hex >> begin >> dash >> end;
    if (begin <= at && at < end) return {begin, (at / page + 1) * page};
  }
  return {};
}

// Notes the stack of the task that calls it.
void NoteStack(std::vector<AddressRange>& Stacks) {
  volatile char probe[64] = {};
  Stacks.push_back(StackBelow(const_cast<const char*>(probe)));
}
#endif

TEST(TaskStacks, GoBackWithoutTheSanitizersMarks) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "only the sanitizer build marks stacks";
#else
  std::vector<AddressRange> stacks;
  {
    CooperativeTasks tasks;
    // One task waits until the end, then one ends at once: each has a stack of its own.
    tasks.Start([&] {
      NoteStack(stacks);
      tasks.Suspend([] { return false; });
    });
    tasks.Start([&] { NoteStack(stacks); });
    ASSERT_EQ(tasks.WaitingCount(), 1u);
    tasks.EndWaiting();  // the waiting task is unwound and its stack given back
  }                      // the idle worker's stack goes with the tasks
  ASSERT_EQ(stacks.size(), 2u);
  for (const AddressRange& stack : stacks) {
    ASSERT_LT(stack.Begin, stack.End) << "no mapping holds the task's stack";
    const void* marked = __asan_region_is_poisoned(reinterpret_cast<void*>(stack.Begin), stack.End - stack.Begin);
    EXPECT_EQ(marked, nullptr) << "a mark left " << stack.End - reinterpret_cast<uintptr_t>(marked)
                               << " bytes below the page of the task's frames";
  }
#endif
}

std::string HandledMessage() {
  try {
    throw;
  } catch (const std::exception& error) {
    return error.what();
  }
}

// A task that waits inside its catch block (its notice open) and one that catches meanwhile
// each find their own error when they go on, and end only their own.
TEST(TaskStacks, KeepTheirOwnCaughtErrorAcrossAWait) {
  CooperativeTasks tasks;
  bool firstGoesOn = false, secondGoesOn = false;
  std::vector<std::string> seen;
  const auto catchAndWait = [&](const char* Message, bool& GoesOn) {
    try {
      throw std::runtime_error(Message);
    } catch (const std::exception&) {
      tasks.Suspend([&GoesOn] { return GoesOn; });
      seen.push_back(HandledMessage());
    }
  };
  tasks.Start([&] { catchAndWait("first", firstGoesOn); });
  tasks.Start([&] { catchAndWait("second", secondGoesOn); });
  // Outside the tasks nothing is being handled.
  EXPECT_EQ(std::current_exception(), nullptr);
  firstGoesOn = true;
  tasks.ResumeReady();
  EXPECT_EQ(std::current_exception(), nullptr);
  secondGoesOn = true;
  tasks.ResumeReady();
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(std::current_exception(), nullptr);
  EXPECT_EQ(tasks.WaitingCount(), 0u);
}

}  // namespace
}  // namespace pentavore
