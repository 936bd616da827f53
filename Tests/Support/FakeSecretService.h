#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>

namespace korvane::testing {

// A Secret Service (org.freedesktop.secrets) on a bus that gives no secret: every call is answered
// with the given D-Bus error, as a locked, refusing or broken keyring answers, or, with an empty
// error name, never answered, as a hung one. It owns the name while it exists.
class FakeSecretService : public QDBusVirtualObject
{
    Q_OBJECT

public:
    static constexpr QLatin1StringView serviceName{"org.freedesktop.secrets"};

    FakeSecretService(QDBusConnection connection, QString errorName);
    ~FakeSecretService() override;

    bool registered() const { return m_registered; }
    qsizetype calls() const { return m_calls; }

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    QDBusConnection m_connection;
    QString m_errorName;
    bool m_registered = false;
    qsizetype m_calls = 0;
};

} // namespace korvane::testing
