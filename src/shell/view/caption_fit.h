#pragma once
// Measures whether a caption shows whole in the room a control gives it, so that the
// window builder can draw a caption that would be cut off in a smaller font.

#include <QFont>
#include <QString>

namespace pentavore {

// A caption as a button shows it: a run of two or more blanks, which the captions use to
// push their next word onto a line of its own, is a line break.
QString CaptionLines(const QString& caption);
// Whether the text, broken into lines at its blanks, fits a box of that size.
bool WrappedTextFits(const QFont& font, const QString& text, int width, int height);
// Whether the text fits on one line of that width.
bool LineFits(const QFont& font, const QString& text, int width);

}  // namespace pentavore
