// The host's common dialogs, printing, clipboard, calendar and pop-up menus.

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QCursor>
#include <QDate>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "shell/controls.h"
#include "shell/view/qt_conversions.h"
#include "shell/view/qt_platform.h"
#include "shell/view/font_faces.h"

namespace pentavore {
namespace {

// "Program files (*.sas)|*.sas|All files|*.*" becomes Qt's "Program files (*.sas);;All files (*.*)".
QString QtFilterOf(const std::string& filter) {
  const QStringList parts = ToQt(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
    filters.append(parts[i].contains(QLatin1Char('(')) ? parts[i] : parts[i] + " (" + patterns + ")");
  }
  return filters.join(QStringLiteral(";;"));
}

std::optional<std::string> ChosenFile(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return ToCore(path);
}

// Courier New where it is installed as a fixed-pitch face, else the desktop's fixed-pitch face.
QFont ListingFont(const PrintedDocument& document, bool bold) {
  QFont font;
  SetFontFamily(font, ToQt(document.FontName));
  font.setPointSizeF(document.FontSize);
  font.setBold(bold);
  return font;
}

int LongestPage(const PrintedDocument& document) {
  size_t longest = 1;
  for (const auto& page : document.Pages) longest = std::max(longest, page.Lines.size());
  return static_cast<int>(longest);
}

}  // namespace

bool AskWithPrintDialog(QPrinter& printer) {
  QPrintDialog dialog(&printer, QApplication::activeWindow());
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
  printer.setCopyCount(1);
  return dialog.exec() == QDialog::Accepted;
}

std::optional<std::string> QtPlatform::ShowOpenDialog(const FileDialogRequest& Request) {
  return ChosenFile(QFileDialog::getOpenFileName(QApplication::activeWindow(), ToQt(Request.Title),
                                                 ToQt(Request.FileName), QtFilterOf(Request.Filter)));
}

std::optional<uint32_t> QtPlatform::ShowColourDialog(uint32_t Initial) {
  const QColor chosen = QColorDialog::getColor(ColourOf(Initial), QApplication::activeWindow());
  if (!chosen.isValid()) return std::nullopt;
  return static_cast<uint32_t>(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
}

std::optional<FontChoice> QtPlatform::ShowFontDialog(const FontChoice& Initial) {
  QFont initial(ToQt(Initial.Name));
  initial.setPointSizeF(Initial.Size);
  initial.setBold(Initial.Bold);
  initial.setItalic(Initial.Italic);
  initial.setUnderline(Initial.Underline);
  initial.setStrikeOut(Initial.Strikethrough);
  bool accepted = false;
  const QFont chosen = QFontDialog::getFont(&accepted, initial, QApplication::activeWindow());
  if (!accepted) return std::nullopt;
  // A face that is not installed is shown as the one standing in for it; keeping that one
  // is keeping the face that was asked for.
  const bool sameFace = QFontInfo(chosen).family() == QFontInfo(initial).family();
  return FontChoice{sameFace ? Initial.Name : ToCore(chosen.family()),
                    chosen.pointSizeF(),
                    chosen.bold(),
                    chosen.italic(),
                    chosen.underline(),
                    chosen.strikeOut()};
}

QPrinter& QtPlatform::Printer() {
  if (!Printer_) Printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *Printer_;
}

bool QtPlatform::ShowPrintDialog() { return AskForPrinter(Printer()); }

// Each page's lines are set from the top left margin, one line height apart; a page that
// holds more lines than the paper has room for gets narrower lines rather than losing any.
std::string QtPlatform::PrintDocument(const PrintedDocument& Document) {
  QPrinter& printer = Printer();
  printer.setDocName(ToQt(Document.Title));
  QPainter painter;
  if (!painter.begin(&printer)) return "The printer could not start the job";
  const double pixelsPerTwip = printer.resolution() / 1440.0;
  const int left = static_cast<int>(Document.LeftMargin * pixelsPerTwip);
  const int top = static_cast<int>(Document.TopMargin * pixelsPerTwip);
  const QFont regular = ListingFont(Document, false);
  const QFont bold = ListingFont(Document, true);
  const QFontMetricsF metrics(regular, &printer);
  const double room = printer.pageRect(QPrinter::DevicePixel).height() - top;
  const double lineHeight = std::min(metrics.lineSpacing(), room / LongestPage(Document));
  for (size_t page = 0; page < Document.Pages.size(); ++page) {
    if (page > 0 && !printer.newPage()) return "The printer could not start a new page";
    double y = top + metrics.ascent();
    for (const PrintedLine& line : Document.Pages[page].Lines) {
      painter.setFont(line.Bold ? bold : regular);
      painter.drawText(QPointF(left, y), ToQt(line.Text));
      y += lineHeight;
    }
  }
  if (!painter.end()) return "The printer could not finish the job";
  return {};
}

// The clipboard carries the text boxes' single bytes, line breaks as the desktop writes them.
void QtPlatform::SetClipboardText(const std::string& Text) {
  QGuiApplication::clipboard()->setText(FromSingleBytes(Text));
}

std::string QtPlatform::GetClipboardText() { return ToSingleBytes(QGuiApplication::clipboard()->text()); }

int QtPlatform::ShowPopupMenu(const PopupMenu& Menu) {
  QMenu menu(QApplication::activeWindow());
  menu.setObjectName(ToQt(Menu.Name));
  std::vector<QAction*> actions;
  for (const MenuItem& item : Menu.Items) {
    if (item.Separator) {
      actions.push_back(menu.addSeparator());
      continue;
    }
    // The shortcut is only shown: the keys themselves go to the box the menu belongs to.
    QAction* action = menu.addAction(ToQtCaption(item.Caption) + QLatin1Char('\t') + ToQt(item.Shortcut));
    action->setEnabled(item.Enabled);
    actions.push_back(action);
  }
  QAction* chosen = menu.exec(QCursor::pos());
  const auto found = std::find(actions.begin(), actions.end(), chosen);
  return chosen && found != actions.end() ? static_cast<int>(found - actions.begin()) : -1;
}

CalendarDate QtPlatform::Today() const {
  const QDate today = QDate::currentDate();
  return {today.year(), today.month(), today.day()};
}

}  // namespace pentavore
