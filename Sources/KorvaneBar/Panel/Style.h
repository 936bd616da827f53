#pragma once

#include "KorvaneCore/Orbel.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QPainter;
class QPalette;
class QStyleOption;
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

// How well text in one colour reads on another: the ratio of their relative luminances, from 1 (none)
// to 21 (black on white).
qreal contrastRatio(const QColor &text, const QColor &background);

// The colour of links on the palette's window: the palette's link colour, unless it is the pure blue
// that Qt gives when nobody chose one; then the desktop's accent where it has one, else the palette's
// highlight. Darkened or lightened as far as it takes to read on the window.
QColor linkColor(const QPalette &palette, const std::optional<QColor> &accent);

// The whole pixels a line of the text needs: its width rounded up, so that it is never cut.
int textWidth(const QFont &font, const QString &text);
// The text as it fits the width, cut at its end with an ellipsis where it does not.
QString elided(const QFont &font, const QString &text, int width);
// The widget's tooltip holds the whole text while it shows it cut, and nothing otherwise.
void tellWholeTextWhenElided(QWidget &widget, const QString &text, const QString &shown);

// A check box whose box always has an edge in the secondary text colour, which every palette makes
// readable on its window: some styles draw that edge from the window colour itself, and lose it on a
// dark one.
QCheckBox *makeCheckBox(const QString &text, QWidget *parent);

// A plain-text label (names are shown verbatim, never as markup). A wrapping label takes as many
// lines as it needs within the width it is given.
enum class Wrap { none, wraps };
QLabel *makeLabel(const QString &text, const QFont &font, Tone tone, Wrap wrap, QWidget *parent);

// The sunken line between two parts of the panel.
QFrame *makeDivider(QWidget *parent);

// The style's focus frame around the widget, while it has the keyboard focus.
void drawFocusFrame(QPainter &painter, const QWidget &widget);
// The style's focus frame around one item of a view, taken from the item's own option.
void drawFocusFrame(QPainter &painter, const QStyleOption &item, const QWidget &view);

} // namespace korvane::bar::style
