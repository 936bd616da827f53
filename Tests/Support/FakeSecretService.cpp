#include "Support/FakeSecretService.h"

#include <QDBusMessage>

namespace korvane::testing {

FakeSecretService::FakeSecretService(QDBusConnection connection, QString errorName)
    : m_connection(std::move(connection))
    , m_errorName(std::move(errorName))
{
    m_registered = m_connection.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath) &&
                   m_connection.registerService(serviceName);
}

FakeSecretService::~FakeSecretService()
{
    m_connection.unregisterService(serviceName);
    m_connection.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
}

QString FakeSecretService::introspect(const QString &) const
{
    return {};
}

bool FakeSecretService::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    ++m_calls;
    if (!m_errorName.isEmpty())
        connection.send(message.createErrorReply(m_errorName, QStringLiteral("The keyring says no")));
    return true;
}

} // namespace korvane::testing
