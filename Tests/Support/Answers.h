#pragma once

#include "KorvaneCore/API/Records.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QStringView>

namespace korvane::testing {

// The services' answers kept as files under Tests/Support/answers, by name without ".json":
// storedAnswer(u"summary/all-up"). The fuzzer is seeded from the same files.
QByteArray storedAnswer(QStringView name);
// The names of the stored answers in one folder, "summary" giving "summary/all-up", ….
QStringList storedAnswersIn(QStringView folder);

// The monitoring service's answers written from records, as the service sends them.
QByteArray summaryAnswer(const OrganizationSummary &summary);
QByteArray outagesAnswer(const QList<Outage> &outages);

} // namespace korvane::testing
