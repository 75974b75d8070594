#pragma once
// The few conversions between the core's units and Qt's: twips to pixels, the core's
// UTF-8 texts to QString and back, and its 0x00BBGGRR colours.

#include <QColor>
#include <QString>
#include <array>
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
// A cell shows its text up to a terminating zero (a string literal's, say): the zero itself
// and anything after it have nothing to show.
inline QString ToQtShown(const std::string& text) { return ToQt(text.substr(0, text.find('\0'))); }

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

// ---- The single-byte texts of the text boxes ----
// A rich-text box keeps one byte per character, shown as Windows-1252; its characters 0x80
// to 0x9F are these, the five it leaves open standing for themselves.
inline constexpr std::array<char16_t, 32> kCodePageHigh{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

inline QChar ShownChar(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return QChar(kCodePageHigh[byte - 0x80]);
  return QChar(byte);
}

// The byte of a character, -1 for one the code page does not have.
inline int ByteOf(QChar c) {
  const char16_t code = c.unicode();
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return code;
  for (size_t i = 0; i < kCodePageHigh.size(); ++i)
    if (kCodePageHigh[i] == code) return static_cast<int>(0x80 + i);
  return -1;
}

// A box's bytes as Qt text with one-character line breaks, and back; a character the code
// page lacks becomes a question mark.
inline QString FromSingleBytes(const std::string& bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') continue;
    text.append(ShownChar(static_cast<unsigned char>(bytes[at])));
  }
  return text;
}

inline std::string ToSingleBytes(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(text.size()));
  for (const QChar c : text) {
    if (c == QLatin1Char('\n')) {
      bytes += "\r\n";
      continue;
    }
    const int byte = ByteOf(c);
    bytes += static_cast<char>(byte < 0 ? '?' : byte);
  }
  return bytes;
}

}  // namespace pentavore
