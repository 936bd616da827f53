// Local fakes of the monitoring service and of the identity service, so that the real application
// can be tried on a machine without either: it prints the three settings that point korvane-bar at
// them, then serves until it is ended. The identity service's sign-in page offers one demo user,
// member of one scripted organization: a few monitors, two open outages, one of them acknowledged.

#include "Support/Answers.h"
#include "Support/FakeIdentityService.h"
#include "Support/FakeService.h"
#include "Support/TestRecords.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

namespace {

using korvane::testing::FakeIdentityService;
using korvane::testing::FakeService;

const FakeIdentityService::Organization organization{QStringLiteral("org_demo"), QStringLiteral("Acme Shop")};

QDateTime ago(qint64 seconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(-seconds);
}

QByteArray page(const QString &title)
{
    return QStringLiteral("<!doctype html><title>%1</title><h1>%1</h1>").arg(title).toUtf8();
}

void scriptService(FakeService &service)
{
    using korvane::Outage;
    service.answer("GET", QStringLiteral("/v1/organization/summary"),
                   {200, korvane::testing::storedAnswer(u"summary/mixed")});
    using korvane::testing::OutageBuilder;
    const QList<Outage> outages{OutageBuilder(QStringLiteral("out_1"))
                                    .objectId(QStringLiteral("mon_1"))
                                    .named(QStringLiteral("Checkout API"))
                                    .startedAt(ago(2 * 3600 + 5 * 60))
                                    .acknowledgedBy(QStringLiteral("Mara")),
                                OutageBuilder(QStringLiteral("out_2"))
                                    .ofType(Outage::ObjectType::scheduledTask)
                                    .objectId(QStringLiteral("task_1"))
                                    .named(QStringLiteral("Nightly invoice export"))
                                    .startedAt(ago(12 * 60))};
    service.answer("GET", QStringLiteral("/v1/outages"), {200, korvane::testing::outagesAnswer(outages)});
    // The pages the panel links to, so that a click shows where it leads.
    const QString base = QStringLiteral("/app/o/") + organization.id;
    for (const QString &path : {base + QStringLiteral("/monitors"), base + QStringLiteral("/outages/out_1"),
                                base + QStringLiteral("/outages/out_2")})
        service.answer("GET", path, {200, page(path), {{"Content-Type", "text/html; charset=utf-8"}}});
}

void printSetting(const char *name, const QString &value)
{
    std::printf("%s=%s\n", name, qPrintable(value));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);

    FakeService service;
    scriptService(service);
    FakeIdentityService identity(
        {{QStringLiteral("user_demo"), QStringLiteral("Demo User"), {organization}}});

    const QString address = service.url().toString();
    printSetting("KORVANE_API_URL", address);
    printSetting("KORVANE_WEB_URL", address);
    printSetting("KORVANE_CLERK_KEY", identity.publishableKey());
    std::fflush(stdout);
    return application.exec();
}
