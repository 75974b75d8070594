/*
 * Keeps a vector of entries and a list view in step, so that a row number means the same entry in
 * both. A change goes to the entries first and then to the view, as a single row or cell where
 * that is enough. A reorder instead has ShowAll rebuild the view from the entries. Changes_ counts
 * entries coming, going and being reordered, but not edits to a cell, tick, icon or tag.
 */
#include "os/kernel/process_queue.h"

#include <algorithm>
#include <cstdlib>

namespace pentavore {
namespace {

// The row that shows an entry: its cells, tag, tick and icon.
ListItem RowOf(const QueueEntry& Entry) {
  ListItem row;
  row.SubItems.assign(Entry.Cells.begin(), Entry.Cells.end());
  row.Tag = Entry.Tag;
  row.Checked = Entry.Checked;
  row.IconKey = Entry.IconKey;
  row.ToolTipText = Entry.ToolTipText;
  return row;
}

}  // namespace

ProcessQueue::ProcessQueue(QueueKind Kind, ListView& View) : Kind_(Kind), View_(View) {
  View_.CheckBoxes = true;
  View_.SmallIcons = true;
}

std::vector<ColumnHeader> ProcessQueue::Columns(QueueKind Kind) {
  const bool running = Kind == QueueKind::Running;
  // The headers follow the order of QueueColumn, because an entry's cells are copied into its row
  // by that index.
  return {{"PID", "Pid", 600},
          {"PNAME", "Name", 1200},
          {"PSTATE", Kind == QueueKind::Ready ? "Sate" : "State", 600},
          {"PMEMORY", "Memory", 800},
          {"PPRIORITY", "Priority", 800},
          {"PBURSTTIME", "Burst", 700},
          {"SWAPPEDOUT", "Swap", 700},
          {"PROCESSNAME", "PName", 900},
          {running ? "PROCESSORNO" : "CPU", "CPU", 600},
          {"PARENTID", running ? "PPId" : "PPid", 700},
          {"HIDDENBURSTTIME", "", 0}};
}

int ProcessQueue::Find(int16_t Pid) const {
  for (size_t row = 0; row < Entries_.size(); ++row)
    if (Entries_[row].Pid == Pid) return static_cast<int>(row);
  return -1;
}

// The pid cell is filled from Pid here, whatever the caller put there, since ShowAll reads the pid
// back from the row's text. Keys compare as text and an equal key goes in behind its equals: with
// "10" and "9" queued, another "10" lands on row 1.
int ProcessQueue::Append(QueueEntry Entry) {
  Entry.Cells[kPidColumn] = std::to_string(Entry.Pid);
  auto place = Entries_.end();
  if (Sorted_)
    place = std::upper_bound(Entries_.begin(), Entries_.end(), Entry,
                             [this](const QueueEntry& a, const QueueEntry& b) { return a[SortKey_] < b[SortKey_]; });
  // Taken before the insert, which may reallocate the vector and invalidate the iterator.
  const int row = static_cast<int>(place - Entries_.begin());
  Entries_.insert(place, std::move(Entry));
  ++Changes_;
  View_.InsertListItem(row, RowOf(Entries_[static_cast<size_t>(row)]));
  return row;
}

void ProcessQueue::Remove(int Row) {
  // A row out of range is ignored here, while the setters below throw on one through at().
  if (Row < 0 || Row >= Count()) return;
  Entries_.erase(Entries_.begin() + Row);
  ++Changes_;
  View_.RemoveItem(Row);
}

void ProcessQueue::Clear() {
  Entries_.clear();
  ++Changes_;
  View_.Clear();
}

void ProcessQueue::SetCell(int Row, QueueColumn Column, std::string Text) {
  QueueEntry& entry = Entries_.at(static_cast<size_t>(Row));
  if (entry[Column] == Text) return;
  entry[Column] = std::move(Text);
  View_.SetCell(Row, Column, entry[Column]);
  if (Sorted_ && Column == SortKey_) ShowAll();
}

void ProcessQueue::SetChecked(int Row, bool Checked) {
  Entries_.at(static_cast<size_t>(Row)).Checked = Checked;
  View_.SetChecked(Row, Checked);
}

void ProcessQueue::SetIcon(int Row, std::string IconKey, std::string ToolTipText) {
  QueueEntry& entry = Entries_.at(static_cast<size_t>(Row));
  entry.IconKey = std::move(IconKey);
  entry.ToolTipText = std::move(ToolTipText);
  View_.SetItemIcon(Row, entry.IconKey, entry.ToolTipText);
}

void ProcessQueue::SetTag(int Row, std::string Tag) {
  Entries_.at(static_cast<size_t>(Row)).Tag = Tag;
  View_.SetItemTag(Row, std::move(Tag));
}

void ProcessQueue::SetSorting(bool Sorted, QueueColumn Key) {
  // Switching sorting off, or setting the same key again, leaves the order as it stands.
  const bool reorder = Sorted && (!Sorted_ || Key != SortKey_);
  Sorted_ = Sorted;
  SortKey_ = Key;
  if (!reorder) return;
  ++Changes_;
  std::stable_sort(Entries_.begin(), Entries_.end(),
                   [Key](const QueueEntry& a, const QueueEntry& b) { return a[Key] < b[Key]; });
  ShowAll();
}

void ProcessQueue::ShowAll() {
  // The selection is remembered by pid, not by row, because the entry may have moved to another
  // row.
  const int selected = View_.SelectedIndex();
  const int16_t selectedPid = selected >= 0 && selected < View_.Count()
                                  ? static_cast<int16_t>(std::atoi(View_.Item(selected).Text().c_str()))
                                  : int16_t{-1};
  View_.SetRedraw(false);
  View_.Clear();
  for (const QueueEntry& entry : Entries_) View_.AddListItem(RowOf(entry));
  if (selectedPid >= 0) View_.SetSelectedIndex(Find(selectedPid));
  View_.SetRedraw(true);
}

}  // namespace pentavore
