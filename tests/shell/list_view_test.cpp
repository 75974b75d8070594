// The list model: which row is selected and ticked as rows come and go.

#include <gtest/gtest.h>

#include "shell/controls.h"

namespace pentavore {
namespace {

TEST(ListViewTicks, TheSelectedRowsTickFollowsRowsThatComeAndGo) {
  ListView list("List", {{"A", "A", 1000}});
  for (const char* text : {"0", "1", "2"}) list.AddItem(text);
  list.SetSelectedIndex(1);
  EXPECT_FALSE(list.SelectedChecked());
  list.SetChecked(1, true);
  list.SetChecked(1, true);  // ticking twice is one tick
  EXPECT_TRUE(list.SelectedChecked());

  ListItem ticked;
  ticked.SubItems = {"new"};
  ticked.Checked = true;
  list.InsertListItem(0, ticked);  // the selection moves down with its row
  EXPECT_EQ(list.SelectedIndex(), 2);
  EXPECT_TRUE(list.SelectedChecked());
  list.SetChecked(2, false);
  EXPECT_FALSE(list.SelectedChecked());
  list.SetSelectedIndex(0);
  EXPECT_TRUE(list.SelectedChecked());

  list.RemoveItem(0);
  list.SetSelectedIndex(0);
  EXPECT_FALSE(list.SelectedChecked());
  list.SetChecked(2, true);
  list.Clear();
  list.AddItem("again");
  list.SetSelectedIndex(0);
  EXPECT_FALSE(list.SelectedChecked());
}

}  // namespace
}  // namespace pentavore
