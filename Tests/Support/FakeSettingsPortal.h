#pragma once

#include "Support/Await.h"
#include "Support/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QVariant>

#include <gtest/gtest.h>
#include <memory>

namespace korvane::testing {

inline const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

struct PortalSetting
{
    QString group;
    QString key;
    QVariant value;
};

// The settings portal's Read as a real portal answers it: the value inside a second variant, and
// NotFound for a setting it does not know.
class FakeSettingsPortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    QList<PortalSetting> settings;
    int answered = 0;

    // Serves the portal on the connection, under the portal's name.
    bool serve(QDBusConnection &connection)
    {
        return connection.registerObject(portalPath, this, QDBusConnection::ExportAllSlots) &&
               connection.registerService(portalService);
    }

    // Announces a changed setting from the connection, as the portal does.
    static bool announce(const QDBusConnection &sender, const PortalSetting &setting)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
        signal << setting.group << setting.key << QVariant::fromValue(QDBusVariant(setting.value));
        return sender.send(signal);
    }

public Q_SLOTS:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        ++answered;
        for (const PortalSetting &setting : std::as_const(settings)) {
            if (setting.group == group && setting.key == key)
                return QDBusVariant(QVariant::fromValue(QDBusVariant(setting.value)));
        }
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                       QStringLiteral("no such setting"));
        return {};
    }
};

// A private bus with the fake portal on it, and the application's own connection.
class PortalBus
{
public:
    PortalBus() { EXPECT_TRUE(fake.serve(portal)); }

    // A reader of the portal on the application's connection, made once the portal holds these
    // settings, and returned once it has heard the answers to its `reads` questions.
    template <typename Reader, typename... Arguments>
    std::unique_ptr<Reader> started(const QList<PortalSetting> &settings, int reads, Arguments &&...arguments)
    {
        fake.settings = settings;
        fake.answered = 0;
        auto reader = std::make_unique<Reader>(application, std::forward<Arguments>(arguments)...);
        EXPECT_TRUE(waitUntil([this, reads] { return fake.answered == reads; }));
        EXPECT_TRUE(bus.flush(portal, application));
        return reader;
    }

    // The portal announces a changed setting, and the application has heard it on return.
    void announce(const PortalSetting &setting) { announceFrom(portal, setting); }
    void announceFrom(const QDBusConnection &sender, const PortalSetting &setting)
    {
        EXPECT_TRUE(FakeSettingsPortal::announce(sender, setting));
        EXPECT_TRUE(bus.flush(sender, application));
    }

    PrivateBus bus;
    QDBusConnection application = bus.connect();
    QDBusConnection portal = bus.connect();
    FakeSettingsPortal fake;
};

} // namespace korvane::testing
