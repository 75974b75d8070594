#pragma once
// Windows that their owner has let go while a task may still stand inside them: a wait in a
// process's data memory when the process ends, a person's action on a page table or a
// profile window that a kill takes away. Such a window is closed (hidden, its timers off, no
// action taken) and nothing finds it any more; it is freed once no task stands inside it,
// and at the latest with the simulator.

#include <algorithm>
#include <memory>
#include <vector>

namespace pentavore {

// Takes Window out of its owner's list, before it goes, so that nothing its going sets off
// finds it there; none when the list does not hold it.
template <class W>
std::unique_ptr<W> TakeWindowOut(std::vector<std::unique_ptr<W>>& Owned, const W& Window) {
  const auto found = std::find_if(Owned.begin(), Owned.end(), [&Window](const auto& w) { return w.get() == &Window; });
  if (found == Owned.end()) return nullptr;
  std::unique_ptr<W> going = std::move(*found);
  Owned.erase(found);
  return going;
}

class CooperativeTasks;
class Form;

class WindowsLeftBehind {
 public:
  explicit WindowsLeftBehind(CooperativeTasks& Tasks);
  ~WindowsLeftBehind();
  WindowsLeftBehind(const WindowsLeftBehind&) = delete;
  WindowsLeftBehind& operator=(const WindowsLeftBehind&) = delete;

  // Frees Window at once when no task stands inside it; otherwise closes it and keeps it
  // until none does.
  void Free(std::unique_ptr<Form> Window);
  // Frees every window kept that no task stands inside any more.
  void FreeThoseLeftAlone();
  int Count() const { return static_cast<int>(Windows_.size()); }

 private:
  CooperativeTasks& Tasks_;
  std::vector<std::unique_ptr<Form>> Windows_;
};

}  // namespace pentavore
