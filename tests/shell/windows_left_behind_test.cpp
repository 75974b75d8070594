// A window let go while a task stands inside it (a person's action on it that waits, or
// that lets it go itself) stays, closed, until that task has returned; one that no task
// stands inside goes at once.

#include "shell/windows_left_behind.h"

#include <gtest/gtest.h>

#include <memory>

#include "shell/cooperative_tasks.h"
#include "shell/form.h"

namespace pentavore {
namespace {

class WindowsLetGo : public ::testing::Test {
 protected:
  WindowsLetGo() {
    Tasks.AfterEachReturn = [this] { LeftBehind.FreeThoseLeftAlone(); };
    Window = Owned.get();
    Window->Subscribe([this](Form::Event What) { Destroyed = Destroyed || What == Form::Event::Destroyed; });
  }

  CooperativeTasks Tasks;
  WindowsLeftBehind LeftBehind{Tasks};
  std::unique_ptr<Form> Owned = std::make_unique<Form>("Window");
  Form* Window = nullptr;
  bool Destroyed = false;
};

TEST_F(WindowsLetGo, AWindowNoTaskStandsInsideGoesAtOnce) {
  Window->Perform(&Tasks, [] {});  // an action that has returned
  LeftBehind.Free(std::move(Owned));
  EXPECT_TRUE(Destroyed);
  EXPECT_EQ(LeftBehind.Count(), 0);
}

TEST_F(WindowsLetGo, AWindowLetGoWhileAnActionWaitsInsideItGoesOnceTheActionHasReturned) {
  bool answered = false;
  bool returned = false;
  Window->Perform(&Tasks, [&] {
    Tasks.Suspend([&] { return answered; });
    returned = true;
  });
  LeftBehind.Free(std::move(Owned));
  EXPECT_FALSE(Destroyed);
  EXPECT_TRUE(Window->Closed());
  EXPECT_FALSE(Window->Visible());
  bool acted = false;
  Window->Perform(&Tasks, [&] { acted = true; });
  EXPECT_FALSE(acted) << "a window let go took an action";

  answered = true;
  Tasks.ResumeReady();
  EXPECT_TRUE(returned);
  EXPECT_TRUE(Destroyed);
  EXPECT_EQ(LeftBehind.Count(), 0);
}

// The action lets its own window go and returns without having waited: the window goes as
// soon as no task runs, the action's own included.
TEST_F(WindowsLetGo, AnActionThatLetsItsOwnWindowGoIsNotFreedUnder) {
  bool destroyedInside = true;
  Window->Perform(&Tasks, [&] {
    LeftBehind.Free(std::move(Owned));
    destroyedInside = Destroyed;
  });
  EXPECT_FALSE(destroyedInside);
  EXPECT_TRUE(Destroyed);
  EXPECT_EQ(LeftBehind.Count(), 0);
}

}  // namespace
}  // namespace pentavore
