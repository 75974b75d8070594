/*
 * Splits captions at their wider gaps and measures text by font metrics alone, so no widget is
 * needed.
 */
#include "shell/view/caption_fit.h"

#include <QFontMetrics>
#include <QRect>

namespace pentavore {

QString CaptionLines(const QString& caption) {
  QString lines;
  lines.reserve(caption.size());
  for (qsizetype at = 0; at < caption.size();) {
    qsizetype end = at;
    while (end < caption.size() && caption[end] == QLatin1Char(' ')) ++end;
    // One blank is copied as it stands: "Save  as file" becomes "Save", a break and "as file".
    if (end - at >= 2) {
      lines += QLatin1Char('\n');
      at = end;
    } else {
      lines += caption[at++];
    }
  }
  return lines;
}

bool WrappedTextFits(const QFont& font, const QString& text, int width, int height) {
  if (text.isEmpty()) return true;
  if (width <= 0 || height <= 0) return false;
  // The box is 1 << 20 tall, so only width limits the wrapping; a single word too wide for it
  // makes the result wider than the box.
  const QRect needed =
      QFontMetrics(font).boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap | Qt::AlignCenter, text);
  return needed.width() <= width && needed.height() <= height;
}

bool LineFits(const QFont& font, const QString& text, int width) {
  return text.isEmpty() || QFontMetrics(font).horizontalAdvance(text) <= width;
}

}  // namespace pentavore
