#include "shell/view/font_faces.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <array>

namespace pentavore {
namespace {

// The fixed-pitch faces the windows and printouts ask for.
constexpr std::array<const char*, 5> kFixedPitchFamilies{"Courier New", "Courier", "Lucida Console", "Consolas",
                                                         "Monospace"};

bool IsFixedPitchFamily(const QString& Family) {
  for (const char* fixed : kFixedPitchFamilies)
    if (Family.compare(QLatin1String(fixed), Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

void SetFontFamily(QFont& Font, const QString& Family) {
  Font.setFamily(Family);
  if (!IsFixedPitchFamily(Family)) return;
  Font.setStyleHint(QFont::TypeWriter);
  if (QFontInfo(Font).fixedPitch()) return;
  Font.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
}

}  // namespace pentavore
