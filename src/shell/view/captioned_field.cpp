#include "shell/view/captioned_field.h"

#include <QEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QLabel>
#include <algorithm>

#include "shell/view/caption_fit.h"
#include "shell/view/qt_conversions.h"

namespace pentavore {

CaptionedField::CaptionedField(QWidget& parent, QWidget* field, Qt::Orientation orientation)
    : QWidget(&parent), Field_(field), Caption_(new QLabel(this)), Orientation_(orientation) {
  Caption_->setTextFormat(Qt::PlainText);
  Caption_->setWordWrap(orientation == Qt::Horizontal);
  Caption_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Caption_->hide();
  field->setParent(this);
  setFocusProxy(field);
}

// A caption as it was needs no new arrangement: a resize or a new font arranges the
// field again by itself.
void CaptionedField::ShowCaption(const std::string& caption) {
  const QString text = ToQt(caption);
  if (Caption_->text() == text && Caption_->isHidden() == caption.empty()) return;
  if (Caption_->text() != text) Caption_->setText(text);
  Caption_->setVisible(!caption.empty());
  Arrange();
}

QString CaptionedField::CaptionText() const { return Caption_->text(); }

// Beside a field, the caption takes the width of its text, but leaves the field its
// smallest size; a caption given less room breaks into lines.
int CaptionedField::CaptionWidth() const {
  const int textWidth = QFontMetrics(font()).horizontalAdvance(Caption_->text()) + 1;
  return std::clamp(width() - kSpacing - FieldRoom(), 0, textWidth);
}

// A drop-down list needs its arrow and room for the letters of its longest entry (at
// most a few); any other field its own smallest size.
int CaptionedField::FieldRoom() const {
  auto* list = qobject_cast<QComboBox*>(Field_);
  if (!list) return Field_->minimumSizeHint().width();
  QStyleOptionComboBox option;
  option.initFrom(list);
  option.editable = list->isEditable();
  const QFontMetrics metrics(list->font());
  const QSize text(metrics.horizontalAdvance(QLatin1Char('X')) * ListLetters, metrics.height());
  return list->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, list).width();
}

int CaptionedField::CaptionHeight() const { return QFontMetrics(font()).height(); }

QRect CaptionedField::FieldArea() const {
  if (Caption_->text().isEmpty()) return rect();
  if (Orientation_ == Qt::Vertical) {
    const int height = CaptionHeight();
    return {0, height + kSpacing, width(), std::max(0, this->height() - height - kSpacing)};
  }
  const int width = CaptionWidth();
  return {width + kSpacing, 0, std::max(0, this->width() - width - kSpacing), height()};
}

void CaptionedField::Arrange() {
  if (!Caption_->text().isEmpty()) {
    if (Orientation_ == Qt::Vertical)
      Caption_->setGeometry(0, 0, width(), CaptionHeight());
    else
      Caption_->setGeometry(0, 0, CaptionWidth(), height());
  }
  Field_->setGeometry(FieldArea());
}

bool CaptionedField::CaptionFits() const {
  if (Caption_->text().isEmpty()) return true;
  if (Orientation_ == Qt::Vertical) return LineFits(font(), Caption_->text(), width());
  return WrappedTextFits(font(), Caption_->text(), CaptionWidth(), height());
}

void CaptionedField::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Arrange();
}

void CaptionedField::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) Arrange();
}

}  // namespace pentavore
