#pragma once
// A field with the label that the core gives it (a text box's or list's Caption):
// beside the field for one-line fields, above it for tall ones. Without a caption
// the field fills the whole control.

#include <QWidget>
#include <string>

class QBoxLayout;
class QLabel;

namespace pentavore {

class CaptionedField : public QWidget {
 public:
  CaptionedField(QWidget& parent, QWidget* field, Qt::Orientation orientation);
  QWidget* Field() const { return Field_; }
  void ShowCaption(const std::string& caption);

 private:
  QWidget* Field_;
  QLabel* Caption_;
};

}  // namespace pentavore
