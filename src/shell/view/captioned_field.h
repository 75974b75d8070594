#pragma once
// A field with the label that the core gives it (a text box's or list's Caption):
// beside the field for one-line fields, above it for tall ones. Without a caption
// the field fills the whole control.

#include <QRect>
#include <QWidget>
#include <string>

#include "shell/view/control_binding.h"

class QLabel;

namespace pentavore {

class CaptionedField : public QWidget {
 public:
  CaptionedField(QWidget& parent, QWidget* field, Qt::Orientation orientation);
  QWidget* Field() const { return Field_; }
  void ShowCaption(const std::string& caption);
  QString CaptionText() const;
  // Whether the caption shows whole and, beside it, the field keeps its smallest size.
  bool CaptionFits() const;
  // Where the field lies at the present size, also before a hidden field has been laid out.
  QRect FieldArea() const;
  // How many letters of its entries a drop-down list beside its caption keeps in view.
  int ListLetters = 3;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  static constexpr int kSpacing = 2;
  int CaptionWidth() const;
  int CaptionHeight() const;
  int FieldRoom() const;
  void Arrange();
  QWidget* Field_;
  QLabel* Caption_;
  Qt::Orientation Orientation_;
};

// The binding of a field with the core's caption beside or above it.
class CaptionedBinding : public ControlBinding {
 public:
  CaptionedBinding(Control& control, QWidget* field, Qt::Orientation orientation, QWidget& parent, BindingHost& host)
      : ControlBinding(control, new CaptionedField(parent, field, orientation), host) {}

 protected:
  CaptionedField& Captioned() const { return *static_cast<CaptionedField*>(Widget()); }
  bool CaptionFits() const override { return Captioned().CaptionFits(); }
  std::optional<QString> FittedCaption() const override { return Captioned().CaptionText(); }
};

}  // namespace pentavore
