#include "Platform/Linux/HostnamedApplicationInfo.h"

#include "KorvaneConfig.h"

#include <QCoreApplication>
#include <QCoroDBusPendingCall>
#include <QCoroFuture>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QSysInfo>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

namespace korvane::platform {
namespace {

// hostnamed starts on demand; a bus that does not answer within this time has no name to give.
constexpr int hostnamedTimeoutMs = 5'000;

QCoro::Task<std::optional<QString>> hostnamedPrettyName()
{
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        co_return std::nullopt;
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.hostname1"), QStringLiteral("/org/freedesktop/hostname1"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message << QStringLiteral("org.freedesktop.hostname1") << QStringLiteral("PrettyHostname");
    const QDBusPendingCall call = bus.asyncCall(message, hostnamedTimeoutMs);
    const QDBusMessage reply = co_await call;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return std::nullopt;
    const QString name = qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toString();
    co_return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

std::optional<QString> machineInfoPrettyName()
{
    QFile file(QStringLiteral("/etc/machine-info"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return prettyHostname(file.readAll());
}

QString unquoted(QString value)
{
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == u'"' || value.front() == u'\'')) {
        const bool escapes = value.front() == u'"';
        value = value.mid(1, value.size() - 2);
        if (!escapes)
            return value;
        QString plain;
        plain.reserve(value.size());
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value[i] == u'\\' && i + 1 < value.size())
                ++i;
            plain.append(value[i]);
        }
        return plain;
    }
    return value;
}

} // namespace

QString HostnamedApplicationInfo::bundleId() const
{
    return QString(config::bundleId);
}

std::optional<QString> HostnamedApplicationInfo::version() const
{
    const QString version(config::version);
    return version.isEmpty() ? std::nullopt : std::optional<QString>(version);
}

QString HostnamedApplicationInfo::resourceFolder() const
{
    // Installed as <prefix>/bin/<program> beside <prefix>/share/<bundle id>.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/") +
                           bundleId());
}

QCoro::Task<std::optional<QString>> HostnamedApplicationInfo::hostName() const
{
    QCoro::Task<std::optional<QString>> asking = hostnamedPrettyName();
    std::optional<QString> pretty = co_await asking;
    if (pretty)
        co_return pretty;

    QFuture<std::optional<QString>> reading = QtConcurrent::run(machineInfoPrettyName);
    std::optional<QString> fromFile = co_await reading;
    if (fromFile)
        co_return fromFile;

    const QString machine = QSysInfo::machineHostName();
    co_return machine.isEmpty() ? std::nullopt : std::optional<QString>(machine);
}

QString HostnamedApplicationInfo::localeIdentifier() const
{
    return bcp47Identifier(QLocale());
}

QStringList HostnamedApplicationInfo::preferredLanguages() const
{
    return QLocale::system().uiLanguages();
}

void HostnamedApplicationInfo::bringToFront()
{
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (window->isVisible()) {
            window->raise();
            window->requestActivate();
        }
    }
}

void HostnamedApplicationInfo::quit()
{
    QCoreApplication::quit();
}

QString bcp47Identifier(const QLocale &locale)
{
    QString identifier = locale.bcp47Name();
    const QString territory = QLocale::territoryToCode(locale.territory());
    if (!territory.isEmpty() && !identifier.split(u'-').contains(territory))
        identifier += u'-' + territory;
    return identifier;
}

std::optional<QString> prettyHostname(const QByteArray &machineInfo)
{
    const QStringList lines = QString::fromUtf8(machineInfo).split(u'\n');
    const QLatin1StringView key("PRETTY_HOSTNAME=");
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (!trimmed.startsWith(key))
            continue;
        const QString name = unquoted(trimmed.mid(key.size()));
        return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
    }
    return std::nullopt;
}

} // namespace korvane::platform
