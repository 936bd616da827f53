#include "KorvaneBar/Panel/Panel.h"

#include "KorvaneBar/Panel/Footer.h"
#include "KorvaneBar/Panel/Message.h"
#include "KorvaneBar/Panel/OrganizationList.h"
#include "KorvaneBar/Panel/SignIn.h"
#include "KorvaneBar/Panel/Status.h"
#include "KorvaneBar/Panel/Style.h"
#include "Platform/DesktopAppearance.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

namespace korvane::bar {
namespace {

using Kind = StateModel::Phase::Kind;

bool showsStatus(const StateModel::Phase &phase)
{
    return phase.kind() == Kind::live || phase.kind() == Kind::unreachable;
}

QWidget *makeProgress(QWidget *parent)
{
    auto *frame = new QWidget(parent);
    auto *progress = new QProgressBar(frame);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setRange(0, 0); // indeterminate
    progress->setTextVisible(false);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(24, 24, 24, 24);
    row->addWidget(progress, 0, Qt::AlignCenter);
    return frame;
}

} // namespace

Panel::Panel(const PanelEnvironment &environment, const Copy &copy, QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_environment(environment)
    , m_copy(copy)
    , m_column(new QVBoxLayout(this))
    , m_footer(new Footer(environment, copy, this))
{
    setFixedWidth(panelWidth);
    // A click on the tray icon while the panel is open only closes it, instead of opening it again.
    setAttribute(Qt::WA_NoMouseReplay);
    QFrame *divider = style::makeDivider(this);
    divider->setObjectName(QStringLiteral("divider"));
    // Room for the edge.
    m_column->setContentsMargins(1, 1, 1, 1);
    m_column->setSpacing(0);
    m_column->addWidget(divider);
    m_column->addWidget(m_footer);
    connect(environment.model, &StateModel::phaseChanged, this, &Panel::rebuild);
    if (environment.appearance)
        connect(environment.appearance, &platform::DesktopAppearance::changed, this, &Panel::takeLinkColor);
    takeLinkColor();
    rebuild();
    fitHeight();
}

void Panel::takeLinkColor()
{
    QPalette linked = palette();
    const std::optional<QColor> accent =
        m_environment.appearance ? m_environment.appearance->accentColor() : std::nullopt;
    linked.setColor(QPalette::Link, style::linkColor(QApplication::palette(this), accent));
    setPalette(linked);
}

void Panel::rebuild()
{
    ++m_builds;
    const StateModel::Phase phase = m_environment.model->phase();
    // Status follows the phase itself, and keeps its rows and their highlight across it.
    if (showsStatus(phase) && qobject_cast<Status *>(m_phaseView))
        return;
    if (m_phaseView) {
        // Later: the old view may be handling the very click that changed the phase.
        m_column->removeWidget(m_phaseView);
        m_phaseView->hide();
        m_phaseView->deleteLater();
    }
    m_phaseView = makePhaseView(phase);
    m_phaseView->setObjectName(QStringLiteral("phaseView"));
    m_column->insertWidget(0, m_phaseView);
}

QWidget *Panel::makePhaseView(const StateModel::Phase &phase)
{
    switch (phase.kind()) {
    case Kind::signedOut:
        return new SignIn(m_environment, m_copy, phase.reason(), this);
    case Kind::starting:
        return makeProgress(this);
    case Kind::chooseOrganization:
        return new OrganizationList(m_environment, m_copy, this);
    case Kind::noOrganization:
        return new Message(m_environment, m_copy.noOrganization(), m_copy.openWebApp(), this);
    case Kind::seatLocked:
        return new Message(m_environment, m_copy.seatLocked(), m_copy.openWebApp(), this);
    case Kind::live:
    case Kind::unreachable:
        return new Status(m_environment, m_copy, this);
    }
    Q_UNREACHABLE();
    return nullptr;
}

bool Panel::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest)
        fitHeight();
    else if (event->type() == QEvent::ApplicationPaletteChange)
        takeLinkColor();
    return handled;
}

void Panel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Wrapped texts need the width to tell their height, which a plain size hint does not ask.
void Panel::fitHeight()
{
    const int height = m_column->hasHeightForWidth() ? m_column->totalHeightForWidth(panelWidth)
                                                     : m_column->totalSizeHint().height();
    setFixedHeight(height);
}

} // namespace korvane::bar
