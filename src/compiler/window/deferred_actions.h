#pragma once
// The source editor lets the event loop run while it colours a text (so that the window
// stays live), and a person's next key, a click of a command or the backup timer's tick can
// arrive in the middle. Such work waits here until the editing step under way (a key with
// its effect, a command) has ended, and then runs in the order it arrived: it never lands
// among half-made changes.

#include <deque>
#include <functional>
#include <utility>

namespace pentavore {

class DeferredActions {
 public:
  bool Busy() const { return Depth_ > 0; }
  // Whether anything waits for the step under way.
  bool Waiting() const { return !Waiting_.empty(); }

  // An editing step begins or ends; the end of the outermost one runs what waited.
  void Enter() { ++Depth_; }
  void Leave() {
    if (Depth_ > 0 && --Depth_ == 0) RunWaiting();
  }

  // Holds work until the step under way has ended; it then runs outside any step, so that
  // a key pressed again begins a step of its own.
  void Defer(std::function<void()> Action) { Waiting_.push_back(std::move(Action)); }

  // Runs the action as an editing step of its own now, or after the step under way.
  void RunWhenIdle(std::function<void()> Action) {
    if (Busy()) {
      Defer([this, Action = std::move(Action)] {
        Step step(*this);
        Action();
      });
      return;
    }
    Step step(*this);
    Action();
  }

  // One editing step for as long as it lives.
  class Step {
   public:
    explicit Step(DeferredActions& Owner) : Owner_(Owner) { Owner_.Enter(); }
    ~Step() { Owner_.Leave(); }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

   private:
    DeferredActions& Owner_;
  };

 private:
  // What a waiting action holds back in turn is run by the end of that action's own step.
  void RunWaiting() {
    while (!Busy() && !Waiting_.empty()) {
      std::function<void()> action = std::move(Waiting_.front());
      Waiting_.pop_front();
      action();
    }
  }

  int Depth_ = 0;
  std::deque<std::function<void()>> Waiting_;
};

}  // namespace pentavore
