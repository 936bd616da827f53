#include "KorvaneBar/Panel/Style.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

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

// WCAG's relative luminance of an sRGB colour.
qreal relativeLuminance(const QColor &colour)
{
    const auto linear = [](float component) {
        return component <= 0.04045f ? component / 12.92 : std::pow((component + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

// What WCAG asks of body text; links in the panel are caption-sized.
constexpr qreal readableContrast = 4.5;

// Paints the box's edge again over whatever the style drew.
class EdgedCheckBoxStyle final : public QProxyStyle
{
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element != PE_IndicatorCheckBox)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(option->palette.color(QPalette::PlaceholderText));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

// One for the whole application: each proxy makes a base style of its own to draw with, and the
// panel, with its check boxes, is built anew every time it opens.
QStyle *edgedCheckBoxStyle()
{
    static QPointer<EdgedCheckBoxStyle> style;
    if (!style) {
        style = new EdgedCheckBoxStyle;
        style->setParent(qApp);
    }
    return style;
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

qreal contrastRatio(const QColor &text, const QColor &background)
{
    const qreal one = relativeLuminance(text);
    const qreal other = relativeLuminance(background);
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

QColor linkColor(const QPalette &palette, const std::optional<QColor> &accent)
{
    QColor link = palette.color(QPalette::Link);
    if (link == QColor(Qt::blue))
        link = accent.value_or(palette.color(QPalette::Highlight));
    const QColor window = palette.color(QPalette::Window);
    // Towards black on a light window, towards white on a dark one, keeping the hue.
    const bool darken = relativeLuminance(window) > 0.18;
    if (contrastRatio(link, window) >= readableContrast)
        return link;
    QColor hsl = link.toHsl();
    while (contrastRatio(hsl, window) < readableContrast && hsl.lightnessF() > 0 && hsl.lightnessF() < 1) {
        const float step = darken ? -0.02f : 0.02f;
        hsl.setHslF(hsl.hslHueF(), hsl.hslSaturationF(), std::clamp(hsl.lightnessF() + step, 0.0f, 1.0f));
    }
    return hsl.toRgb();
}

int textWidth(const QFont &font, const QString &text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

QString elided(const QFont &font, const QString &text, int width)
{
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
}

void tellWholeTextWhenElided(QWidget &widget, const QString &text, const QString &shown)
{
    widget.setToolTip(shown == text ? QString() : text);
}

QCheckBox *makeCheckBox(const QString &text, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setStyle(edgedCheckBoxStyle());
    return box;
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

QFrame *makeDivider(QWidget *parent)
{
    auto *divider = new QFrame(parent);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    return divider;
}

void drawFocusFrame(QPainter &painter, const QWidget &widget)
{
    if (!widget.hasFocus())
        return;
    QStyleOption option;
    option.initFrom(&widget);
    drawFocusFrame(painter, option, widget);
}

void drawFocusFrame(QPainter &painter, const QStyleOption &item, const QWidget &view)
{
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(item);
    view.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, &view);
}

} // namespace korvane::bar::style
