/*
 * Clicks the buttons of the on-screen keyboard and checks what reaches the console form it belongs
 * to. A click can act in two ways: its character code waits for GetInputData, and the key is shown
 * in the console's InputTextBox. The tests look at both, because one can change without the other.
 */
#include "cpu/keyboard_form.h"

#include <gtest/gtest.h>

#include "cpu/io_device_form.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

class Keyboard : public SimulatorFixture {
 protected:
  Keyboard() : Device(*Sim.IODeviceFrm), Keys(*Device.KeyboardFrm) {}

  // The codes the console received, in order.
  std::vector<int> Received() {
    // Each read takes one waiting code, so this also empties the console.
    std::vector<int> codes;
    while (Device.InputDataValid) codes.push_back(Device.GetInputData(0, -1, false));
    return codes;
  }
  void Press(char caption) {
    for (Button& key : Keys.KeyCommand)
      if (key.Caption() == std::string(1, caption)) return key.RaiseClick();
    FAIL() << "no key " << caption;
  }

  // Keys is bound through Device, so Device has to be declared first.
  IODeviceForm& Device;
  KeyboardForm& Keys;
};

TEST_F(Keyboard, KeysSendTheirCharacterCodes) {
  for (char key : std::string("1Q0-+*/M")) Press(key);
  EXPECT_EQ(Received(), (std::vector<int>{'1', 'Q', '0', '-', '+', '*', '/', 'M'}));
  EXPECT_EQ(Device.InputTextBox.Text(), "M");
}

TEST_F(Keyboard, LowerCaseSendsSmallLettersAndLeavesDigitsAndSigns) {
  Keys.LowerCaseCheck.SetValue(1);
  for (char key : std::string("Q5+")) Press(key);
  EXPECT_EQ(Received(), (std::vector<int>{'q', '5', '+'}));
  Press('Q');
  EXPECT_EQ(Device.InputTextBox.Text(), "q");
}

TEST_F(Keyboard, TickingLowerCaseChangesTheShownKeyButSendsNothing) {
  Press('Q');
  // Drops the code of the Q, so that InputDataValid below tells only of what the tick sent.
  Received();
  Keys.LowerCaseCheck.SetValue(1);
  EXPECT_EQ(Device.InputTextBox.Text(), "q");
  EXPECT_FALSE(Device.InputDataValid);
  Keys.LowerCaseCheck.SetValue(0);
  EXPECT_EQ(Device.InputTextBox.Text(), "Q");
}

TEST_F(Keyboard, EnterSendsThirteenAndSpaceShowsABlank) {
  Press('A');
  Keys.EnterCommand.RaiseClick();
  // Enter's 13 arrives without changing the shown key.
  EXPECT_EQ(Device.InputTextBox.Text(), "A");
  Keys.SpaceCommand.RaiseClick();
  EXPECT_EQ(Device.InputTextBox.Text(), " ");
  EXPECT_EQ(Received(), (std::vector<int>{'A', 13, 32}));
}

TEST_F(Keyboard, ClosingItOnlyHidesItAndTheConsoleShowsItAgainUnderItself) {
  Device.MoveTo(600, 900);
  Device.KbdCommandClick();
  // Moved away so that the position checked below has to come from the click that shows it again.
  Keys.MoveTo(5000, 5000);
  Keys.QueryClose();
  EXPECT_FALSE(Keys.Visible());
  Device.KbdCommandClick();
  EXPECT_TRUE(Keys.Visible());
  EXPECT_EQ(Keys.Left, 600);
  // The bottom edges of the two windows line up.
  EXPECT_EQ(Keys.Top, 900 + Device.Height() - Keys.Height());
}

}  // namespace
}  // namespace pentavore
