// Rich-text boxes: an editor (QPlainTextEdit) for boxes the user writes in, and a read-only
// display (QTextEdit) for the others. The core's text model holds the text, its formats,
// the caret and the first line shown; the view shows them, passes keys, clicks, selections
// and scrolling back, and decides nothing. The model's characters are single bytes
// (Windows-1252) with CR LF line breaks; Qt's paragraph break is one character, so
// positions are mapped line by line. The formats are painted by a highlighter that reads
// the model's format of every character.

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "shell/platform.h"
#include "shell/view/captioned_field.h"
#include "shell/view/control_binding.h"
#include "shell/view/font_faces.h"
#include "shell/view/qt_conversions.h"
#include "shell/view/virtual_keys.h"

namespace pentavore {
namespace {

int ShiftOf(Qt::KeyboardModifiers modifiers) {
  return (modifiers.testFlag(Qt::ShiftModifier) ? KeyCode::ShiftMask : 0) |
         (modifiers.testFlag(Qt::ControlModifier) ? KeyCode::CtrlMask : 0) |
         (modifiers.testFlag(Qt::AltModifier) ? KeyCode::AltMask : 0);
}

QTextCharFormat QtFormatOf(const TextFormat& f) {
  QTextCharFormat format;
  format.setForeground(ColourOf(f.Colour));
  format.setFontWeight(f.Bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(f.Italic);
  format.setFontUnderline(f.Underline);
  if (f.BackColour >= 0) format.setBackground(ColourOf(static_cast<uint32_t>(f.BackColour)));
  return format;
}

// ---------------------------------------------------------------------------
// What the widget shows: the text and the format of each of its characters as they were
// taken from the model at the last refresh. The highlighter paints from it, so what is
// painted always fits the document, whatever the model has done since.

class ShownText : public QSyntaxHighlighter {
 public:
  explicit ShownText(QTextDocument& document) : QSyntaxHighlighter(&document) {}

  QString Text;
  std::vector<uint16_t> Formats;    // per character of Text
  std::vector<TextFormat> Palette;  // the model's formats by number
  std::vector<int32_t> LineStarts;  // the model position of each line (block)

  const TextFormat& Look(size_t At) const { return Palette[Formats[At]]; }

  void TakePalette(const TextModel& Model, size_t Count) {
    Palette.clear();
    Painted_.clear();
    for (size_t i = 0; i < Count; ++i) {
      Palette.push_back(Model.FormatOfNumber(static_cast<uint16_t>(i)));
      Painted_.push_back(QtFormatOf(Palette.back()));
    }
  }

 protected:
  void highlightBlock(const QString& text) override {
    const auto start = static_cast<size_t>(currentBlock().position());
    for (size_t at = 0; at < static_cast<size_t>(text.size()) && start + at < Formats.size();) {
      const uint16_t number = Formats[start + at];
      size_t end = at + 1;
      while (end < static_cast<size_t>(text.size()) && start + end < Formats.size() && Formats[start + end] == number)
        ++end;
      if (number < Painted_.size()) setFormat(static_cast<int>(at), static_cast<int>(end - at), Painted_[number]);
      at = end;
    }
  }

 private:
  std::vector<QTextCharFormat> Painted_;
};

// ---------------------------------------------------------------------------
// The two kinds of widget differ in how they scroll: the editor by lines, the display by
// pixels.

int FirstShownLine(QPlainTextEdit& editor) { return editor.verticalScrollBar()->value(); }
int FirstShownLine(QTextEdit& editor) { return editor.cursorForPosition(QPoint(0, 0)).blockNumber(); }

int ScrollValueOfLine(QPlainTextEdit&, int line) { return line; }
int ScrollValueOfLine(QTextEdit& editor, int line) {
  const QTextBlock block = editor.document()->findBlockByNumber(line);
  if (!block.isValid()) return editor.verticalScrollBar()->maximum();
  return static_cast<int>(editor.document()->documentLayout()->blockBoundingRect(block).top());
}

// The widget of a box tells of a released left button once it has taken the release
// itself (which may move its caret), while the event is still being handled: what the
// mouse did reaches the model before any event that came after it, keys included.
template <typename Editor>
class BoxWidget : public Editor {
 public:
  std::function<void()> LeftReleased;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    Editor::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && LeftReleased) LeftReleased();
  }
};

template <typename Editor>
class RichTextBinding : public CaptionedBinding {
 public:
  RichTextBinding(RichText& text, QWidget& parent, BindingHost& host)
      : CaptionedBinding(text, new BoxWidget<Editor>, Qt::Vertical, parent, host),
        Text_(text),
        TakesKeys_(text.IsEditor),
        Shown_(new ShownText(*Field().document())) {
    Editor& field = Field();
    Box().LeftReleased = [this] {
      MouseHeld_ = false;
      Act([this] {
        TakeSelection();
        Text_.RaiseClick();
      });
    };
    field.setUndoRedoEnabled(false);
    field.setLineWrapMode(Editor::NoWrap);
    field.setAcceptDrops(false);
    field.setContextMenuPolicy(Qt::NoContextMenu);
    field.setAttribute(Qt::WA_InputMethodEnabled, false);
    field.viewport()->installEventFilter(this);
    field.installEventFilter(this);
    // The form hears where the mouse is over the text, to change its pointer over links.
    field.viewport()->setMouseTracking(true);
    // A box that scrolls with another's bar shows none of its own.
    const auto shows = [&text](BoxScrollBars bar) {
      return (static_cast<int>(text.ScrollBars) & static_cast<int>(bar)) != 0 ? Qt::ScrollBarAsNeeded
                                                                              : Qt::ScrollBarAlwaysOff;
    };
    field.setVerticalScrollBarPolicy(shows(BoxScrollBars::Vertical));
    field.setHorizontalScrollBarPolicy(shows(BoxScrollBars::Horizontal));
    if (text.IsEditor) {
      // Sources are read in columns.
      QFont fixed;
      SetFontFamily(fixed, QStringLiteral("Monospace"));
      field.setFont(fixed);
    } else {
      field.setReadOnly(true);
    }
    const auto caretMoved = [this] {
      if (!Collapsing_) Act([this] { TakeSelection(); });
    };
    connect(&field, &Editor::cursorPositionChanged, this, caretMoved);
    connect(&field, &Editor::selectionChanged, this, caretMoved);
    QScrollBar& bar = *field.verticalScrollBar();
    connect(&bar, &QScrollBar::valueChanged, this, [this] { Act([this] { Text_.Scroll(FirstShownLine(Field())); }); });
    // A range that grows later (the layout catches up) lets the wanted line come into view.
    connect(&bar, &QScrollBar::rangeChanged, this, [this] {
      if (WantedScroll_ >= 0) Field().verticalScrollBar()->setValue(WantedScroll_);
    });
    // Nothing but a refresh changes the document; should anything else, the next refresh
    // puts the model's text back.
    connect(field.document(), &QTextDocument::contentsChanged, this, [this] {
      if (Syncing_) return;
      OutOfStep_ = true;
      if (FormAlive()) Act([] {});
    });
  }

  ~RichTextBinding() override {
    // The widget may outlive its binding for a moment.
    if (Widget()) Box().LeftReleased = nullptr;
  }

 private:
  BoxWidget<Editor>& Box() const { return *static_cast<BoxWidget<Editor>*>(Captioned().Field()); }
  Editor& Field() const { return Box(); }

  void ShowContent(Changes) override {
    Captioned().ShowCaption(Text_.Caption);
    const bool readOnly = !Text_.IsEditor || Text_.Locked();
    if (Field().isReadOnly() != readOnly) Field().setReadOnly(readOnly);
    // A paused box keeps what it shows until the core resumes it (a line being coloured).
    if (Text_.RedrawPaused()) return;
    if (OutOfStep_ || Text_.Revision() != ShownRevision_) SyncText();
    ShowSelection();
    ShowScroll();
    ShowPointer();
  }

  void ShowPointer() {
    QWidget& area = *Field().viewport();
    const bool hand = Text_.Pointer() == MousePointer::Hand;
    if (hand == (area.cursor().shape() == Qt::PointingHandCursor)) return;
    if (hand)
      area.setCursor(Qt::PointingHandCursor);
    else
      area.unsetCursor();
  }

  // The model's characters from From on as the widget shows them, with their format
  // numbers and the model positions of the lines that start among them.
  struct Converted {
    QString Text;
    std::vector<uint16_t> Formats;
    std::vector<int32_t> LineStarts;
    size_t PaletteSize = 0;
  };
  Converted Convert(size_t From) const {
    Converted out;
    const std::string& source = Text_.Text();
    out.Text.reserve(static_cast<qsizetype>(source.size() - From));
    out.Formats.reserve(source.size() - From);
    for (size_t at = From; at < source.size(); ++at) {
      const auto byte = static_cast<unsigned char>(source[at]);
      const uint16_t number = Text_.FormatNumber(static_cast<int32_t>(at));
      out.PaletteSize = std::max<size_t>(out.PaletteSize, number + 1u);
      if (byte == '\r' && at + 1 < source.size() && source[at + 1] == '\n') continue;
      // A carriage return of its own breaks no line here.
      out.Text.append(byte == '\n' ? QChar('\n') : byte == '\r' ? QChar(' ') : ShownChar(byte));
      out.Formats.push_back(number);
      if (byte == '\n') out.LineStarts.push_back(static_cast<int32_t>(at + 1));
    }
    return out;
  }

  void SyncText() {
    if (!AppendText()) ReplaceText();
    OutOfStep_ = false;
    ShownRevision_ = Text_.Revision();
    ShownLength_ = Text_.Text().size();
  }

  // Text only appended since the last refresh (a log): the new part is added, and the cost
  // does not grow with what is shown already.
  bool AppendText() {
    const std::string& source = Text_.Text();
    if (OutOfStep_ || ShownRevision_ == ~uint64_t{0} || Text_.RewrittenAt() > ShownRevision_ ||
        source.size() < ShownLength_)
      return false;
    // A carriage return shown on its own may have become the first half of a line break.
    if (ShownLength_ > 0 && source[ShownLength_ - 1] == '\r') return false;
    Converted added = Convert(ShownLength_);
    Shown_->TakePalette(Text_, std::max(added.PaletteSize, Shown_->Palette.size()));
    Shown_->Formats.insert(Shown_->Formats.end(), added.Formats.begin(), added.Formats.end());
    Shown_->LineStarts.insert(Shown_->LineStarts.end(), added.LineStarts.begin(), added.LineStarts.end());
    Shown_->Text.append(added.Text);
    Syncing_ = true;
    QTextCursor cursor(Field().document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(added.Text);
    Syncing_ = false;
    return true;
  }

  // Replaces only what differs from what is shown: a progress box that grows at its end
  // costs little. Characters outside the replaced part whose format changed are painted
  // again.
  void ReplaceText() {
    Converted converted = Convert(0);
    QString& text = converted.Text;
    std::vector<uint16_t>& formats = converted.Formats;
    std::vector<int32_t> lineStarts{0};
    lineStarts.insert(lineStarts.end(), converted.LineStarts.begin(), converted.LineStarts.end());
    const size_t paletteSize = converted.PaletteSize;
    const QString old = OutOfStep_ ? Field().toPlainText() : Shown_->Text;
    const qsizetype common = std::min(old.size(), text.size());
    qsizetype prefix = 0;
    while (prefix < common && old[prefix] == text[prefix]) ++prefix;
    qsizetype suffix = 0;
    while (suffix < common - prefix && old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix]) ++suffix;

    const std::vector<TextFormat> oldPalette = Shown_->Palette;
    const std::vector<uint16_t> oldFormats = std::move(Shown_->Formats);
    const bool comparable = !OutOfStep_ && oldFormats.size() == static_cast<size_t>(old.size());
    Shown_->Formats = std::move(formats);
    Shown_->TakePalette(Text_, paletteSize);
    Shown_->LineStarts = std::move(lineStarts);
    Shown_->Text = text;

    // Positions (in the new text) whose look changed without their text changing.
    std::vector<qsizetype> repaint;
    const auto looksAlike = [&](size_t before, size_t now) {
      return comparable && oldPalette[oldFormats[before]] == Shown_->Look(now);
    };
    for (qsizetype i = 0; i < prefix; ++i)
      if (!looksAlike(static_cast<size_t>(i), static_cast<size_t>(i))) repaint.push_back(i);
    for (qsizetype j = 0; j < suffix; ++j) {
      const qsizetype now = text.size() - suffix + j;
      if (!looksAlike(static_cast<size_t>(old.size() - suffix + j), static_cast<size_t>(now))) repaint.push_back(now);
    }

    Syncing_ = true;
    if (prefix != old.size() || prefix != text.size()) {
      QTextCursor cursor(Field().document());
      cursor.setPosition(static_cast<int>(prefix));
      cursor.setPosition(static_cast<int>(old.size() - suffix), QTextCursor::KeepAnchor);
      cursor.insertText(text.mid(prefix, text.size() - suffix - prefix));
    }
    int lastBlock = -1;
    for (const qsizetype at : repaint) {
      const QTextBlock block = Field().document()->findBlock(static_cast<int>(at));
      if (!block.isValid() || block.blockNumber() == lastBlock) continue;
      lastBlock = block.blockNumber();
      Shown_->rehighlightBlock(block);
    }
    Syncing_ = false;
  }

  // Model positions and widget positions, line by line.
  int WidgetPosition(int32_t position) const {
    const std::vector<int32_t>& starts = Shown_->LineStarts;
    const auto after = std::upper_bound(starts.begin(), starts.end(), position);
    const auto line = static_cast<int>(std::max<std::ptrdiff_t>(0, after - starts.begin() - 1));
    const QTextBlock block = Field().document()->findBlockByNumber(line);
    if (!block.isValid()) return static_cast<int>(Shown_->Text.size());
    return block.position() + std::min(position - starts[static_cast<size_t>(line)], block.length() - 1);
  }

  int32_t ModelPosition(int position) const {
    const QTextBlock block = Field().document()->findBlock(position);
    const auto line = static_cast<size_t>(std::max(0, block.blockNumber()));
    if (!block.isValid() || line >= Shown_->LineStarts.size()) return Text_.TextLength();
    return std::min(Shown_->LineStarts[line] + (position - block.position()), Text_.TextLength());
  }

  // While the left button is held in the box, the widget's caret is the mouse's: the
  // press has put it and a drag stretches the selection from it, so a refresh meanwhile (a
  // compilation selecting its tokens) leaves it alone.
  void ShowSelection() {
    if (MouseHeld_) return;
    const int anchor = WidgetPosition(Text_.SelAnchor());
    const int active = WidgetPosition(Text_.SelActive());
    QTextCursor cursor = Field().textCursor();
    if (cursor.anchor() == anchor && cursor.position() == active) return;
    cursor.setPosition(anchor);
    cursor.setPosition(active, QTextCursor::KeepAnchor);
    Field().setTextCursor(cursor);
  }

  void ShowScroll() {
    WantedScroll_ = ScrollValueOfLine(Field(), Text_.FirstVisibleLine());
    QScrollBar& bar = *Field().verticalScrollBar();
    if (bar.value() != WantedScroll_) bar.setValue(WantedScroll_);
  }

  // The widget's selection shrinks to its caret before the press puts the caret anew; the
  // model hears of the press only.
  void CollapseSelection() {
    QTextCursor cursor = Field().textCursor();
    if (!cursor.hasSelection()) return;
    cursor.clearSelection();
    Collapsing_ = true;
    Field().setTextCursor(cursor);
    Collapsing_ = false;
  }

  // Only the mouse moves the widget's caret outside a refresh: keys go to the model.
  void TakeSelection() {
    const QTextCursor cursor = Field().textCursor();
    Text_.MouseSelect(ModelPosition(cursor.anchor()), ModelPosition(cursor.position()));
  }

  // Keys go to the model, which gives them their ordinary effect; copying is the host's.
  void TakeKey(const QKeyEvent& key) {
    const int code = VirtualKeyOf(key.key());
    const int shift = ShiftOf(key.modifiers());
    // The action may wait (a notice) and end after this event: it owns what it needs.
    auto copy = std::make_shared<bool>(false);
    Act([this, code, shift, text = key.text(), copyKey = key.matches(QKeySequence::Copy), copy] {
      const bool kept = code == 0 || Text_.KeyDown(code, shift);
      // A Ctrl key types its control code (Ctrl+A types 1) or nothing: a platform that gives
      // it its plain letter as text has the letter left out.
      const bool ctrl = (shift & (KeyCode::CtrlMask | KeyCode::AltMask)) == KeyCode::CtrlMask;
      for (const QChar c : text) {
        const int byte = ByteOf(c);
        if (byte >= 0 && !(ctrl && TextModel::Printable(byte))) Text_.TypeCharacter(byte);
      }
      *copy = kept && copyKey;
    });
    if (*copy) Field().copy();
  }

  // The character the mouse is over: the caret position nearest to the point, less one
  // when the point lies left of that position (the right half of the character before).
  int32_t CharacterUnder(const QPoint& point) const {
    QTextCursor cursor = Field().cursorForPosition(point);
    int at = cursor.position();
    if (at > cursor.block().position() && Field().cursorRect(cursor).left() > point.x()) --at;
    return ModelPosition(at);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched == &Field()) {
      // A press whose release never comes here (a notice took the focus) holds the caret no more.
      if (type == QEvent::FocusOut || type == QEvent::Hide) MouseHeld_ = false;
      // A display box takes no keys; an editor's go to the model.
      if (!TakesKeys_) return false;
      if (type == QEvent::KeyPress) {
        TakeKey(*static_cast<QKeyEvent*>(event));
        return true;
      }
      if (type == QEvent::KeyRelease) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (const int code = VirtualKeyOf(key.key()); code != 0)
          Act([this, code, shift = ShiftOf(key.modifiers())] { Text_.KeyUp(code, shift); });
        return true;
      }
      return false;
    }
    if (type == QEvent::Resize && FormAlive()) {
      const int line = std::max(1, Field().fontMetrics().lineSpacing());
      Text_.SetVisibleLineCount(std::max(1, Field().viewport()->height() / line));
    }
    if (type == QEvent::MouseMove && FormAlive() && Text_.MouseMove) {
      const int32_t position = CharacterUnder(static_cast<QMouseEvent*>(event)->position().toPoint());
      Act([this, position] { Text_.MouseMove(position); });
    }
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
      const auto& mouse = *static_cast<QMouseEvent*>(event);
      // The middle button would paste the desktop's selection behind the model's back.
      if (mouse.button() == Qt::MiddleButton) return true;
      // The right button is the form's (its pop-up menu), and moves no caret.
      if (mouse.button() == Qt::RightButton) {
        if (type == QEvent::MouseButtonPress && Text_.MouseDownEvent) {
          const QPoint at = mouse.position().toPoint();
          Act([this, shift = ShiftOf(mouse.modifiers()), at] {
            Text_.MouseDownEvent(2, shift, TwipsOf(at.x()), TwipsOf(at.y()));
          });
        }
        return true;
      }
      // The release is the widget's, then the model's (LeftReleased).
      if (type == QEvent::MouseButtonPress && mouse.button() == Qt::LeftButton) {
        MouseHeld_ = true;
        // The box drags no text: a press inside the selection starts a new one, as anywhere.
        if (!mouse.modifiers().testFlag(Qt::ShiftModifier)) CollapseSelection();
      }
    }
    // The second press of a double click (it selects a word).
    if (type == QEvent::MouseButtonDblClick && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      MouseHeld_ = true;
    return false;
  }

  RichText& Text_;
  const bool TakesKeys_;  // an editor: the field's keys go to the model
  ShownText* Shown_;      // owned by the document
  uint64_t ShownRevision_ = ~uint64_t{0};
  size_t ShownLength_ = 0;  // model characters shown
  bool Syncing_ = false;
  bool OutOfStep_ = false;
  int WantedScroll_ = -1;
  bool MouseHeld_ = false;   // the left button went down in the box and has not come up
  bool Collapsing_ = false;  // the widget's selection is being dropped before a press
};

}  // namespace

std::unique_ptr<ControlBinding> BindRichText(RichText& text, QWidget& parent, BindingHost& host) {
  if (text.IsEditor) return std::make_unique<RichTextBinding<QPlainTextEdit>>(text, parent, host);
  return std::make_unique<RichTextBinding<QTextEdit>>(text, parent, host);
}

}  // namespace pentavore
