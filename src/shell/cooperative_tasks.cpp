#include "shell/cooperative_tasks.h"

#include <algorithm>
#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>
#include <cxxabi.h>
#include <exception>
#include <utility>

#if defined(BOOST_USE_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace pentavore {

namespace {

namespace context = boost::context;

// As much as a thread's own stack: a compilation of a long source recurses deeply. The
// pages are taken only as they are touched, and a worker keeps its stack for the next task.
constexpr size_t kStackSize = 8 * 1024 * 1024;

// A task's stack. In the sanitizer build it is cleared of the address sanitizer's marks
// before it is given back: the frames that never returned on it (a task unwound from its
// wait, the worker's own frames at its top) leave their guard zones marked, and whatever
// is mapped at those addresses later would be reported as a bad access to a stack.
class TaskStack {
 public:
  context::stack_context allocate() { return Stacks_.allocate(); }
  void deallocate(context::stack_context& Stack) noexcept {
#if defined(BOOST_USE_ASAN)
    ASAN_UNPOISON_MEMORY_REGION(static_cast<char*>(Stack.sp) - Stack.size, Stack.size);
#endif
    Stacks_.deallocate(Stack);
  }

 private:
  context::protected_fixedsize_stack Stacks_{kStackSize};
};

// The exceptions a stack is handling: the runtime keeps one record of them per thread, so a
// task that waits inside a catch block (a notice about the error it caught) would otherwise
// find, once resumed, the exceptions other tasks caught and ended meanwhile, and end theirs
// in place of its own. Each task keeps its own record across its waits.
struct HandledExceptions {
  void* Caught = nullptr;
  unsigned int Uncaught = 0;
};

// Puts With in as the running stack's record and gives back the one it replaces.
HandledExceptions SwapHandledExceptions(HandledExceptions With) {
  auto* record = reinterpret_cast<HandledExceptions*>(abi::__cxa_get_globals());
  return std::exchange(*record, With);
}

}  // namespace

// A worker is a stack with a loop on it that runs one task after another.
struct CooperativeTasks::Worker {
  context::fiber Fiber;   // the worker, while it does not run
  context::fiber Caller;  // whoever started or resumed it, while it runs
  std::function<void()> Job;
  TaskJob* Item = nullptr;  // the job when it is not Job, until it is forgotten
  bool RunsItem = false;
  std::function<bool()> Done;
  std::exception_ptr Error;
  HandledExceptions Handled;  // while the worker does not run
  Origin From = Origin::User;
  uint64_t Born = 0;
  bool Ended = false;
  uint32_t Places = 0;  // one bit for each place the task stands on
  // The things the task stands inside; the list keeps its room from one task to the next,
  // so that a tick that stands inside its window allocates nothing.
  std::vector<const void*> Inside;
};

namespace {

uint32_t PlaceBit(int Place) {
  return Place >= 0 && Place < CooperativeTasks::kPlaces ? uint32_t{1} << Place : 0;
}

}  // namespace

CooperativeTasks::CooperativeTasks() = default;

CooperativeTasks::~CooperativeTasks() { EndWaiting(); }

// Destroying a waiting worker's stack unwinds it from its wait: the destructors of what its
// task holds run, and nothing after the wait does. The stack goes back cleared (TaskStack).
void CooperativeTasks::EndWaiting() {
  while (!Waiting_.empty()) {
    Worker* waiting = Waiting_.back();
    Waiting_.pop_back();
    Running_.push_back(waiting);
    const HandledExceptions outer = SwapHandledExceptions(waiting->Handled);
    { const context::fiber unwound = std::move(waiting->Fiber); }
    SwapHandledExceptions(outer);
    Running_.pop_back();
    std::erase_if(Workers_, [waiting](const std::unique_ptr<Worker>& worker) { return worker.get() == waiting; });
  }
}

void CooperativeTasks::Work(Worker& Which) {
  for (;;) {
    try {
      if (Which.RunsItem)
        Which.Item->Run();
      else
        Which.Job();
    } catch (const context::detail::forced_unwind&) {
      throw;
    } catch (...) {
      Which.Error = std::current_exception();
    }
    if (Which.RunsItem && Which.Item) std::exchange(Which.Item, nullptr)->Ended();
    Which.RunsItem = false;
    Which.Job = nullptr;
    Which.Ended = true;
    Which.Places = 0;
    Which.Caller = std::move(Which.Caller).resume();
  }
}

CooperativeTasks::Worker& CooperativeTasks::IdleWorker() {
  if (!Idle_.empty()) {
    Worker* idle = Idle_.back();
    Idle_.pop_back();
    return *idle;
  }
  auto worker = std::make_unique<Worker>();
  Worker* which = worker.get();
  which->Fiber = context::fiber(std::allocator_arg, TaskStack(),
                                [which](context::fiber&& caller) {
                                  which->Caller = std::move(caller);
                                  Work(*which);
                                  return std::move(which->Caller);
                                });
  Workers_.push_back(std::move(worker));
  return *which;
}

void CooperativeTasks::Start(std::function<void()> Work, Origin From, int StandsOn, const void* Inside) {
  Worker& worker = IdleWorker();
  worker.Job = std::move(Work);
  StartWorker(worker, From, StandsOn, Inside);
}

void CooperativeTasks::Start(TaskJob& Job, Origin From, int StandsOn, const void* Inside) {
  Worker& worker = IdleWorker();
  worker.Item = &Job;
  worker.RunsItem = true;
  StartWorker(worker, From, StandsOn, Inside);
}

void CooperativeTasks::StartWorker(Worker& Which, Origin From, int StandsOn, const void* Inside) {
  Which.From = From;
  Which.Born = NextBirth_++;
  Which.Places = PlaceBit(StandsOn);
  if (Inside) Which.Inside.push_back(Inside);
  Run(Which, false);
}

void CooperativeTasks::StandOn(int Place) {
  if (!Running_.empty()) Running_.back()->Places |= PlaceBit(Place);
}

// The tasks that resumed the one running now are still on their way, as are those waiting.
bool CooperativeTasks::OthersStandOn(int Place) const {
  const uint32_t bit = PlaceBit(Place);
  const auto standsOn = [bit](const Worker* task) { return (task->Places & bit) != 0; };
  return std::any_of(Waiting_.begin(), Waiting_.end(), standsOn) ||
         (!Running_.empty() && std::any_of(Running_.begin(), std::prev(Running_.end()), standsOn));
}

void CooperativeTasks::StandInside(const void* Thing) {
  if (Running_.empty() || !Thing) return;
  std::vector<const void*>& inside = Running_.back()->Inside;
  if (std::find(inside.begin(), inside.end(), Thing) == inside.end()) inside.push_back(Thing);
}

bool CooperativeTasks::AnyStandInside(const void* Thing) const {
  const auto standsInside = [Thing](const Worker* task) {
    return std::find(task->Inside.begin(), task->Inside.end(), Thing) != task->Inside.end();
  };
  return std::any_of(Waiting_.begin(), Waiting_.end(), standsInside) ||
         std::any_of(Running_.begin(), Running_.end(), standsInside);
}

void CooperativeTasks::Forget(const TaskJob& Job) {
  for (const std::unique_ptr<Worker>& worker : Workers_)
    if (worker->Item == &Job) worker->Item = nullptr;
}

CooperativeTasks::Origin CooperativeTasks::CurrentOrigin() const {
  return Running_.empty() ? Origin::User : Running_.back()->From;
}

// Control comes back here when the worker waits or its task has ended. What a task stood
// inside may go once it has ended, and what a resumed task stood on once it has returned:
// AfterEachReturn follows as soon as no task runs (a dialog's own loop inside a task resumes
// tasks too), so that no task still on its way loses what it stands on.
void CooperativeTasks::Run(Worker& Which, bool Resumed) {
  Running_.push_back(&Which);
  const HandledExceptions outer = SwapHandledExceptions(Which.Handled);
  Which.Fiber = std::move(Which.Fiber).resume();
  Which.Handled = SwapHandledExceptions(outer);
  Running_.pop_back();
  ReturnPending_ = ReturnPending_ || Resumed;
  if (Which.Ended) {
    Which.Ended = false;
    ReturnPending_ = ReturnPending_ || !Which.Inside.empty();
    Which.Inside.clear();
    Idle_.push_back(&Which);
  }
  if (Running_.empty() && ReturnPending_) {
    ReturnPending_ = false;
    if (AfterEachReturn) AfterEachReturn();
  }
  if (Which.Error) std::rethrow_exception(std::exchange(Which.Error, nullptr));
}

void CooperativeTasks::Suspend(std::function<bool()> Done) {
  if (Running_.empty() || Done()) return;
  Worker& self = *Running_.back();
  self.Done = std::move(Done);
  Waiting_.push_back(&self);
  self.Caller = std::move(self.Caller).resume();
  self.Done = nullptr;
}

bool CooperativeTasks::ResumeReady() {
  bool resumed = false;
  for (;;) {
    const auto ready = std::find_if(Waiting_.rbegin(), Waiting_.rend(),
                                    [this](Worker* waiting) { return MayResume(*waiting) && waiting->Done(); });
    if (ready == Waiting_.rend()) return resumed;
    Worker& worker = **ready;
    Waiting_.erase(std::next(ready).base());
    resumed = true;
    Run(worker, true);
  }
}

bool CooperativeTasks::MayResume(const Worker& Which) const {
  return std::all_of(Holds_.begin(), Holds_.end(), [&Which](const Hold& hold) {
    return hold.Holder == &Which || Which.Born >= hold.FirstBornInside;
  });
}

// A hold outside any task holds every task waiting now.
CooperativeTasks::HoldOthers::HoldOthers(CooperativeTasks& Tasks) : Tasks_(Tasks) {
  Tasks_.Holds_.push_back({Tasks_.Running_.empty() ? nullptr : Tasks_.Running_.back(), Tasks_.NextBirth_});
}

CooperativeTasks::HoldOthers::~HoldOthers() {
  const Worker* holder = Tasks_.Running_.empty() ? nullptr : Tasks_.Running_.back();
  const auto mine = std::find_if(Tasks_.Holds_.rbegin(), Tasks_.Holds_.rend(),
                                 [holder](const Hold& hold) { return hold.Holder == holder; });
  if (mine != Tasks_.Holds_.rend()) Tasks_.Holds_.erase(std::next(mine).base());
}

}  // namespace pentavore

#if defined(BOOST_USE_UCONTEXT)
// The sanitizer build switches stacks through ucontext, which the sanitizers are told of;
// the library's packaged build has no record of the running context for that, so it is
// kept here, one per thread. The thread's own record is never destroyed: a platform that
// outlives the thread's other objects (a static one) still switches to it as it goes.
namespace boost::context::detail {
fiber_activation_record*& fiber_activation_record::current() noexcept {
  thread_local fiber_activation_record* running = new fiber_activation_record();
  return running;
}
}  // namespace boost::context::detail
#endif
