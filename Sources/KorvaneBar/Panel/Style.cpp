#include "Panel/Style.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>

namespace korvane::bar::style {
namespace {

QFont scaledFont(qreal factor)
{
    QFont font = QApplication::font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(qRound(font.pixelSize() * factor));
    return font;
}

} // namespace

QFont headlineFont()
{
    QFont font = QApplication::font();
    font.setBold(true);
    return font;
}

QFont calloutFont()
{
    return scaledFont(0.93);
}

QFont captionFont()
{
    return scaledFont(0.85);
}

QColor alertColor()
{
    return QColor::fromRgb(239, 68, 68);
}

QColor stateColor(OrbelState state)
{
    return QColor::fromRgb(QRgb(pupilHex(state)));
}

void setTone(QWidget &widget, Tone tone)
{
    // Only the text colour is set; every other role stays inherited.
    const QPalette inherited =
        widget.parentWidget() ? widget.parentWidget()->palette() : QApplication::palette();
    QPalette palette;
    switch (tone) {
    case Tone::primary:
        break;
    case Tone::secondary:
        palette.setColor(QPalette::WindowText, inherited.color(QPalette::PlaceholderText));
        break;
    case Tone::alert:
        palette.setColor(QPalette::WindowText, alertColor());
        break;
    }
    widget.setPalette(palette);
    // Inside a button the inherited role would be the button's text colour.
    widget.setForegroundRole(QPalette::WindowText);
}

QLabel *makeLabel(const QString &text, const QFont &font, Tone tone, Wrap wrap, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(wrap == Wrap::wraps);
    setTone(*label, tone);
    return label;
}

} // namespace korvane::bar::style
