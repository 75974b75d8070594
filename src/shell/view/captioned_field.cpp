#include "shell/view/captioned_field.h"

#include <QBoxLayout>
#include <QLabel>

#include "shell/view/qt_conversions.h"

namespace pentavore {

CaptionedField::CaptionedField(QWidget& parent, QWidget* field, Qt::Orientation orientation)
    : QWidget(&parent), Field_(field), Caption_(new QLabel(this)) {
  auto* layout =
      new QBoxLayout(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  Caption_->setTextFormat(Qt::PlainText);
  Caption_->hide();
  layout->addWidget(Caption_);
  field->setParent(this);
  layout->addWidget(field, 1);
  setFocusProxy(field);
}

void CaptionedField::ShowCaption(const std::string& caption) {
  const QString text = ToQt(caption);
  if (Caption_->text() != text) Caption_->setText(text);
  Caption_->setVisible(!caption.empty());
}

}  // namespace pentavore
