#include "Platform/Linux/SingleInstance.h"

#include "Platform/Linux/CallbackRelay.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <cstdio>

namespace korvane::platform {
namespace {

void tell(const QString &message)
{
    std::fprintf(stderr, "korvane-bar: %s\n", qPrintable(message));
}

enum class BusName { owned, ownedByAnother, unavailable };

BusName takeBusName(const QString &name, const QDBusConnection &bus)
{
    if (!bus.isConnected() || !bus.interface())
        return BusName::unavailable;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid())
        return BusName::unavailable;
    return reply.value() == QDBusConnectionInterface::ServiceRegistered ? BusName::owned
                                                                        : BusName::ownedByAnother;
}

} // namespace

SingleInstance SingleInstance::claim(const QString &bundleId, const QDBusConnection &bus)
{
    InstanceLock lock =
        InstanceLock::take(CallbackRelay::folders(bundleId), CallbackRelay::lockFileName(bundleId));
    switch (lock.state()) {
    case InstanceLock::State::held: {
        const QString socket = CallbackRelay::socketPath(lock.folder(), bundleId);
        return SingleInstance(true, socket, std::move(lock));
    }
    case InstanceLock::State::heldByAnother:
        return SingleInstance(false, CallbackRelay::socketPath(lock.folder(), bundleId), std::nullopt);
    case InstanceLock::State::unavailable:
        break;
    }
    tell(QStringLiteral("no folder can hold the lock that keeps one instance (%1), so sign-in returns "
                        "cannot be handed over")
             .arg(lock.problem()));
    switch (takeBusName(bundleId, bus)) {
    case BusName::owned:
        tell(QStringLiteral("the session bus name %1 keeps this the one instance").arg(bundleId));
        return SingleInstance(true, {}, std::nullopt);
    case BusName::ownedByAnother:
        return SingleInstance(false, {}, std::nullopt);
    case BusName::unavailable:
        break;
    }
    tell(QStringLiteral("without a session bus either, nothing stops a second instance"));
    return SingleInstance(true, {}, std::nullopt);
}

SingleInstance::SingleInstance(bool first, QString socketPath, std::optional<InstanceLock> lock)
    : m_first(first)
    , m_socketPath(std::move(socketPath))
    , m_lock(std::move(lock))
{}

} // namespace korvane::platform
