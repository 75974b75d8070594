// Combo boxes (drop-down lists) and list boxes.

#include <QComboBox>
#include <QListWidget>
#include <algorithm>

#include "shell/view/captioned_field.h"
#include "shell/view/control_binding.h"
#include "shell/view/qt_conversions.h"

namespace pentavore {
namespace {

// Refills a combo box or list widget when the core's entries differ from those shown.
template <typename ListWidget>
void ShowEntries(ListWidget& widget, std::vector<std::string>& shown, const std::vector<std::string>& entries) {
  // Shown is the copy of what the widget holds, and both start empty. Leaving early when nothing
  // differs keeps the widget's rows, scroll position and selection, which clear() would drop.
  if (shown == entries) return;
  shown = entries;
  QStringList list;
  list.reserve(static_cast<int>(entries.size()));
  for (const auto& entry : entries) list.append(ToQt(entry));
  widget.clear();
  widget.addItems(list);
}

class ComboBoxBinding : public CaptionedBinding {
 public:
  ComboBoxBinding(ComboBox& combo, QWidget& parent, BindingHost& host)
      : CaptionedBinding(combo, new QComboBox, Qt::Horizontal, parent, host), Combo_(combo) {
    // Qt emits activated only for a choice made by the user, so the setCurrentIndex call in
    // ShowContent does not come back here as a new choice.
    connect(Box(), &QComboBox::activated, this,
            [this](int index) { Act([this, index] { Combo_.SetListIndex(index); }); });
  }

 private:
  QComboBox* Box() const { return static_cast<QComboBox*>(Captioned().Field()); }
  void ShowContent(Changes) override {
    // A narrow list keeps room for its arrow and a few letters of its entries, so that a
    // caption beside it has the rest.
    size_t longest = 1;
    // Starting from 1 and capped at kLettersShown: no entries give 1, "7" and "16" give 2, and
    // "Priority" gives 3.
    for (const auto& entry : Combo_.List()) longest = std::max(longest, entry.size());
    Captioned().ListLetters = static_cast<int>(std::min<size_t>(longest, kLettersShown));
    Captioned().ShowCaption(Combo_.Caption);
    ShowEntries(*Box(), Shown_, Combo_.List());
    // Set after the refill, because filling an empty combo box makes Qt select its first entry; an
    // index of -1 leaves none selected.
    Box()->setCurrentIndex(Combo_.ListIndex());
  }
  static constexpr int kLettersShown = 3;
  ComboBox& Combo_;
  std::vector<std::string> Shown_;
};

class ListBoxBinding : public ControlBinding {
 public:
  ListBoxBinding(ListBox& list, QWidget& parent, BindingHost& host)
      : ControlBinding(list, new QListWidget(&parent), host), List_(list) {
    connect(Rows(), &QListWidget::currentRowChanged, this, [this](int row) {
      // This signal also fires when code moves the row. A cleared list reports -1, and
      // setCurrentRow(4) from ShowContent reports 4, which already equals ListIndex; neither is
      // sent to the core.
      if (row >= 0 && row != List_.ListIndex()) Act([this, row] { List_.SetListIndex(row); });
    });
    connect(Rows(), &QListWidget::itemDoubleClicked, this, [this] {
      Act([this] {
        if (List_.DblClick) List_.DblClick();
      });
    });
  }

 private:
  QListWidget* Rows() const { return static_cast<QListWidget*>(Widget()); }
  void ShowContent(Changes) override {
    ShowEntries(*Rows(), Shown_, List_.List());
    Rows()->setCurrentRow(List_.ListIndex());
  }
  ListBox& List_;
  // Must stay in step with the widget's rows, so change those only through ShowEntries.
  std::vector<std::string> Shown_;
};

}  // namespace

std::unique_ptr<ControlBinding> BindList(Control& control, QWidget& parent, BindingHost& host) {
  if (control.Kind() == ControlKind::ListBox)
    return std::make_unique<ListBoxBinding>(static_cast<ListBox&>(control), parent, host);
  // Every kind but ListBox is cast to ComboBox unchecked, so callers must pass one of these two.
  return std::make_unique<ComboBoxBinding>(static_cast<ComboBox&>(control), parent, host);
}

}  // namespace pentavore
