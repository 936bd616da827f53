#pragma once

#include "Orbel.h"

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// The panel's text styles and colours, mapped to fonts and palette roles in this one place.
namespace korvane::bar::style {

// The application font, bold.
QFont headlineFont();
// 0.93 of the application font.
QFont calloutFont();
// 0.85 of the application font.
QFont captionFont();

// The panel's one explicit colour, sRGB (239, 68, 68).
QColor alertColor();
// An icon state's colour, sRGB from its pupil colour.
QColor stateColor(OrbelState state);

enum class Tone { primary, secondary, alert };

// Sets the widget's text colour: the palette's own, its placeholder-text colour, or the alert red.
void setTone(QWidget &widget, Tone tone);

// A plain-text label (names are shown verbatim, never as markup). A wrapping label takes as many
// lines as it needs within the width it is given.
enum class Wrap { none, wraps };
QLabel *makeLabel(const QString &text, const QFont &font, Tone tone, Wrap wrap, QWidget *parent);

} // namespace korvane::bar::style
