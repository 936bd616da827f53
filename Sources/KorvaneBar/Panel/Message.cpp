#include "KorvaneBar/Panel/Message.h"

#include "KorvaneBar/Panel/LinkButton.h"
#include "KorvaneBar/Panel/Style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace korvane::bar {

Message::Message(const PanelEnvironment &environment, const QString &text, const QString &link,
                 QWidget *parent)
    : QWidget(parent)
{
    auto *button = new LinkButton(link, this);
    auto *message = style::makeLabel(text, font(), style::Tone::primary, style::Wrap::wraps, this);
    message->setObjectName(QStringLiteral("text"));
    button->setObjectName(QStringLiteral("link"));
    button->setFont(style::captionFont());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(message);
    column->addWidget(button, 0, Qt::AlignLeft);

    connect(button, &LinkButton::clicked, this, [environment] { openOverview(environment); });
}

} // namespace korvane::bar
