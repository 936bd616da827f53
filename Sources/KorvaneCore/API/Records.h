#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace korvane {

enum class OrbelState;

// Canonically equivalent texts are equal, whatever normalization the service sent.
bool sameText(const QString &a, const QString &b);

struct OrganizationSummary
{
    qint64 upMonitors = 0;
    qint64 downMonitors = 0;
    qint64 unavailableMonitors = 0;
    qint64 pausedMonitors = 0;
    qint64 totalMonitors = 0;
    qint64 upScheduledTasks = 0;
    qint64 downScheduledTasks = 0;

    // Computed exactly and clamped to the 64-bit range, so extreme counters keep their sign.
    qint64 watched() const;

    friend bool operator==(const OrganizationSummary &, const OrganizationSummary &) = default;
};

struct Outage
{
    enum class ObjectType { monitor, scheduledTask, logAlert };

    struct Acknowledgement
    {
        QString firstName;

        friend bool operator==(const Acknowledgement &a, const Acknowledgement &b)
        {
            return sameText(a.firstName, b.firstName);
        }
    };

    QString id;
    ObjectType objectType = ObjectType::monitor;
    QString objectId;
    QString objectName;
    bool open = false;
    QDateTime startedAt;
    std::optional<Acknowledgement> acknowledgement;

    // Member-wise, texts compared canonically; RecordsTest changes each field alone.
    friend bool operator==(const Outage &a, const Outage &b);
};

QString rawValue(Outage::ObjectType type);
std::optional<Outage::ObjectType> objectTypeFromRawValue(QStringView text);

struct OrganizationState
{
    OrganizationSummary summary;
    QList<Outage> outages;

    OrbelState orbel() const;

    friend bool operator==(const OrganizationState &, const OrganizationState &) = default;
};

struct DeviceRegistration
{
    // Cuts name, appVersion and locale to their limits without splitting a user-perceived character.
    DeviceRegistration(QString pushToken, const QString &name, const QString &appVersion,
                       const QString &locale);

    QString platform = QStringLiteral("macos");
    QString pushToken;
    QString name;
    QString appVersion;
    QString locale;

    static constexpr qsizetype nameLimit = 100;
    static constexpr qsizetype appVersionLimit = 32;
    static constexpr qsizetype localeLimit = 16;

    QByteArray toJson() const;

    friend bool operator==(const DeviceRegistration &, const DeviceRegistration &) = default;
};

// The outages that are still open, earliest start first; equal starts keep the service's order.
QList<Outage> openOutagesOldestFirst(QList<Outage> outages);

// The first `limit` extended grapheme clusters of `text`.
QString leadingCharacters(const QString &text, qsizetype limit);

} // namespace korvane
