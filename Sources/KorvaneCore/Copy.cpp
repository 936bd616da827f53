#include "KorvaneCore/Copy.h"

#include "KorvaneCore/Orbel.h"

#include <algorithm>

namespace korvane {

Copy::Copy(QStringView language)
    : m_german(language.startsWith(u"de", Qt::CaseSensitive))
{}

QString Copy::offlineHint() const
{
    return pick(QStringLiteral("No connection, showing the last state."),
                QStringLiteral("Keine Verbindung, Stand von eben."));
}

QString Copy::offlineNoData() const
{
    return pick(QStringLiteral("Can't reach Korvane."), QStringLiteral("Keine Verbindung zu Korvane."));
}

QString Copy::open() const
{
    return pick(QStringLiteral("Open Korvane"), QStringLiteral("Korvane öffnen"));
}

QString Copy::launchAtLogin() const
{
    return pick(QStringLiteral("Launch at login"), QStringLiteral("Beim Anmelden starten"));
}

QString Copy::quit() const
{
    return pick(QStringLiteral("Quit"), QStringLiteral("Beenden"));
}

QString Copy::signOut() const
{
    return pick(QStringLiteral("Sign out"), QStringLiteral("Abmelden"));
}

QString Copy::signInTitle() const
{
    return pick(QStringLiteral("Sign in to Korvane"), QStringLiteral("Bei Korvane anmelden"));
}

QString Copy::signInHint() const
{
    return pick(QStringLiteral("With the same account as in the web app and the mobile app."),
                QStringLiteral("Mit demselben Konto wie in der Web-App und der Mobile-App."));
}

QString Copy::signIn() const
{
    return pick(QStringLiteral("Sign in"), QStringLiteral("Anmelden"));
}

QString Copy::signInFailed() const
{
    return pick(QStringLiteral("Signing in didn't work."),
                QStringLiteral("Die Anmeldung hat nicht geklappt."));
}

QString Copy::signedOutAgain() const
{
    return pick(QStringLiteral("Your session has ended."), QStringLiteral("Deine Sitzung ist abgelaufen."));
}

QString Copy::chooseOrganization() const
{
    return pick(QStringLiteral("Choose an organization"), QStringLiteral("Organisation wählen"));
}

QString Copy::organization() const
{
    return pick(QStringLiteral("Organization"), QStringLiteral("Organisation"));
}

QString Copy::noOrganization() const
{
    return pick(QStringLiteral("You are not in an organization yet. Set one up in the web app."),
                QStringLiteral("Du bist noch in keiner Organisation. Richte sie in der Web-App ein."));
}

QString Copy::seatLocked() const
{
    return pick(
        QStringLiteral("Your seat is not covered by this organization's plan. Ask an admin to upgrade."),
        QStringLiteral("Dein Platz ist vom Plan dieser Organisation nicht abgedeckt. "
                       "Bitte einen Admin, ihn zu erweitern."));
}

QString Copy::openWebApp() const
{
    return pick(QStringLiteral("Open the web app"), QStringLiteral("Web-App öffnen"));
}

QString Copy::pushToggle() const
{
    return pick(QStringLiteral("Notifications for outages"), QStringLiteral("Mitteilungen bei Ausfällen"));
}

QString Copy::pushHint() const
{
    return pick(QStringLiteral("They pass through Apple and Google, with names, times and states only. "
                               "Choose the recipients in the notification channel's Mobile Push."),
                QStringLiteral("Kommen über Apple und Google, nur mit Namen, Zeiten und Status. "
                               "Empfänger legst du im Benachrichtigungskanal mit Mobile Push fest."));
}

QString Copy::pushDenied() const
{
    return pick(QStringLiteral("Notifications are turned off in System Settings."),
                QStringLiteral("Mitteilungen sind in den Systemeinstellungen aus."));
}

QString Copy::pushFailed() const
{
    return pick(QStringLiteral("This Mac couldn't register for notifications."),
                QStringLiteral("Dieser Mac konnte sich nicht für Mitteilungen anmelden."));
}

QString Copy::headline(const OrganizationState &state) const
{
    const qsizetype outages = state.outages.size();
    const OrganizationSummary &summary = state.summary;
    if (outages == 1)
        return pick(QStringLiteral("1 outage."), QStringLiteral("1 Ausfall."));
    if (outages != 0)
        return QString::number(outages) + pick(QStringLiteral(" outages."), QStringLiteral(" Ausfälle."));
    if (summary.downMonitors > 0 || summary.downScheduledTasks > 0)
        return pick(QStringLiteral("Something is down."), QStringLiteral("Etwas ist down."));
    if (summary.unavailableMonitors == 1)
        return pick(QStringLiteral("1 hint."), QStringLiteral("1 Hinweis."));
    if (summary.unavailableMonitors > 0)
        return QString::number(summary.unavailableMonitors) +
               pick(QStringLiteral(" hints."), QStringLiteral(" Hinweise."));
    if (summary.watched() > 0)
        return pick(QStringLiteral("All good."), QStringLiteral("Alles läuft."));
    return pick(QStringLiteral("Nothing watched yet."), QStringLiteral("Noch nichts überwacht."));
}

QString Copy::headline(OrbelState state) const
{
    if (state == OrbelState::offline)
        return QStringLiteral("Offline.");
    return pick(QStringLiteral("Loading…"), QStringLiteral("Lädt…"));
}

QString Copy::counts(const OrganizationSummary &summary) const
{
    return QString::number(summary.upMonitors) + pick(QStringLiteral(" of "), QStringLiteral(" von ")) +
           QString::number(summary.totalMonitors) +
           pick(QStringLiteral(" monitors online"), QStringLiteral(" Monitoren online"));
}

QString Copy::downWithoutOutage(const OrganizationSummary &summary) const
{
    return QString::number(summary.downMonitors) +
           pick(QStringLiteral(" monitors, "), QStringLiteral(" Monitore, ")) +
           QString::number(summary.downScheduledTasks) +
           pick(QStringLiteral(" scheduled tasks down"), QStringLiteral(" Scheduled Tasks down"));
}

QString Copy::unavailable(qint64 count) const
{
    if (count == 1)
        return pick(
            QStringLiteral("1 monitor is not being checked: its location is unavailable."),
            QStringLiteral("1 Monitor wird gerade nicht geprüft: sein Standort ist nicht verfügbar."));
    return QString::number(count) +
           pick(
               QStringLiteral(" monitors are not being checked: their locations are unavailable."),
               QStringLiteral(" Monitore werden gerade nicht geprüft: ihre Standorte sind nicht verfügbar."));
}

QString Copy::type(Outage::ObjectType type) const
{
    switch (type) {
    case Outage::ObjectType::monitor:
        return QStringLiteral("Monitor");
    case Outage::ObjectType::scheduledTask:
        return QStringLiteral("Scheduled Task");
    case Outage::ObjectType::logAlert:
        return pick(QStringLiteral("Log alert"), QStringLiteral("Log-Alert"));
    }
    Q_UNREACHABLE();
    return {};
}

QString Copy::onIt(const QString &firstName) const
{
    return firstName + pick(QStringLiteral(" is on it"), QStringLiteral(" kümmert sich"));
}

QString Copy::elapsed(std::chrono::seconds duration) const
{
    using namespace std::chrono;
    const seconds time = std::max(duration, seconds::zero());
    const auto amount = [this](auto count, const QString &englishUnit, const QString &germanUnit) {
        return QString::number(count.count()) + u' ' + pick(englishUnit, germanUnit);
    };
    const QString minute = QStringLiteral("min");
    const QString germanMinute = QStringLiteral("Min.");
    const QString hour = QStringLiteral("h");
    const QString germanHour = QStringLiteral("Std.");
    if (time < minutes(1))
        return amount(time, QStringLiteral("s"), QStringLiteral("s"));
    if (time < hours(1))
        return amount(duration_cast<minutes>(time), minute, germanMinute);
    if (time < days(1)) {
        const auto wholeHours = duration_cast<hours>(time);
        const auto restMinutes = duration_cast<minutes>(time - wholeHours);
        const QString text = amount(wholeHours, hour, germanHour);
        return restMinutes.count() == 0 ? text : text + u' ' + amount(restMinutes, minute, germanMinute);
    }
    const auto wholeDays = duration_cast<days>(time);
    const auto restHours = duration_cast<hours>(time - wholeDays);
    const QString text = amount(wholeDays, QStringLiteral("d"), QStringLiteral("Tg."));
    return restHours.count() == 0 ? text : text + u' ' + amount(restHours, hour, germanHour);
}

} // namespace korvane
