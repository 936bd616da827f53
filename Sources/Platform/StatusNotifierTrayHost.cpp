#include "Platform/StatusNotifierTrayHost.h"

#include "Platform/Clock.h"

#include <QCoroDBus>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QPointer>

namespace korvane::platform {
namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

} // namespace

StatusNotifierTrayHost::StatusNotifierTrayHost(QDBusConnection bus, Clock &clock,
                                               std::chrono::milliseconds grace, QObject *parent)
    : TrayHost(parent)
    , m_bus(std::move(bus))
    , m_clock(clock)
    , m_grace(grace)
{}

StatusNotifierTrayHost::~StatusNotifierTrayHost()
{
    m_stop.request_stop();
}

void StatusNotifierTrayHost::watch()
{
    if (m_bus.isConnected()) {
        // Any sender: the watcher may start after us, under a unique name not known yet.
        m_bus.connect(QString(), watcherPath, watcherService, QStringLiteral("StatusNotifierHostRegistered"),
                      this, SLOT(hostRegistered()));
        askWatcher();
    }
    waitForGrace();
}

void StatusNotifierTrayHost::hostRegistered()
{
    becomeReady();
}

QCoro::Task<> StatusNotifierTrayHost::askWatcher()
{
    QPointer<StatusNotifierTrayHost> self(this);
    try {
        QDBusMessage question = QDBusMessage::createMethodCall(
            watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        question << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
        QDBusPendingCall asking = m_bus.asyncCall(question);
        const QDBusMessage answer = co_await asking;
        if (!self || answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
            co_return;
        if (answer.arguments().constFirst().value<QDBusVariant>().variant().toBool())
            self->becomeReady();
    } catch (...) {
        // Without an answer the grace period decides.
    }
}

QCoro::Task<> StatusNotifierTrayHost::waitForGrace()
{
    QPointer<StatusNotifierTrayHost> self(this);
    try {
        auto sleeping = m_clock.sleep(m_grace, m_stop.get_token());
        const bool fullTime = co_await sleeping;
        if (self && fullTime)
            self->becomeReady();
    } catch (...) {
        // A failed pause leaves the watcher's answer to decide.
    }
}

void StatusNotifierTrayHost::becomeReady()
{
    if (m_ready)
        return;
    m_ready = true;
    m_stop.request_stop();
    Q_EMIT ready();
}

} // namespace korvane::platform
