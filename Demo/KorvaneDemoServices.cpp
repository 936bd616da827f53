// Local fakes of the monitoring service and of the identity service, so that the real application
// can be tried on a machine without either: it prints the three settings that point korvane-bar at
// them, then serves until it is ended. The identity service's sign-in page offers one demo user,
// member of one scripted organization: a few monitors, two open outages, one of them acknowledged.

#include "Support/FakeIdentityService.h"
#include "Support/FakeService.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

namespace {

using korvane::testing::FakeIdentityService;
using korvane::testing::FakeService;

const FakeIdentityService::Organization organization{QStringLiteral("org_demo"), QStringLiteral("Acme Shop")};

QString ago(qint64 seconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(-seconds).toString(Qt::ISODate);
}

QByteArray page(const QString &title)
{
    return QStringLiteral("<!doctype html><title>%1</title><h1>%1</h1>").arg(title).toUtf8();
}

void scriptService(FakeService &service)
{
    service.answer("GET", QStringLiteral("/v1/organization/summary"),
                   {200, R"({"up_monitors":5,"down_monitors":1,"unavailable_monitors":1,"paused_monitors":1,)"
                         R"("total_monitors":8,"up_scheduled_tasks":3,"down_scheduled_tasks":1})"});
    service.answer(
        "GET", QStringLiteral("/v1/outages"),
        {200, QStringLiteral(R"({"outages":[)"
                             R"({"id":"out_1","objectType":"monitor","objectId":"mon_1",)"
                             R"("objectName":"Checkout API","open":true,"startedAt":"%1",)"
                             R"("acknowledgement":{"firstName":"Mara"}},)"
                             R"({"id":"out_2","objectType":"scheduled_task","objectId":"task_1",)"
                             R"("objectName":"Nightly invoice export","open":true,"startedAt":"%2"}]})")
                  .arg(ago(2 * 3600 + 5 * 60), ago(12 * 60))
                  .toUtf8()});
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
    FakeIdentityService identity({{QStringLiteral("user_demo"), QStringLiteral("Demo User"), {organization}}});

    const QString address = service.url().toString();
    printSetting("KORVANE_API_URL", address);
    printSetting("KORVANE_WEB_URL", address);
    printSetting("KORVANE_CLERK_KEY", identity.publishableKey());
    std::fflush(stdout);
    return application.exec();
}
