#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QString>

class QVariant;

namespace korvane::platform {

class DBusNameOwner;

// Reads settings of the desktop's settings portal (org.freedesktop.portal.Settings) without
// blocking, and follows their changes. Each answer and each change is reported through `told` with
// the setting's index in the list it was made with; a setting the portal does not know, or a bus
// without a portal, is never reported.
class PortalSettings : public QObject
{
    Q_OBJECT

public:
    struct Key
    {
        QString group;
        QString key;
    };

    // Sends every Read at once; the session bus in the application, tests pass a private one.
    PortalSettings(QDBusConnection bus, QList<Key> keys, QObject *parent = nullptr);

Q_SIGNALS:
    // The value as the setting holds it, unwrapped from the portal's variants.
    void told(qsizetype index, const QVariant &value);

private Q_SLOTS:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value,
                        const QDBusMessage &message);

private:
    QList<Key> m_keys;
    DBusNameOwner *m_portal = nullptr;
};

} // namespace korvane::platform
