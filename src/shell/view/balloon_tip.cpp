/*
 * Shows balloon help on a delay of its own rather than Qt's. Show stores the look and puts the
 * event filter on or off; the filter notes the mouse position and restarts the timer at each move.
 * When the timer runs out, Pop builds the rich text and places the tip.
 */
#include "shell/view/balloon_tip.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

#include "shell/view/qt_conversions.h"

namespace pentavore {
namespace {

QString IconSign(TooltipIcon icon) {
  switch (icon) {
    case TooltipIcon::Information:
      return QStringLiteral("\u2139\uFE0F ");
    case TooltipIcon::Warning:
      return QStringLiteral("\u26A0\uFE0F ");
    case TooltipIcon::Error:
      return QStringLiteral("\u26D4 ");
    default:
      return {};
  }
}

}  // namespace

QString BalloonText(const TooltipLook& look) {
  QString body;
  // An icon without a title still gets the heading line, its bold part empty.
  if (!look.Title.empty() || look.Icon != TooltipIcon::None)
    body += IconSign(look.Icon) + "<b>" + ToQt(look.Title).toHtmlEscaped() + "</b><br>";
  // A line break is CR LF in the core's texts, or a lone LF.
  body += ToQt(look.Text).toHtmlEscaped().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(
      QLatin1Char('\n'), QStringLiteral("<br>"));
  QString style;
  if (look.ForeColour) style += "color:" + ColourOf(*look.ForeColour).name() + ";";
  if (look.BackColour) style += "background-color:" + ColourOf(*look.BackColour).name() + ";";
  return style.isEmpty() ? "<p>" + body + "</p>" : "<p style=\"" + style + "\">" + body + "</p>";
}

BalloonTip::BalloonTip(QWidget& target, QObject& owner) : QObject(&owner), Target_(&target) {
  Delay_.setSingleShot(true);
  connect(&Delay_, &QTimer::timeout, this, &BalloonTip::Pop);
  // Without tracking, Qt reports moves only while a mouse button is held, and the delay would not
  // start on hovering.
  target.setMouseTracking(true);
  target.installEventFilter(this);
}

void BalloonTip::Show(const std::optional<TooltipLook>& look) {
  Look_ = look;
  if (!Look_) {
    Delay_.stop();
    if (Target_) Target_->removeEventFilter(this);
  } else if (Target_) {
    // Qt keeps a filter installed twice only once, so repeated calls are harmless.
    Target_->installEventFilter(this);
  }
}

// Each move of the mouse starts the rest again; leaving or pressing puts the tip away.
bool BalloonTip::eventFilter(QObject* watched, QEvent* event) {
  if (!Look_ || watched != Target_) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseMove:
      Mouse_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
      Delay_.start(std::max(0, Look_->DelayTime));
      break;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::Hide:
      Delay_.stop();
      QToolTip::hideText();
      break;
    case QEvent::ToolTip:
      // Swallows Qt's own tooltip request, so the widget's plain tooltip does not show beside the
      // balloon.
      return true;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void BalloonTip::Pop() {
  // The widget may have been hidden or destroyed during the delay; a look with a title but no text
  // shows nothing.
  if (!Look_ || !Target_ || Look_->Text.empty() || !Target_->isVisible()) return;
  const QPoint at =
      Look_->Centered ? Target_->mapToGlobal(QPoint(Target_->width() / 2, Target_->height())) : Mouse_ + QPoint(0, 16);
  QToolTip::showText(at, BalloonText(*Look_), Target_, QRect(), std::max(0, Look_->VisibleTime));
}

}  // namespace pentavore
