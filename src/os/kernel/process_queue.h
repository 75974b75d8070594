#pragma once
// One of an OS's three process queues (RUNNING, READY, WAITING): an ordered list of typed
// entries, shown row for row in its list view. Nothing else records where a process is.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/controls.h"

namespace pentavore {

enum class QueueKind : int16_t { Running = 0, Ready = 1, Waiting = 2 };

// The columns of an entry, the pid (the entry's text) first.
enum QueueColumn : int {
  kPidColumn = 0,
  kNameColumn,
  kStateColumn,
  kMemoryColumn,
  kPriorityColumn,
  kBurstColumn,
  kSwapColumn,
  kProcessNameColumn,
  kCPUColumn,
  kParentColumn,
  kBurstKeyColumn,
  kQueueColumnCount
};

struct QueueEntry {
  int16_t Pid = -1;
  std::array<std::string, kQueueColumnCount> Cells;
  std::string Tag;       // WAITING: seconds left of a timed wait
  bool Checked = false;  // the process stops the OS on its next change of state
  std::string IconKey = "NOTHING";
  std::string ToolTipText;
  const std::string& operator[](QueueColumn Column) const { return Cells[Column]; }
  std::string& operator[](QueueColumn Column) { return Cells[Column]; }
};

// The icons of the queue rows and what they say.
namespace QueueIcons {
inline const std::string kNothing = "NOTHING";
inline const std::string kRedCircle = "RED_CIRCLE";
inline const std::string kResource = "BLUE_R_LETTER";
inline const std::string kDeadlocked = "RED_D_LETTER";
inline const std::string kInput = "GREEN_I_LETTER";
inline const std::string kWaiting = "BLUE_W_LETTER";
}  // namespace QueueIcons

class ProcessQueue {
 public:
  ProcessQueue(QueueKind Kind, ListView& View);
  // The headers of the queue's view: keys and texts by queue.
  static std::vector<ColumnHeader> Columns(QueueKind Kind);

  QueueKind Kind() const { return Kind_; }
  int Count() const { return static_cast<int>(Entries_.size()); }
  bool Empty() const { return Entries_.empty(); }
  const QueueEntry& Entry(int Row) const { return Entries_.at(static_cast<size_t>(Row)); }
  const std::vector<QueueEntry>& Entries() const { return Entries_; }
  // The row of the pid's entry, -1 when it has none.
  int Find(int16_t Pid) const;

  // Appends the entry, or puts it in its place by the key column while the queue is sorted.
  int Append(QueueEntry Entry);
  void Remove(int Row);
  void Clear();

  void SetCell(int Row, QueueColumn Column, std::string Text);
  void SetChecked(int Row, bool Checked);
  void SetIcon(int Row, std::string IconKey, std::string ToolTipText);
  void SetTag(int Row, std::string Tag);

  // How often an entry came, went or moved: a dispatch that found nothing to bring in tries
  // again only after a change of some queue.
  uint64_t Changes() const { return Changes_; }

  // The entry the user or an operation selected, -1 none.
  int Selected() const { return View_.SelectedIndex(); }
  void Select(int Row) { View_.SetSelectedIndex(Row); }

  // Sorting by a key column (ascending, by text); switching it on, or changing the key
  // while it is on, reorders the entries at once.
  bool Sorted() const { return Sorted_; }
  QueueColumn SortKey() const { return SortKey_; }
  void SetSorting(bool Sorted, QueueColumn Key);
  void SetSorting(bool Sorted) { SetSorting(Sorted, SortKey_); }

 private:
  void ShowAll();
  QueueKind Kind_;
  ListView& View_;
  std::vector<QueueEntry> Entries_;
  uint64_t Changes_ = 0;
  bool Sorted_ = false;
  QueueColumn SortKey_ = kBurstKeyColumn;
};

}  // namespace pentavore
