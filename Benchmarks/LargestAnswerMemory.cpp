// The memory that reading the largest accepted outages answer costs: the API reads, over loopback, an
// answer of open outages just under the answer bound, served from a child process so that the server's
// copies of it are not counted. Prints the peak (VmHWM) before and after the read, and the resident
// memory after it and after the heap is trimmed, with the records kept and dropped, in kB. Run it alone:
// korvane-largest-answer-memory.

#include "KorvaneCore/API/API.h"
#include "Support/Answers.h"
#include "Support/Await.h"
#include "Support/FakeService.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>

#include <cstdio>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace korvane;

Outage outage(int i)
{
    const QDateTime tenOClock(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC);
    const QString n = QString::number(i);
    std::optional<Outage::Acknowledgement> acknowledgement;
    if (i % 4 == 0)
        acknowledgement = Outage::Acknowledgement{QStringLiteral("Ada")};
    return Outage{.id = QStringLiteral("outage-") + n,
                  .objectType = i % 3 ? Outage::ObjectType::monitor : Outage::ObjectType::scheduledTask,
                  .objectId = QStringLiteral("object-") + n,
                  .objectName = QStringLiteral("Checkout service ") + n,
                  .open = true,
                  .startedAt = tenOClock.addSecs(60 * (i % 60)).addMSecs(123),
                  .acknowledgement = acknowledgement};
}

// As many open outages as fit under the bound.
QByteArray largestAnswer(qint64 bound)
{
    // The answer is the list's frame, each outage as it is written alone, and a comma between two.
    const qint64 frame = testing::outagesAnswer({}).size();
    QList<Outage> outages;
    for (qint64 size = frame;;) {
        const Outage next = outage(int(outages.size()));
        const qint64 written = testing::outagesAnswer({next}).size() - frame + (outages.isEmpty() ? 0 : 1);
        if (size + written > bound)
            break;
        size += written;
        outages.append(next);
    }
    QByteArray body = testing::outagesAnswer(outages);
    while (body.size() > bound) {
        outages.removeLast();
        body = testing::outagesAnswer(outages);
    }
    std::fprintf(stderr, "answer: %lld outages, %lld bytes, bound %lld\n", qint64(outages.size()),
                 qint64(body.size()), bound);
    return body;
}

long statusField(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(qstrlen(name)).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The server's process: answers every read, writes its port to the pipe and serves until killed.
[[noreturn]] void serve(int argc, char **argv, int portPipe)
{
    QCoreApplication application(argc, argv);
    testing::FakeService service;
    service.answer("GET", QStringLiteral("/v1/organization/summary"),
                   {200, testing::storedAnswer(u"summary/all-up")});
    service.answer("GET", QStringLiteral("/v1/outages"),
                   {200, largestAnswer(TransferBounds{}.largestAnswer)});
    const quint16 port = service.port();
    if (write(portPipe, &port, sizeof port) != sizeof port)
        std::_Exit(1);
    application.exec();
    std::_Exit(0);
}

QCoro::Task<std::optional<QString>> someToken()
{
    co_return std::optional<QString>(QStringLiteral("token"));
}

} // namespace

int main(int argc, char **argv)
{
    // As the application does: one heap for every thread.
    mallopt(M_ARENA_MAX, 1);
    int portPipe[2];
    if (pipe(portPipe) != 0)
        return 1;
    const pid_t server = fork();
    if (server == 0)
        serve(argc, argv, portPipe[1]);
    quint16 port = 0;
    if (read(portPipe[0], &port, sizeof port) != sizeof port)
        return 1;

    QCoreApplication application(argc, argv);
    QNetworkAccessManager network;
    const API api(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), &network, someToken);
    const long before = statusField("VmHWM:");
    auto outcome = testing::finish(api.organizationState(), std::chrono::minutes(5));
    const long peak = statusField("VmHWM:");
    const long resident = statusField("VmRSS:");
    const qsizetype outages = outcome.succeeded() ? outcome.value->outages.size() : -1;
    // The replies go once the event loop has turned.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    malloc_trim(0);
    const long keptTrimmed = statusField("VmRSS:");
    outcome.value.reset();
    malloc_trim(0);
    const long droppedTrimmed = statusField("VmRSS:");
    std::printf("outages read: %lld\npeak before: %ld kB\npeak after: %ld kB\nresident after: %ld kB\n"
                "resident after trim, records kept: %ld kB\nresident after trim, records dropped: %ld kB\n",
                qint64(outages), before, peak, resident, keptTrimmed, droppedTrimmed);
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return outages > 0 ? 0 : 1;
}
