// The demo guide's note window: notes beside their controls, shown until the user
// continues or cancels, a history to show again, delayed notes, and the guide's hands.

#include "shell/message_form.h"

#include <gtest/gtest.h>

#include "shell/sim_error.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

// A window at (3000, 4000) with a frame at (600, 900) holding a box at (120, 240), and
// inside the frame another frame at (240, 1200) holding a button at (60, 300).
class GuidedForm : public Form {
 public:
  GuidedForm() : Form("GuidedForm") {
    SetCaption("Guided");
    Left = 3000;
    Top = 4000;
    FrameHeight = 300;
    Add(Box).Move(600, 900, 4000, 2000);
    Add(Name, &Box).Move(120, 240, 1500, 315);
    Add(Go, &Box).Move(120, 720, 1500, 375);
    Add(Inner, &Box).Move(240, 1200, 2000, 700);
    Add(Deep, &Inner).Move(60, 300, 1200, 375);
    Add(Enabler);
    Show();
  }
  Frame Box{"Box", "BOX"};
  TextBox Name{"Name"};
  Button Go{"Go", "GO"};
  Frame Inner{"Inner", "INNER"};
  Button Deep{"Deep", "DEEP"};
  CheckBox Enabler{"Enabler", "Show notes"};
};

class Notes : public SimulatorFixture {
 protected:
  Notes() : Note(*Sim.MessageFrm) { Note.SetActiveForm(Window); }

  // The next note the user answers with Continue (or Cancel), remembering what it said.
  void Answer(bool cancel = false) {
    Platform.ModalActions.push_back([this, cancel](Form&) {
      Shown.push_back(Note.MessageText.Text());
      cancel ? Note.CancelCommandClick() : Note.ContinueCommandClick();
    });
  }
  bool Cancelled(const std::string& text) {
    try {
      Note.DoAMessage(Window.Name, text);
      return false;
    } catch (const SimError& error) {
      EXPECT_EQ(error.Number, 9000);
      return true;
    }
  }

  GuidedForm Window;
  MessageForm& Note;
  std::vector<std::string> Shown;
};

TEST_F(Notes, ANoteStandsOnTopOfItsControlUntilTheUserContinues) {
  Answer();
  EXPECT_FALSE(Cancelled("Enter the name"));
  EXPECT_EQ(Shown, std::vector<std::string>{"Enter the name"});
  EXPECT_EQ(Platform.ModalShows, std::vector<std::string>{"Please note..."});
  EXPECT_EQ(Note.Left, 3000 + 600 + 120);
  EXPECT_EQ(Note.Top, 4000 + 900 + 240 - Note.Height() + 300);
  EXPECT_FALSE(Note.Visible());
  EXPECT_EQ(Platform.Focused.back(), "GuidedForm.Name");
  ASSERT_EQ(Note.HistoryCount(), 1);
  EXPECT_EQ(Note.NoteHistory()[0].OffsetX, 600);
  EXPECT_EQ(Note.HistoryPosition(), 1);
}

TEST_F(Notes, NearTheScreensRightEdgeTheNoteOpensToTheLeft) {
  Platform.Screen = 3000 + 600 + 120 + Note.Width() - 1;
  Answer();
  Cancelled("Enter the name");
  EXPECT_EQ(Note.Left, 3000 + 600 + 120 - Note.Width());
}

TEST_F(Notes, ANoteThatWouldLeaveTheScreenAtTheTopLiesUnderItsControl) {
  Window.MoveTo(0, 0);
  Answer();
  Cancelled("Enter the name");
  EXPECT_EQ(Note.Top, 300 + 900 + 240 + 315);
  EXPECT_EQ(Note.Left, 600 + 120);
}

// However deep its containers, and whichever window was made active last, the note stands
// on the control in the control's own window.
TEST_F(Notes, ANoteStandsOnAControlHeldSeveralContainersDeep) {
  GuidedForm other;
  other.MoveTo(9000, 9000);
  Note.SetActiveForm(other);
  Answer();
  Note.DoAMessage(Window.Deep, "Press DEEP");
  EXPECT_EQ(Note.Left, 3000 + 600 + 240 + 60);
  EXPECT_EQ(Note.Top, 4000 + 300 + 900 + 1200 + 300 - Note.Height());
}

// The desktop places a window once it is on the screen, perhaps after its first note was
// placed, and a person may move it: the note on show goes with it. The note's own frame,
// too, is known only once the note is on the screen: its bottom edge stays on the control.
TEST_F(Notes, ANoteFollowsItsWindowWhereverTheDesktopPutsIt) {
  std::vector<std::pair<int, int>> places;
  Platform.ModalActions.push_back([this, &places](Form&) {
    places.emplace_back(Note.Left, Note.Top);
    Window.NotePlacement(6000, 2500, 120, 360);
    places.emplace_back(Note.Left, Note.Top);
    Note.NotePlacement(Note.Left, Note.Top, 90, 330);
    places.emplace_back(Note.Left, Note.Top);
    Note.ContinueCommandClick();
  });
  const int noteHeight = Note.ScaleHeight;
  Note.DoAMessage(Window.Name, "Enter the name");
  Window.NotePlacement(100, 200, 120, 360);
  EXPECT_EQ(places, (std::vector<std::pair<int, int>>{{3000 + 600 + 120, 4000 + 300 + 900 + 240 - noteHeight},
                                                      {6000 + 600 + 120, 2500 + 360 + 900 + 240 - noteHeight},
                                                      {6000 + 600 + 120, 2500 + 360 + 900 + 240 - noteHeight - 330}}));
  EXPECT_EQ(Note.Left, 6000 + 600 + 120);
}

TEST_F(Notes, CancellingRaisesTheCancelErrorUntilTheNextNoteIsShown) {
  Answer(true);
  EXPECT_TRUE(Cancelled("First"));
  // An empty note shows nothing and records nothing, but the cancel still stands.
  EXPECT_TRUE(Cancelled(""));
  EXPECT_EQ(Note.HistoryCount(), 1);
  Answer();
  EXPECT_FALSE(Cancelled("Second"));
}

TEST_F(Notes, WithTheEnablerUntickedNoNoteIsShownAndTheGuideGoesOn) {
  Note.SetActiveForm(Window, &Window.Enabler);
  EXPECT_FALSE(Cancelled("Enter the name"));
  Note.EnterTextInTextBox(Window.Name, "TestProg");
  EXPECT_EQ(Window.Name.Text(), "TestProg");
  EXPECT_TRUE(Platform.ModalShows.empty());
  EXPECT_EQ(Note.HistoryCount(), 0);
  Window.Enabler.SetValue(1);
  Answer();
  Cancelled("Now it shows");
  EXPECT_EQ(Note.HistoryCount(), 1);
}

TEST_F(Notes, RepeatingGoesBackThroughTheNotesShown) {
  for (const char* text : {"One", "Two", "Three"}) {
    Answer();
    Cancelled(text);
  }
  Answer();
  Note.RepeatAMessage(true);
  Answer();
  Note.RepeatAMessage(true);
  Answer();
  Note.RepeatAMessage(false);
  EXPECT_EQ(Shown, (std::vector<std::string>{"One", "Two", "Three", "Three", "Two", "Three"}));
}

TEST_F(Notes, NothingIsRepeatedBeforeTheFirstNoteOrOnceItsWindowHasGone) {
  Note.RepeatAMessage(true);
  Note.RepeatAMessage(false);
  auto other = std::make_unique<GuidedForm>();
  Note.SetActiveForm(*other);
  Answer();
  Note.DoAMessage(other->Name, "On a window that goes");
  other.reset();
  Note.RepeatAMessage(true);
  EXPECT_EQ(Platform.ModalShows.size(), 1u);
  EXPECT_EQ(Note.NoteHistory()[0].Window, nullptr);
}

TEST_F(Notes, ASecondNoteWhileOneIsShownIsNeitherShownNorRecorded) {
  Platform.ModalActions.push_back([this](Form&) {
    Note.DoAMessage(Window.Go, "Second");
    Note.ContinueCommandClick();
  });
  Note.DoAMessage(Window.Name, "First");
  EXPECT_EQ(Note.HistoryCount(), 1);
  EXPECT_EQ(Platform.ModalShows.size(), 1u);
}

TEST_F(Notes, WithFocusFalseTheControlDoesNotTakeTheFocus) {
  Answer();
  Note.DoAMessage(Window.Name, "Look", false);
  EXPECT_TRUE(Platform.Focused.empty());
}

TEST_F(Notes, ADelayedNoteShowsAfterHalfASecondForFiveSecondsThenRestsASecond) {
  Note.DoToolTip(Window.Go, "Press GO", 100, 200);
  Platform.Advance(499);
  EXPECT_FALSE(Note.Visible());
  Platform.Advance(1);
  EXPECT_TRUE(Note.Visible());
  EXPECT_EQ(Note.MessageText.Text(), "Press GO");
  EXPECT_EQ(Note.Left, 100);
  Platform.Advance(5000);
  EXPECT_FALSE(Note.Visible());
  Note.DoToolTip(Window.Go, "Too soon", 100, 200);
  Platform.Advance(1000);
  Note.DoToolTip(Window.Go, "Again", 100, 200);
  Platform.Advance(500);
  EXPECT_TRUE(Note.Visible());
  EXPECT_EQ(Note.MessageText.Text(), "Again");
  EXPECT_TRUE(Note.NoteHistory().empty());
}

TEST_F(Notes, TheGuidesHandsPauseWithTheHourglass) {
  const int32_t start = Platform.TickCount();
  Note.EnterTextInTextBox(Window.Name, "100");
  EXPECT_GE(Platform.TickCount() - start, 500);
  EXPECT_EQ(Platform.GetMousePointer(), MousePointer::Default);
  int clicks = 0;
  Window.Go.Click = [&clicks] { ++clicks; };
  Note.ClickAButton(Window.Go);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace pentavore
