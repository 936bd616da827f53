#include "Platform/Linux/FreedesktopTrayHost.h"

#include "Platform/Clock.h"
#include "Platform/Linux/StatusNotifierItem.h"
#include "Platform/Linux/XEmbedTrayIcon.h"
#include "Platform/Linux/XEmbedTrayWatch.h"

#include <QCoroDBus>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QPointer>

#include <cstdio>

namespace korvane::platform {
namespace {

const QString watcherService = StatusNotifierItem::watcherService.toString();
const QString watcherPath = StatusNotifierItem::watcherPath.toString();

} // namespace

FreedesktopTrayHost::FreedesktopTrayHost(QDBusConnection bus, XEmbedTrayWatch *xembed, Clock &clock,
                                         QString itemId, std::chrono::milliseconds grace, QObject *parent)
    : TrayHost(parent)
    , m_bus(std::move(bus))
    , m_xembed(xembed)
    , m_clock(clock)
    , m_itemId(std::move(itemId))
    , m_grace(grace)
{}

FreedesktopTrayHost::~FreedesktopTrayHost()
{
    m_stop.request_stop();
}

void FreedesktopTrayHost::watch()
{
    if (m_bus.isConnected()) {
        // Any sender: the watcher may start after us, under a unique name not known yet.
        m_bus.connect(QString(), watcherPath, watcherService, QStringLiteral("StatusNotifierHostRegistered"),
                      this, SLOT(hostRegistered()));
        // A watcher that starts with its host already registered says nothing more: ask it.
        auto *starts =
            new QDBusServiceWatcher(watcherService, m_bus, QDBusServiceWatcher::WatchForRegistration, this);
        connect(starts, &QDBusServiceWatcher::serviceRegistered, this, [this] { askWatcher(); });
        askWatcher();
    } else {
        m_watcherAnswered = true;
    }
    if (m_xembed)
        connect(m_xembed, &XEmbedTrayWatch::appeared, this, &FreedesktopTrayHost::choose);
    choose();
    if (m_kind == Kind::none)
        waitForGrace();
}

std::unique_ptr<TrayIcon> FreedesktopTrayHost::makeIcon()
{
    switch (m_kind) {
    case Kind::statusNotifierItem:
        return std::make_unique<StatusNotifierItem>(m_bus, m_itemId);
    case Kind::xembed:
        return std::make_unique<XEmbedTrayIcon>();
    case Kind::none:
        break;
    }
    return nullptr;
}

void FreedesktopTrayHost::hostRegistered()
{
    m_hostRegistered = true;
    choose();
}

QCoro::Task<> FreedesktopTrayHost::askWatcher()
{
    QPointer<FreedesktopTrayHost> self(this);
    bool registered = false;
    try {
        QDBusMessage question = QDBusMessage::createMethodCall(
            watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        question << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
        QDBusPendingCall asking = m_bus.asyncCall(question);
        const QDBusMessage answer = co_await asking;
        registered = answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
                     answer.arguments().constFirst().value<QDBusVariant>().variant().toBool();
    } catch (...) {
        // No answer is no host.
    }
    if (!self)
        co_return;
    self->m_watcherAnswered = true;
    self->m_hostRegistered |= registered;
    self->choose();
}

QCoro::Task<> FreedesktopTrayHost::waitForGrace()
{
    QPointer<FreedesktopTrayHost> self(this);
    try {
        auto sleeping = m_clock.sleep(m_grace, m_stop.get_token());
        const bool fullTime = co_await sleeping;
        if (!self || !fullTime)
            co_return;
        self->m_graceOver = true;
        self->choose();
        if (self->m_kind == Kind::none)
            std::fputs("korvane-bar: no system tray is running; the icon appears as soon as one starts.\n",
                       stderr);
    } catch (...) {
        // A failed pause leaves the trays' own news to decide.
    }
}

void FreedesktopTrayHost::choose()
{
    const bool xembed = m_xembed && m_xembed->present();
    if (m_hostRegistered)
        become(Kind::statusNotifierItem);
    else if (xembed && (m_watcherAnswered || m_graceOver))
        become(Kind::xembed);
}

void FreedesktopTrayHost::become(Kind kind)
{
    if (m_kind != Kind::none)
        return;
    m_kind = kind;
    m_stop.request_stop();
    Q_EMIT ready();
}

} // namespace korvane::platform
