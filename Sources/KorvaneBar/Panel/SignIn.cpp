#include "KorvaneBar/Panel/SignIn.h"

#include "KorvaneBar/Panel/Style.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace korvane::bar {
namespace {

struct Subtitle
{
    QString text;
    style::Tone tone;
};

Subtitle subtitleFor(StateModel::SignedOutReason reason, const Copy &copy)
{
    switch (reason) {
    case StateModel::SignedOutReason::none:
        return {copy.signInHint(), style::Tone::secondary};
    case StateModel::SignedOutReason::failed:
        return {copy.signInFailed(), style::Tone::alert};
    case StateModel::SignedOutReason::sessionEnded:
        return {copy.signedOutAgain(), style::Tone::secondary};
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace

SignIn::SignIn(const PanelEnvironment &environment, const Copy &copy, StateModel::SignedOutReason reason,
               QWidget *parent)
    : QWidget(parent)
{
    const Subtitle subtitle = subtitleFor(reason, copy);
    auto *title = style::makeLabel(copy.signInTitle(), style::headlineFont(), style::Tone::primary,
                                   style::Wrap::none, this);
    title->setObjectName(QStringLiteral("title"));
    auto *subtitleLabel =
        style::makeLabel(subtitle.text, style::captionFont(), subtitle.tone, style::Wrap::wraps, this);
    subtitleLabel->setObjectName(QStringLiteral("subtitle"));
    auto *button = new QPushButton(copy.signIn(), this);
    button->setObjectName(QStringLiteral("signIn"));
    button->setDefault(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(title);
    column->addWidget(subtitleLabel);
    column->addWidget(button, 0, Qt::AlignLeft);

    StateModel *model = environment.model;
    connect(button, &QPushButton::clicked, model, [model] { model->signIn(); });
    // Return anywhere in the panel signs in, as a dialog's default button would.
    auto *returnKey = new QShortcut(QKeySequence(Qt::Key_Return), this);
    connect(returnKey, &QShortcut::activated, button, &QPushButton::click);
}

} // namespace korvane::bar
