#pragma once

#include "KorvaneCore/API/Records.h"

#include <QString>
#include <QStringView>

#include <chrono>

namespace korvane {

enum class OrbelState;

// Every fixed text of the panel and the sentences built from an organization's data, in English or
// German. Counts are written as plain digits in both languages; there is no locale formatting.
class Copy
{
public:
    // German exactly when the identifier starts with "de" (case-sensitive); English otherwise.
    explicit Copy(QStringView language);

    bool german() const { return m_german; }

    QString offlineHint() const;
    QString offlineNoData() const;
    QString open() const;
    QString launchAtLogin() const;
    QString quit() const;
    QString signOut() const;
    QString signInTitle() const;
    QString signInHint() const;
    QString signIn() const;
    QString signInFailed() const;
    QString signedOutAgain() const;
    QString chooseOrganization() const;
    QString organization() const;
    QString noOrganization() const;
    QString seatLocked() const;
    QString openWebApp() const;
    QString pushToggle() const;
    QString pushHint() const;
    QString pushDenied() const;
    QString pushFailed() const;

    // Follows the icon-state rule's order: outages, then down counters, then unavailable monitors.
    QString headline(const OrganizationState &state) const;
    // While no organization state is at hand.
    QString headline(OrbelState state) const;
    QString counts(const OrganizationSummary &summary) const;
    QString downWithoutOutage(const OrganizationSummary &summary) const;
    QString unavailable(qint64 count) const;
    QString type(Outage::ObjectType type) const;
    QString onIt(const QString &firstName) const;
    // How long ago something began, in its two largest units: "45 s", "12 min", "2 h 5 min",
    // "3 d 4 h". A moment in the future counts as now.
    QString elapsed(std::chrono::seconds duration) const;

private:
    QString pick(const QString &english, const QString &german) const { return m_german ? german : english; }

    bool m_german;
};

} // namespace korvane
