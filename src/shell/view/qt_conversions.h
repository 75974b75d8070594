#pragma once
// The few conversions between the core's units and Qt's: twips to pixels, the core's
// UTF-8 texts to QString and back, and its 0x00BBGGRR colours.

#include <QColor>
#include <QString>
#include <cmath>
#include <cstdint>
#include <string>

namespace pentavore {

// The core places controls in twips; fifteen make one pixel on the screens it was laid out for.
inline constexpr int kTwipsPerPixel = 15;

inline int PixelsOf(int twips) { return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel)); }
inline int TwipsOf(int pixels) { return pixels * kTwipsPerPixel; }

inline QString ToQt(const std::string& text) { return QString::fromStdString(text); }
inline std::string ToCore(const QString& text) { return text.toStdString(); }

// Multi-line texts keep the two-character line break in the core; Qt's editors use one.
inline QString ToQtLines(const std::string& text) {
  return ToQt(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
inline std::string ToCoreLines(const QString& text) {
  QString lines = text;
  return ToCore(lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

// Buttons, check boxes, group boxes and tabs treat '&' as a shortcut marker; the core's
// captions mean it literally.
inline QString ToQtCaption(const std::string& caption) {
  return ToQt(caption).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

inline QColor ColourOf(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

}  // namespace pentavore
