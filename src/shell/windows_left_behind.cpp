#include "shell/windows_left_behind.h"

#include <algorithm>

#include "shell/cooperative_tasks.h"
#include "shell/form.h"

namespace pentavore {

WindowsLeftBehind::WindowsLeftBehind(CooperativeTasks& Tasks) : Tasks_(Tasks) {}

WindowsLeftBehind::~WindowsLeftBehind() = default;

void WindowsLeftBehind::Free(std::unique_ptr<Form> Window) {
  if (!Window) return;
  if (!Tasks_.AnyStandInside(Window.get())) {
    Window.reset();
    return;
  }
  Window->Close();
  Windows_.push_back(std::move(Window));
}

// The windows that go are taken out of the list before they are destroyed, so that nothing
// their going sets off finds the list half-emptied.
void WindowsLeftBehind::FreeThoseLeftAlone() {
  if (Windows_.empty()) return;
  std::vector<std::unique_ptr<Form>> going;
  for (auto& window : Windows_)
    if (!Tasks_.AnyStandInside(window.get())) going.push_back(std::move(window));
  std::erase(Windows_, nullptr);
}

}  // namespace pentavore
