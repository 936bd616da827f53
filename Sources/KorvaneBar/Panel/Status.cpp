#include "KorvaneBar/Panel/Status.h"

#include "KorvaneBar/Panel/OutageList.h"
#include "KorvaneBar/Panel/StatusDot.h"
#include "KorvaneBar/Panel/Style.h"
#include "KorvaneBar/StateModel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace korvane::bar {
namespace {

QLabel *makeNote(QWidget *parent, const char *name)
{
    QLabel *note =
        style::makeLabel({}, style::calloutFont(), style::Tone::secondary, style::Wrap::wraps, parent);
    note->setObjectName(QLatin1StringView(name));
    note->setContentsMargins(12, 0, 12, 12);
    return note;
}

} // namespace

Status::Status(const PanelEnvironment &environment, const Copy &copy, QWidget *parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_copy(copy)
    , m_dot(new StatusDot(this))
    , m_headline(style::makeLabel({}, style::headlineFont(), style::Tone::primary, style::Wrap::none, this))
    , m_caption(style::makeLabel({}, style::captionFont(), style::Tone::secondary, style::Wrap::none, this))
    , m_divider(style::makeDivider(this))
    , m_list(new OutageList(copy, environment.now(), this))
    , m_downNote(makeNote(this, "downNote"))
    , m_unavailableNote(makeNote(this, "unavailableNote"))
{
    m_dot->setObjectName(QStringLiteral("dot"));
    m_headline->setObjectName(QStringLiteral("headline"));
    m_caption->setObjectName(QStringLiteral("caption"));
    m_divider->setObjectName(QStringLiteral("outageDivider"));
    m_list->setObjectName(QStringLiteral("outageList"));

    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(m_dot);
    title->addWidget(m_headline, 1);
    auto *header = new QVBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    header->setSpacing(4);
    header->addLayout(title);
    header->addWidget(m_caption);

    connect(m_list, &OutageList::opened, this,
            [this](const Outage &outage) { openOutage(m_environment, outage); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addWidget(m_divider);
    column->addWidget(m_list);
    column->addWidget(m_downNote);
    column->addWidget(m_unavailableNote);

    m_ticker.setInterval(std::chrono::seconds(1));
    connect(&m_ticker, &QTimer::timeout, this, &Status::showTimes);
    connect(environment.model, &StateModel::phaseChanged, this, &Status::rebuild);
    connect(environment.model, &StateModel::stateChanged, this, &Status::rebuild);
    rebuild();
}

void Status::rebuild()
{
    ++m_builds;
    const StateModel &model = *m_environment.model;
    const std::optional<OrganizationState> &state = model.state();
    // Derived here from what this view reads, so the dot never lags behind the model's own signal.
    const OrbelState orbel = orbelFor(model.phase(), state);
    const bool unreachable = model.phase().kind() == StateModel::Phase::Kind::unreachable;

    m_dot->setColor(style::stateColor(orbel));
    m_headline->setText(state ? m_copy.headline(*state) : m_copy.headline(orbel));
    if (unreachable)
        m_caption->setText(state ? m_copy.offlineHint() : m_copy.offlineNoData());
    else if (state)
        m_caption->setText(m_copy.counts(state->summary));
    m_caption->setVisible(unreachable || state.has_value());

    const QList<Outage> outages = state ? state->outages : QList<Outage>();
    m_list->setOutages(outages);
    m_list->setFixedHeight(int(std::min(qint64(OutageRow::rowHeight) * outages.size(), qint64(listLimit))));
    m_divider->setVisible(!outages.isEmpty());
    m_list->setVisible(!outages.isEmpty());

    const bool downNote = state && outages.isEmpty() && state->orbel() == OrbelState::down;
    if (downNote)
        m_downNote->setText(m_copy.downWithoutOutage(state->summary));
    m_downNote->setVisible(downNote);

    const bool unavailableNote = state && state->summary.unavailableMonitors > 0;
    if (unavailableNote)
        m_unavailableNote->setText(m_copy.unavailable(state->summary.unavailableMonitors));
    m_unavailableNote->setVisible(unavailableNote);
}

void Status::showTimes()
{
    m_list->showTime(m_environment.now());
}

void Status::showEvent(QShowEvent *event)
{
    showTimes();
    m_ticker.start();
    QWidget::showEvent(event);
}

void Status::hideEvent(QHideEvent *event)
{
    m_ticker.stop();
    QWidget::hideEvent(event);
}

} // namespace korvane::bar
