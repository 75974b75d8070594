#pragma once
// Cooperative tasks on the user-interface thread. Whatever a timer or a person starts (a
// tick, a click, a drag) runs as a task with a stack of its own, so that a wait inside it
// hands control back to the event loop instead of running a loop of its own: waits then end
// in whatever order their conditions come true, and one OS waiting never holds another.
// Only one task runs at a time; a task gives control away only when it waits.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pentavore {

// Work a task runs that the task does not own (a timer's tick): starting it allocates
// nothing. Ended follows Run, whichever way Run left, unless the job was forgotten meanwhile.
class TaskJob {
 public:
  virtual void Run() = 0;
  virtual void Ended() = 0;

 protected:
  ~TaskJob() = default;
};

class CooperativeTasks {
 public:
  // What started a task: a timer's tick runs with the event loop let in less often.
  enum class Origin : int { User = 0, Timer = 1 };

  CooperativeTasks();
  ~CooperativeTasks();
  CooperativeTasks(const CooperativeTasks&) = delete;
  CooperativeTasks& operator=(const CooperativeTasks&) = delete;

  // Runs Work as a task of its own until it ends or waits. An exception that leaves Work is
  // thrown again here, or where the task is resumed. A task may stand on a place and inside
  // a thing from its start (see StandOn and StandInside).
  void Start(std::function<void()> Work, Origin From = Origin::User, int StandsOn = kNowhere,
             const void* Inside = nullptr);
  void Start(TaskJob& Job, Origin From, int StandsOn = kNowhere, const void* Inside = nullptr);
  // The job is going away while its task still waits: its Ended is not called.
  void Forget(const TaskJob& Job);

  // Whether the code running now is a task, and what started it.
  bool InsideTask() const { return !Running_.empty(); }
  Origin CurrentOrigin() const;

  // Inside a task: hands control back to whoever started or resumed it, until ResumeReady
  // finds Done true.
  void Suspend(std::function<bool()> Done);

  // Resumes every waiting task whose condition holds, the latest suspended first, until
  // none does; whether any was resumed. The event loop calls it before it sleeps.
  bool ResumeReady();

  // Called, outside any task, once a resumed task has ended or waited again, and once a task
  // that stood inside a thing has ended (or the task that started it has returned).
  std::function<void()> AfterEachReturn;

  // How many tasks wait now.
  size_t WaitingCount() const { return Waiting_.size(); }

  // ---- Places a task stands on ----
  // A place is a small number (a CPU's). A task stands on each place it has touched, from
  // then until it ends, so that what it stands on does not go while it waits; whoever would
  // take a place away waits until no other task stands on it.
  static constexpr int kNowhere = -1;
  static constexpr int kPlaces = 32;
  // The task running now stands on Place from now on; nothing outside a task.
  void StandOn(int Place);
  // Whether a task other than the one running now stands on Place.
  bool OthersStandOn(int Place) const;

  // ---- Things a task stands inside ----
  // A thing is an object that a wait may stand inside (a process's data memory, a window),
  // known by its address. A task stands inside each thing it has entered, from then until it
  // ends; whoever lets such a thing go leaves it to be freed once no task stands inside it.
  // The running task stands inside Thing from now on; nothing outside a task.
  void StandInside(const void* Thing);
  // Whether any task stands inside Thing: a waiting one, the one running now or one that
  // started or resumed it.
  bool AnyStandInside(const void* Thing) const;

  // While it lasts, the tasks that were already waiting when it began stay suspended, as
  // they would behind a wait that ran the event loop itself: for a task that takes things
  // over for a while (other OSs' timers held, CPUs given another program) and must give
  // them back before those tasks go on. Tasks begun meanwhile run and resume as ever.
  class HoldOthers {
   public:
    explicit HoldOthers(CooperativeTasks& Tasks);
    ~HoldOthers();
    HoldOthers(const HoldOthers&) = delete;
    HoldOthers& operator=(const HoldOthers&) = delete;

   private:
    CooperativeTasks& Tasks_;
  };

  // Ends every waiting task without resuming it: each is unwound from its wait. For the
  // owner of what the tasks refer to, before it goes.
  void EndWaiting();

 private:
  struct Worker;
  // A hold: who holds it, and the first task born after it began.
  struct Hold {
    const Worker* Holder;
    uint64_t FirstBornInside;
  };
  bool MayResume(const Worker& Which) const;
  Worker& IdleWorker();
  void StartWorker(Worker& Which, Origin From, int StandsOn, const void* Inside);
  void Run(Worker& Which, bool Resumed);
  static void Work(Worker& Which);

  std::vector<std::unique_ptr<Worker>> Workers_;
  std::vector<Worker*> Idle_;
  std::vector<Worker*> Waiting_;  // in the order they began to wait
  std::vector<Worker*> Running_;  // the task running now last, those that resumed it before
  std::vector<Hold> Holds_;
  uint64_t NextBirth_ = 0;
  // A task was resumed, or one that stood inside a thing has ended, and no AfterEachReturn
  // has followed yet.
  bool ReturnPending_ = false;
};

}  // namespace pentavore
