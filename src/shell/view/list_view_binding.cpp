// List views in report style: keyed columns, rows of cells, optional check boxes, and a
// colour and weight per row. A refresh rewrites only the rows that differ from what is
// shown, so a large memory view costs little when one cell changes.

#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QPixmap>
#include <QStyle>
#include <QTreeWidget>
#include <map>

#include "shell/view/caption_fit.h"
#include "shell/view/control_binding.h"
#include "shell/view/qt_conversions.h"
#include "shell/view/virtual_keys.h"

namespace pentavore {
namespace {

// A letter drawn in strokes on a 10 x 10 grid, so that it looks the same with any font.
QPainterPath LetterStrokes(QChar letter) {
  QPainterPath path;
  switch (letter.unicode()) {
    case 'R':
      path.moveTo(2, 9);
      path.lineTo(2, 1);
      path.lineTo(6, 1);
      path.quadTo(8.5, 3, 6, 5);
      path.lineTo(2, 5);
      path.moveTo(5, 5);
      path.lineTo(8, 9);
      break;
    case 'D':
      path.moveTo(2, 1);
      path.lineTo(2, 9);
      path.lineTo(5, 9);
      path.quadTo(9, 5, 5, 1);
      path.closeSubpath();
      break;
    case 'I':
      path.moveTo(3, 1);
      path.lineTo(7, 1);
      path.moveTo(5, 1);
      path.lineTo(5, 9);
      path.moveTo(3, 9);
      path.lineTo(7, 9);
      break;
    case 'W':
      path.moveTo(1, 1);
      path.lineTo(3, 9);
      path.lineTo(5, 4);
      path.lineTo(7, 9);
      path.lineTo(9, 1);
      break;
    default:
      break;
  }
  return path;
}

// A row's small icon. The queue marks of the OS window each have their own picture (a red
// circle, the letters R, D, I and W, and none at all), the current-instruction marker is a
// red arrow; any other key is a round mark whose colour stands for it.
constexpr int kIconPixels = 10;

QIcon IconFor(const std::string& key) {
  if (key.empty()) return {};
  const QString name = ToQt(key);
  QPixmap mark(kIconPixels, kIconPixels);
  mark.fill(Qt::transparent);
  if (name == "NOTHING") return QIcon(mark);
  QPainter painter(&mark);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto letter = [&](QChar which, const QColor& colour) {
    painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(LetterStrokes(which));
  };
  if (name == "BLUE_R_LETTER") {
    letter('R', Qt::blue);
  } else if (name == "RED_D_LETTER") {
    letter('D', Qt::red);
  } else if (name == "GREEN_I_LETTER") {
    letter('I', QColor(0, 150, 0));
  } else if (name == "BLUE_W_LETTER") {
    letter('W', Qt::blue);
  } else if (name == "RED_RIGHT_ARROW") {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Qt::red));
    painter.drawPolygon(QPolygonF({{1, 3.5}, {5, 3.5}, {5, 1}, {9.5, 5}, {5, 9}, {5, 6.5}, {1, 6.5}}));
  } else {
    const QColor colour =
        name.startsWith("RED") ? QColor(Qt::red) : QColor::fromHsv(static_cast<int>(qHash(name) % 360), 200, 220);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 8, 8);
  }
  return QIcon(mark);
}

bool SameLook(const ListItem& a, const ListItem& b) {
  return a.SubItems == b.SubItems && a.Checked == b.Checked && a.ForeColour == b.ForeColour && a.Bold == b.Bold &&
         a.IconKey == b.IconKey && a.ToolTipText == b.ToolTipText;
}

class ListViewBinding : public ControlBinding {
 public:
  ListViewBinding(ListView& view, QWidget& parent, BindingHost& host)
      : ControlBinding(view, new QTreeWidget(&parent), host), View_(view) {
    QTreeWidget& tree = Tree();
    tree.setRootIsDecorated(false);
    tree.setUniformRowHeights(true);
    tree.setIconSize(QSize(kIconPixels, kIconPixels));
    tree.setAllColumnsShowFocus(true);
    tree.setSelectionMode(QAbstractItemView::SingleSelection);
    tree.header()->setStretchLastSection(false);
    tree.header()->setSectionsClickable(true);
    tree.header()->setSectionsMovable(false);
    tree.installEventFilter(this);
    // The row under the pointer is told to the list (its help text follows it).
    tree.viewport()->setMouseTracking(true);
    tree.viewport()->installEventFilter(this);
    connect(&tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
      if (item) Act([this, row = RowOf(item)] { View_.SetSelectedIndex(row); });
    });
    connect(&tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { Act([this, row = RowOf(item)] { RowClicked(row); }); });
    connect(&tree, &QTreeWidget::itemDoubleClicked, this, [this] {
      Act([this] {
        if (View_.DblClick) View_.DblClick();
      });
    });
    connect(&tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
      if (column == 0 && View_.CheckBoxes)
        Act([this, item] { CheckToggled(RowOf(item), item->checkState(0) == Qt::Checked); });
    });
    connect(tree.header(), &QHeaderView::sectionClicked, this, [this](int column) {
      Act([this, column] {
        if (View_.ColumnClick) View_.ColumnClick(column);
      });
    });
  }

 private:
  QTreeWidget& Tree() const { return *static_cast<QTreeWidget*>(Widget()); }
  int RowOf(QTreeWidgetItem* item) const { return Tree().indexOfTopLevelItem(item); }

  // A click selects the row, then raises the row's event and the control's click.
  void RowClicked(int row) {
    View_.SetSelectedIndex(row);
    if (FormAlive() && View_.ItemClick) View_.ItemClick(row);
    if (FormAlive()) View_.RaiseClick();
  }

  // A pressed key goes to the list before the key's own effect (a move of the selection),
  // which the list may refuse; its character follows. A released key goes to the list once
  // that effect has been taken.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == Tree().viewport()) {
      if (event->type() == QEvent::MouseMove)
        PointerOver(RowOf(Tree().itemAt(static_cast<QMouseEvent*>(event)->position().toPoint())));
      else if (event->type() == QEvent::Leave)
        PointerOver(-1);
      return false;
    }
    if (watched == &Tree() && event->type() == QEvent::KeyPress) return KeyPressed(*static_cast<QKeyEvent*>(event));
    if (const int code = watched == &Tree() ? ReleasedVirtualKey(*event) : 0)
      Act([this, code] {
        if (View_.KeyUpEvent) View_.KeyUpEvent(code);
      });
    return false;
  }

  // True when the list swallowed the key.
  bool KeyPressed(const QKeyEvent& key) {
    // The handler may wait (a notice) and end after this event: a key it has not taken by
    // then moves the list.
    auto swallowed = std::make_shared<bool>(false);
    if (const int code = VirtualKeyOf(key.key()); code && View_.KeyDownEvent)
      Act([this, code, swallowed] {
        if (View_.KeyDownEvent) *swallowed = View_.KeyDownEvent(code);
      });
    if (*swallowed || !FormAlive()) return true;
    const QString text = key.text();
    if (!text.isEmpty() && text.at(0).unicode() <= 255 && View_.KeyPress)
      Act([this, typed = static_cast<int>(text.at(0).unicode())] {
        if (View_.KeyPress) View_.KeyPress(typed);
      });
    return !FormAlive();
  }

  // Only a change of row is told; the list's balloon then shows the row's help at once.
  void PointerOver(int row) {
    if (row == PointerRow_) return;
    PointerRow_ = row;
    Act([this, row] {
      if (View_.MouseOverRow) View_.MouseOverRow(row);
    });
    if (FormAlive()) ShowBalloon();
  }

  void CheckToggled(int row, bool checked) {
    if (row < 0 || row >= View_.Count() || View_.Item(row).Checked == checked) return;
    View_.SetChecked(row, checked);
    if (FormAlive() && View_.ItemCheck) View_.ItemCheck(row);
  }

  void ShowLayout() override {
    QTreeWidget& tree = Tree();
    const auto& columns = View_.ColumnHeaders();
    tree.setColumnCount(static_cast<int>(columns.size()));
    QStringList titles;
    for (const auto& column : columns) titles.append(ToQt(column.Text));
    tree.setHeaderLabels(titles);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
      tree.setColumnHidden(i, columns[i].Width <= 0);
      if (columns[i].Width > 0) tree.setColumnWidth(i, PixelsOf(columns[i].Width) + (i == 0 ? DecorationRoom() : 0));
    }
  }

  // The pixels a row's check box and icon take in the first column, each with the gap
  // the style leaves after it, so that the column's own width is left to its text.
  int DecorationRoom() const {
    const QStyle& style = *Tree().style();
    const int gap = style.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &Tree()) + 1;
    int room = 0;
    if (View_.CheckBoxes) room += style.pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &Tree()) + 2 * gap;
    if (View_.SmallIcons) room += Tree().iconSize().width() + 2 * gap;
    return room;
  }

  // While the list's redrawing is off, the rows shown stay as they are; turning it on
  // again notes the rows, so they are all shown in one refresh.
  void ShowContent(Changes changes) override {
    if (!View_.Redraw()) return;
    if (changes & (ChangeBit(Change::Items) | ChangeBit(Change::Layout))) ShowRows();
    ShowSelection();
    ShowRequestedRow();
  }

  void ShowRequestedRow() {
    const int row = View_.VisibleRequest();
    if (View_.VisibleRequestNumber() == ShownRequest_ || row < 0 || row >= Tree().topLevelItemCount()) return;
    ShownRequest_ = View_.VisibleRequestNumber();
    Tree().scrollToItem(Tree().topLevelItem(row));
  }

  QWidget& MouseWidget() const override { return *Tree().viewport(); }

  // Column headers are fitted in their own font, so the rows keep theirs.
  QWidget& CaptionWidget() const override { return *Tree().header(); }
  bool CaptionFits() const override {
    const QHeaderView& header = *Tree().header();
    const int margins = 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    const auto& columns = View_.ColumnHeaders();
    for (int i = 0; i < static_cast<int>(columns.size()); ++i)
      if (columns[i].Width > 0 && !LineFits(header.font(), ToQt(columns[i].Text), PixelsOf(columns[i].Width) - margins))
        return false;
    return true;
  }

  void ShowRows() {
    QTreeWidget& tree = Tree();
    const auto& items = View_.ListItems();
    const int count = static_cast<int>(items.size());
    while (tree.topLevelItemCount() > count) delete tree.takeTopLevelItem(tree.topLevelItemCount() - 1);
    while (tree.topLevelItemCount() < count) tree.addTopLevelItem(new QTreeWidgetItem);
    // A row never shown has no cells, so it always differs from the core's.
    Shown_.resize(items.size());
    const bool everyRow = ShownWithChecks_ != View_.CheckBoxes;
    ShownWithChecks_ = View_.CheckBoxes;
    for (int row = 0; row < count; ++row) {
      if (!everyRow && SameLook(Shown_[row], items[row])) continue;
      ShowRow(*tree.topLevelItem(row), items[row], Shown_[row], everyRow || Shown_[row].SubItems.empty());
      Shown_[row] = items[row];
    }
  }

  // Only what differs from the row as last shown is written: each write makes the list
  // redraw the row, and a running CPU changes a cell or an icon of a few rows at a time.
  void ShowRow(QTreeWidgetItem& row, const ListItem& item, const ListItem& shown, bool fresh) {
    const bool look = fresh || item.Bold != shown.Bold || item.ForeColour != shown.ForeColour ||
                      item.ToolTipText != shown.ToolTipText;
    QFont font = Tree().font();
    font.setBold(item.Bold);
    const QColor colour = ColourOf(item.ForeColour);
    const QString tip = ToQt(item.ToolTipText);
    for (int column = 0; column < static_cast<int>(item.SubItems.size()); ++column) {
      const bool known = !fresh && column < static_cast<int>(shown.SubItems.size());
      if (!known || item.SubItems[column] != shown.SubItems[column])
        row.setText(column, ToQtShown(item.SubItems[column]));
      if (known && !look) continue;
      row.setForeground(column, colour);
      row.setFont(column, font);
      row.setToolTip(column, tip);
    }
    if (fresh || item.IconKey != shown.IconKey) row.setIcon(0, Icon(item.IconKey));
    if (!fresh && item.Checked == shown.Checked) return;
    if (View_.CheckBoxes) {
      row.setFlags(row.flags() | Qt::ItemIsUserCheckable);
      row.setCheckState(0, item.Checked ? Qt::Checked : Qt::Unchecked);
    } else {
      row.setFlags(row.flags() & ~Qt::ItemIsUserCheckable);
      row.setData(0, Qt::CheckStateRole, QVariant());
    }
  }

  // Each icon is drawn once per list: the PC marker moves with every instruction.
  const QIcon& Icon(const std::string& key) {
    auto found = Icons_.find(key);
    if (found == Icons_.end()) found = Icons_.emplace(key, IconFor(key)).first;
    return found->second;
  }

  void ShowSelection() {
    QTreeWidget& tree = Tree();
    QTreeWidgetItem* selected = tree.topLevelItem(View_.SelectedIndex());
    if (tree.currentItem() == selected && (!selected || selected->isSelected())) return;
    if (selected) {
      tree.setCurrentItem(selected);
    } else {
      tree.clearSelection();
      tree.setCurrentItem(nullptr);
    }
  }

  ListView& View_;
  uint32_t ShownRequest_ = 0;
  std::vector<ListItem> Shown_;
  std::map<std::string, QIcon> Icons_;
  bool ShownWithChecks_ = false;
  int PointerRow_ = -1;  // the row last told to be under the pointer
};

}  // namespace

std::unique_ptr<ControlBinding> BindListView(ListView& view, QWidget& parent, BindingHost& host) {
  return std::make_unique<ListViewBinding>(view, parent, host);
}

}  // namespace pentavore
