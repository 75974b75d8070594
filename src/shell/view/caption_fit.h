#pragma once
// Measures whether a caption shows whole in the room a control gives it, so that the
// window builder can draw a caption that would be cut off in a smaller font.

#include <QFont>
#include <QString>

namespace pentavore {

// Whether the text, broken into lines at its blanks, fits a box of that size.
bool WrappedTextFits(const QFont& font, const QString& text, int width, int height);
// Whether the text fits on one line of that width.
bool LineFits(const QFont& font, const QString& text, int width);

}  // namespace pentavore
