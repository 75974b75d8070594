#pragma once
// Shows a control's balloon help (a CTooltip) on Qt's tooltips: after the mouse has rested
// on the control for the tip's delay, for the tip's visible time, with its bold title, its
// icon and its colours. While a control has a balloon, it stands in for the control's
// other tooltips.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "shell/c_tooltip.h"

namespace pentavore {

class BalloonTip : public QObject {
 public:
  // Watches the widget that takes the mouse (a list's viewport) for the tip of Owner.
  BalloonTip(QWidget& target, QObject& owner);
  // The look to show next; nothing for a control whose tip has gone.
  void Show(const std::optional<TooltipLook>& look);
  QWidget* Target() const { return Target_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Pop();
  QPointer<QWidget> Target_;
  std::optional<TooltipLook> Look_;
  QTimer Delay_;
  QPoint Mouse_;
};

// The text Qt's tooltip shows for a look: the title in bold after the icon's sign, then
// the text, all in the look's colours; nothing of the texts is read as markup.
QString BalloonText(const TooltipLook& look);

}  // namespace pentavore
