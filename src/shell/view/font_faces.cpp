#include "shell/view/font_faces.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <array>

namespace pentavore {
namespace {

// The fixed-pitch faces the windows and printouts ask for.
constexpr std::array<const char*, 5> kFixedPitchFamilies{"Courier New", "Courier", "Lucida Console", "Consolas",
                                                         "Monospace"};
// Where a stand-in is not fixed pitch: faces that are, most desktops having one of them.
constexpr std::array<const char*, 4> kFallbackFamilies{"DejaVu Sans Mono", "Liberation Mono", "Noto Mono",
                                                       "FreeMono"};

bool IsFixedPitchFamily(const QString& Family) {
  for (const char* fixed : kFixedPitchFamilies)
    if (Family.compare(QLatin1String(fixed), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Whether the face drawn for Font sets every character in the same width: Qt's flag, or,
// for a face whose flag is missing, the widths of a narrow and a wide letter.
bool DrawsFixedPitch(const QFont& Font) {
  if (QFontInfo(Font).fixedPitch()) return true;
  const QFontMetricsF metrics(Font);
  return metrics.horizontalAdvance(QLatin1Char('i')) == metrics.horizontalAdvance(QLatin1Char('W'));
}

}  // namespace

void SetFontFamily(QFont& Font, const QString& Family) {
  Font.setFamily(Family);
  if (!IsFixedPitchFamily(Family)) return;
  Font.setStyleHint(QFont::TypeWriter);
  if (DrawsFixedPitch(Font)) return;
  QFont candidate = Font;
  candidate.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
  for (const char* fallback : kFallbackFamilies) {
    if (DrawsFixedPitch(candidate)) break;
    candidate.setFamily(QLatin1String(fallback));
  }
  if (DrawsFixedPitch(candidate)) Font = candidate;
}

}  // namespace pentavore
