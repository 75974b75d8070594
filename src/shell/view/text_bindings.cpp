// Text boxes, labels and status bars.

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextCursor>
#include <cmath>

#include "shell/view/caption_fit.h"
#include "shell/view/captioned_field.h"
#include "shell/view/control_binding.h"
#include "shell/view/qt_conversions.h"

namespace pentavore {
namespace {

// Hands every character typed in a field to the control's own key handler instead of
// letting the field insert it; the core then decides what the field shows.
class TypedKeys : public QObject {
 public:
  TypedKeys(QObject& parent, Control& control, std::function<void(const std::function<void()>&)> act)
      : QObject(&parent), Control_(control), Act_(std::move(act)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !Control_.KeyPress) return QObject::eventFilter(watched, event);
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (text.isEmpty()) return QObject::eventFilter(watched, event);
    const int code = text.at(0).unicode();
    if (code <= 255) Act_([this, code] {
        if (Control_.KeyPress) Control_.KeyPress(code);
      });
    return true;
  }

 private:
  Control& Control_;
  std::function<void(const std::function<void()>&)> Act_;
};

// A box whose number changes at every clock repaints itself alone, not the frames and the
// window behind it: it paints the corners its rounded frame leaves in the window's ground.
class GroundedLineEdit : public QLineEdit {
 public:
  GroundedLineEdit() { setAttribute(Qt::WA_OpaquePaintEvent); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    {
      QPainter ground(this);
      ground.fillRect(rect(), palette().window());
    }
    QLineEdit::paintEvent(event);
  }
};

// What a line edit holds at most when nothing else is asked.
constexpr int kLineEditLengthLimit = 32767;

class LineTextBinding : public CaptionedBinding {
 public:
  LineTextBinding(TextBox& box, QWidget& parent, BindingHost& host)
      : CaptionedBinding(box, new GroundedLineEdit, Qt::Horizontal, parent, host), Box_(box) {
    connect(Editor(), &QLineEdit::textEdited, this,
            [this](const QString& text) { Act([this, text] { Box_.SetText(ToCore(text)); }); });
    Editor()->installEventFilter(new TypedKeys(*this, box, [this](const auto& action) { Act(action); }));
  }

 private:
  QLineEdit* Editor() const { return static_cast<QLineEdit*>(Captioned().Field()); }
  void ShowContent(Changes) override {
    Captioned().ShowCaption(Box_.Caption);
    Editor()->setReadOnly(Box_.Locked);
    Editor()->setMaxLength(Box_.MaxLength > 0 ? Box_.MaxLength : kLineEditLengthLimit);
    Editor()->setAlignment(Box_.Alignment == 2   ? Qt::AlignHCenter
                           : Box_.Alignment == 1 ? Qt::AlignRight
                                                 : Qt::AlignLeft);
    const QString text = ToQt(Box_.Text());
    if (Editor()->text() == text) return;
    Editor()->setText(text);
    // A box that takes its keys itself shows the last one selected, so the next replaces it.
    if (Box_.KeyPress) Editor()->selectAll();
  }
  TextBox& Box_;
};

// Text that only grew at its end is appended, so a console that writes a character at a
// time costs little; any other change shows the whole text again. The text is always
// plain: nothing in it is read as markup.
class MultiLineTextBinding : public CaptionedBinding {
 public:
  MultiLineTextBinding(TextBox& box, QWidget& parent, BindingHost& host)
      : CaptionedBinding(box, new QPlainTextEdit, Qt::Vertical, parent, host), Box_(box) {
    connect(Editor(), &QPlainTextEdit::textChanged, this, [this] {
      Act([this] {
        Shown_ = Editor()->toPlainText();
        Box_.SetText(ToCoreLines(Shown_));
      });
    });
  }

 private:
  QPlainTextEdit* Editor() const { return static_cast<QPlainTextEdit*>(Captioned().Field()); }
  // A box that shows its whole text is fitted to it as a caption is: its font gets smaller
  // until every word of the text lies inside the box, no scroll bar needed.
  bool CaptionFits() const override {
    if (!CaptionedBinding::CaptionFits()) return false;
    if (!Box_.ShowsWholeText) return true;
    const QPlainTextEdit& editor = *Editor();
    const int inset = editor.frameWidth() + static_cast<int>(std::ceil(editor.document()->documentMargin()));
    const QRect area = Captioned().FieldArea().adjusted(inset, inset, -inset, -inset);
    return WrappedTextFits(editor.font(), editor.toPlainText(), area.width(), area.height());
  }
  std::optional<QString> FittedCaption() const override {
    if (!Box_.ShowsWholeText) return CaptionedBinding::FittedCaption();
    return Captioned().CaptionText() + QLatin1Char('\n') + Shown_;
  }
  void ShowContent(Changes) override {
    Captioned().ShowCaption(Box_.Caption);
    Editor()->setReadOnly(Box_.Locked);
    const QString text = ToQtLines(Box_.Text());
    if (text == Shown_) return;
    if (text.startsWith(Shown_) && !Shown_.isEmpty()) {
      QTextCursor cursor(Editor()->document());
      cursor.movePosition(QTextCursor::End);
      cursor.insertText(text.mid(Shown_.size()));
      Editor()->verticalScrollBar()->setValue(Editor()->verticalScrollBar()->maximum());
    } else {
      Editor()->setPlainText(text);
    }
    Shown_ = text;
  }
  TextBox& Box_;
  QString Shown_;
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
  bool CaptionFits() const override {
    return WrappedTextFits(Widget()->font(), static_cast<QLabel*>(Widget())->text(), Widget()->width(),
                           Widget()->height());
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

}  // namespace

std::unique_ptr<ControlBinding> BindText(Control& control, QWidget& parent, BindingHost& host) {
  switch (control.Kind()) {
    case ControlKind::TextBox: {
      auto& box = static_cast<TextBox&>(control);
      if (box.MultiLine) return std::make_unique<MultiLineTextBinding>(box, parent, host);
      return std::make_unique<LineTextBinding>(box, parent, host);
    }
    case ControlKind::StatusBar:
      return std::make_unique<StatusBarBinding>(static_cast<StatusBar&>(control), parent, host);
    default:
      return std::make_unique<LabelBinding>(static_cast<Label&>(control), parent, host);
  }
}

}  // namespace pentavore
