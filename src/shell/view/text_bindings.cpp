// Text boxes, labels, rich-text boxes and status bars.

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextEdit>

#include "shell/view/captioned_field.h"
#include "shell/view/control_binding.h"
#include "shell/view/qt_conversions.h"

namespace pentavore {
namespace {

class LineTextBinding : public ControlBinding {
 public:
  LineTextBinding(TextBox& box, QWidget& parent, BindingHost& host)
      : ControlBinding(box, new CaptionedField(parent, new QLineEdit, Qt::Horizontal), host), Box_(box) {
    connect(Editor(), &QLineEdit::textEdited, this,
            [this](const QString& text) { Act([this, text] { Box_.SetText(ToCore(text)); }); });
  }

 private:
  QLineEdit* Editor() const { return static_cast<QLineEdit*>(static_cast<CaptionedField*>(Widget())->Field()); }
  void ShowContent(Changes) override {
    static_cast<CaptionedField*>(Widget())->ShowCaption(Box_.Caption);
    Editor()->setReadOnly(Box_.Locked);
    const QString text = ToQt(Box_.Text());
    if (Editor()->text() != text) Editor()->setText(text);
  }
  TextBox& Box_;
};

class MultiLineTextBinding : public ControlBinding {
 public:
  MultiLineTextBinding(TextBox& box, QWidget& parent, BindingHost& host)
      : ControlBinding(box, new CaptionedField(parent, new QPlainTextEdit, Qt::Vertical), host), Box_(box) {
    connect(Editor(), &QPlainTextEdit::textChanged, this,
            [this] { Act([this] { Box_.SetText(ToCoreLines(Editor()->toPlainText())); }); });
  }

 private:
  QPlainTextEdit* Editor() const {
    return static_cast<QPlainTextEdit*>(static_cast<CaptionedField*>(Widget())->Field());
  }
  void ShowContent(Changes) override {
    static_cast<CaptionedField*>(Widget())->ShowCaption(Box_.Caption);
    Editor()->setReadOnly(Box_.Locked);
    const QString text = ToQtLines(Box_.Text());
    if (Editor()->toPlainText() != text) Editor()->setPlainText(text);
  }
  TextBox& Box_;
};

class LabelBinding : public ControlBinding {
 public:
  LabelBinding(Label& label, QWidget& parent, BindingHost& host)
      : ControlBinding(label, new QLabel(&parent), host), Label_(label) {
    auto* widget = static_cast<QLabel*>(Widget());
    widget->setTextFormat(Qt::PlainText);
    widget->setWordWrap(true);
    widget->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }

 private:
  void ShowContent(Changes) override {
    auto& widget = *static_cast<QLabel*>(Widget());
    const QString text = ToQtLines(Label_.Caption());
    if (widget.text() != text) widget.setText(text);
  }
  Label& Label_;
};

class StatusBarBinding : public ControlBinding {
 public:
  StatusBarBinding(StatusBar& bar, QWidget& parent, BindingHost& host)
      : ControlBinding(bar, new QStatusBar(&parent), host), Bar_(bar), Text_(new QLabel) {
    auto* widget = static_cast<QStatusBar*>(Widget());
    widget->setSizeGripEnabled(false);
    Text_->setTextFormat(Qt::PlainText);
    widget->addWidget(Text_, 1);
  }

 private:
  void ShowContent(Changes) override {
    const QString text = ToQt(Bar_.Text());
    if (Text_->text() != text) Text_->setText(text);
  }
  StatusBar& Bar_;
  QLabel* Text_;
};

// Rich text only ever grows at its end or is cleared, so a refresh appends the runs
// added since the last one and redraws everything only after a clear.
class RichTextBinding : public ControlBinding {
 public:
  RichTextBinding(RichText& text, QWidget& parent, BindingHost& host)
      : ControlBinding(text, new CaptionedField(parent, new QTextEdit, Qt::Vertical), host), Text_(text) {
    Editor()->setReadOnly(true);
    Editor()->setUndoRedoEnabled(false);
  }

  void Note(Changes changes) override {
    if (Text_.Runs().empty()) Cleared_ = true;
    ControlBinding::Note(changes);
  }

 private:
  QTextEdit* Editor() const { return static_cast<QTextEdit*>(static_cast<CaptionedField*>(Widget())->Field()); }
  void ShowContent(Changes) override {
    static_cast<CaptionedField*>(Widget())->ShowCaption(Text_.Caption);
    if (Cleared_ || Text_.Runs().size() < Shown_) {
      Editor()->clear();
      Shown_ = 0;
      Cleared_ = false;
    }
    if (Shown_ == Text_.Runs().size()) return;
    QTextCursor cursor(Editor()->document());
    cursor.movePosition(QTextCursor::End);
    for (; Shown_ < Text_.Runs().size(); ++Shown_)
      cursor.insertText(ToQtLines(Text_.Runs()[Shown_].Text), FormatOf(Text_.Runs()[Shown_]));
    Editor()->verticalScrollBar()->setValue(Editor()->verticalScrollBar()->maximum());
  }

  static QTextCharFormat FormatOf(const TextRun& run) {
    QTextCharFormat format;
    format.setForeground(ColourOf(run.Colour));
    format.setFontWeight(run.Bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(run.Italic);
    format.setFontUnderline(run.Underline);
    if (run.BackColour != TextRun::kBoxBackground) format.setBackground(ColourOf(static_cast<uint32_t>(run.BackColour)));
    return format;
  }

  RichText& Text_;
  size_t Shown_ = 0;
  bool Cleared_ = false;
};

}  // namespace

std::unique_ptr<ControlBinding> BindText(Control& control, QWidget& parent, BindingHost& host) {
  switch (control.Kind()) {
    case ControlKind::TextBox: {
      auto& box = static_cast<TextBox&>(control);
      if (box.MultiLine) return std::make_unique<MultiLineTextBinding>(box, parent, host);
      return std::make_unique<LineTextBinding>(box, parent, host);
    }
    case ControlKind::RichText:
      return std::make_unique<RichTextBinding>(static_cast<RichText&>(control), parent, host);
    case ControlKind::StatusBar:
      return std::make_unique<StatusBarBinding>(static_cast<StatusBar&>(control), parent, host);
    default:
      return std::make_unique<LabelBinding>(static_cast<Label&>(control), parent, host);
  }
}

}  // namespace pentavore
