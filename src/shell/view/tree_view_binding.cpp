// Tree views: the core's keyed nodes as the items of a QTreeWidget, nested by their parent
// keys. Nodes are only ever added at the end or all cleared, so a refresh adds the new
// items and repaints those whose look changed; anything else rebuilds the tree.

#include <QEvent>
#include <QHeaderView>
#include <QTreeWidget>
#include <map>

#include "shell/view/control_binding.h"
#include "shell/view/qt_conversions.h"
#include "shell/view/virtual_keys.h"

namespace pentavore {
namespace {

// Compares the fields that ShowNode draws. Keys are left out because ShowNodes has already matched
// them by position.
bool SameLook(const TreeNode& a, const TreeNode& b) {
  return a.Text == b.Text && a.Bold == b.Bold && a.Expanded == b.Expanded && a.ForeColour == b.ForeColour &&
         a.BackColour == b.BackColour;
}

class TreeViewBinding : public ControlBinding {
 public:
  TreeViewBinding(TreeView& view, QWidget& parent, BindingHost& host)
      : ControlBinding(view, new QTreeWidget(&parent), host), View_(view) {
    QTreeWidget& tree = Tree();
    tree.setHeaderHidden(true);
    tree.setColumnCount(1);
    tree.setSelectionMode(QAbstractItemView::SingleSelection);
    tree.installEventFilter(this);
    // The item is null when the tree loses its current item, as on a clear; the core's selected
    // key is then left alone.
    connect(&tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
      if (item) Act([this, key = KeyOf(item)] { View_.SetSelectedKey(key); });
    });
    // Clicking the item that is already current emits no currentItemChanged, so the key is set
    // here too, and before the click is raised so that a handler finds the clicked node selected.
    // The action captures the key, not the item, which a rebuild would delete.
    connect(&tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
      Act([this, key = KeyOf(item)] {
        View_.SetSelectedKey(key);
        View_.RaiseClick();
      });
    });
    connect(&tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
      Act([this, key = KeyOf(item)] {
        View_.SetSelectedKey(key);
        if (View_.DblClick) View_.DblClick();
      });
    });
  }

 private:
  QTreeWidget& Tree() const { return *static_cast<QTreeWidget*>(Widget()); }
  static std::string KeyOf(QTreeWidgetItem* item) { return ToCore(item->data(0, Qt::UserRole).toString()); }

  // Returns false even after reporting a key, so the tree still handles the event itself.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (const int code = watched == &Tree() ? ReleasedVirtualKey(*event) : 0)
      Act([this, code] {
        if (View_.KeyUpEvent) View_.KeyUpEvent(code);
      });
    return false;
  }

  void ShowContent(Changes changes) override {
    // Nodes go first, since ShowSelection can only find items already entered in ItemOf_.
    if (changes & ChangeBit(Change::Items)) ShowNodes();
    ShowSelection();
  }

  // The old nodes must be a prefix of the new ones, key by key. With a, b shown, a list of a, b, c
  // keeps two items and adds one; a, c differs at index 1 and a alone is shorter, so both rebuild.
  void ShowNodes() {
    const auto& nodes = View_.Nodes();
    bool sameStart = Shown_.size() <= nodes.size();
    for (size_t i = 0; sameStart && i < Shown_.size(); ++i) sameStart = Shown_[i].Key == nodes[i].Key;
    if (!sameStart) {
      // This deletes the items, so the pointers in Items_ and ItemOf_ must be dropped with them.
      Tree().clear();
      Shown_.clear();
      Items_.clear();
      ItemOf_.clear();
    }
    for (size_t i = 0; i < Shown_.size(); ++i)
      if (!SameLook(Shown_[i], nodes[i])) {
        ShowNode(*Items_[i], nodes[i]);
        Shown_[i] = nodes[i];
      }
    for (size_t i = Shown_.size(); i < nodes.size(); ++i) {
      const TreeNode& node = nodes[i];
      auto* item = new QTreeWidgetItem;
      item->setData(0, Qt::UserRole, ToQt(node.Key));
      // A parent has to come before its children in the list: a node whose parent key is not yet
      // entered becomes a top-level item.
      const auto parent = ItemOf_.find(node.ParentKey);
      if (parent != ItemOf_.end())
        parent->second->addChild(item);
      else
        Tree().addTopLevelItem(item);
      ItemOf_[node.Key] = item;
      Items_.push_back(item);
      Shown_.push_back(node);
      // Drawn only after insertion, because setExpanded has no effect on an item outside a tree.
      ShowNode(*item, node);
    }
  }

  void ShowNode(QTreeWidgetItem& item, const TreeNode& node) {
    item.setText(0, ToQt(node.Text));
    QFont font = Tree().font();
    font.setBold(node.Bold);
    item.setFont(0, font);
    // An empty brush removes the item's own colour, so it falls back to the tree's.
    item.setForeground(0, node.ForeColour ? QBrush(ColourOf(*node.ForeColour)) : QBrush());
    item.setBackground(0, node.BackColour ? QBrush(ColourOf(*node.BackColour)) : QBrush());
    item.setExpanded(node.Expanded);
  }

  void ShowSelection() {
    const TreeNode* selected = View_.SelectedNode();
    const auto found = selected ? ItemOf_.find(selected->Key) : ItemOf_.end();
    // No selection and a selected key without an item both end as null, which clears the current
    // item.
    QTreeWidgetItem* item = found == ItemOf_.end() ? nullptr : found->second;
    if (Tree().currentItem() == item) return;
    if (item)
      Tree().setCurrentItem(item);
    else
      Tree().setCurrentItem(nullptr);
  }

  TreeView& View_;
  // Shown_[i] is the node as last drawn in Items_[i], so both must grow and empty together. The
  // tree owns the items.
  std::vector<TreeNode> Shown_;
  std::vector<QTreeWidgetItem*> Items_;
  std::map<std::string, QTreeWidgetItem*> ItemOf_;
};

}  // namespace

std::unique_ptr<ControlBinding> BindTreeView(TreeView& view, QWidget& parent, BindingHost& host) {
  return std::make_unique<TreeViewBinding>(view, parent, host);
}

}  // namespace pentavore
