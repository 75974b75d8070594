#pragma once
// The faces the core names for its controls and printouts. A face meant to set code in
// columns ("Courier New" and its kind) may be missing, or be stood in for by a face that
// Qt does not take for fixed pitch; then the desktop's fixed-pitch face is used, so code
// always lines up.

#include <QFont>
#include <QString>

namespace pentavore {

// Gives Font the family Family, or, for a fixed-pitch family whose face here is not fixed
// pitch, the desktop's fixed-pitch family. Size and style stay as they are.
void SetFontFamily(QFont& Font, const QString& Family);

}  // namespace pentavore
