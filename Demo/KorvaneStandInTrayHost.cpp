// A stand-in for a desktop panel's StatusNotifierItem tray on the session bus, for the scripts that
// try the real application under a tray that reports where a click was: it takes the
// StatusNotifierWatcher's name with a registered host, reads the icon of every item that registers,
// and clicks an item when told on standard input. One line on standard output per event:
//   ready                               the watcher's name is taken
//   registered <service>                an item registered
//   shown <service> <w>x<h> ...         its icon's images were read (the tray would show it now)
//   answered <method> <service> <reply> a click was answered ("ok" or the error's name)
// Commands, one per line: "<method> <x> <y>" (Activate, SecondaryActivate, ContextMenu) for the
// item that registered last, and "quit".

#include "Support/StandInStatusNotifierHost.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

using korvane::testing::StandInStatusNotifierHost;

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QCoro::Task<> show(StandInStatusNotifierHost &host, QString service)
{
    auto reading = host.readIcon(service);
    const korvane::platform::StatusNotifierImages images = co_await reading;
    if (images.isEmpty()) {
        say(QStringLiteral("no-icon ") + service);
        co_return;
    }
    QStringList sizes;
    for (const auto &image : images)
        sizes.append(QStringLiteral("%1x%2").arg(image.width).arg(image.height));
    say(QStringLiteral("shown %1 %2").arg(service, sizes.join(QLatin1Char(' '))));
}

QCoro::Task<> click(StandInStatusNotifierHost &host, QString service, QString method, int x, int y)
{
    auto calling = host.callItem(service, method, {x, y});
    const QDBusMessage answer = co_await calling;
    say(QStringLiteral("answered %1 %2 %3")
            .arg(method, service,
                 answer.type() == QDBusMessage::ReplyMessage ? QStringLiteral("ok") : answer.errorName()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    StandInStatusNotifierHost host(QDBusConnection::sessionBus());
    if (!host.start()) {
        std::fputs("korvane-stand-in-tray-host: cannot take the watcher's name on the session bus\n", stderr);
        return 1;
    }
    QObject::connect(&host, &StandInStatusNotifierHost::StatusNotifierItemRegistered,
                     [&host](const QString &service) {
                         say(QStringLiteral("registered ") + service);
                         show(host, service);
                     });

    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            commands.setEnabled(false);
            return;
        }
        for (const QByteArray &line : QByteArray(buffer, got).split('\n')) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.constFirst() == "quit")
                QCoreApplication::quit();
            else if (words.size() == 3 && !host.registrations().isEmpty())
                click(host, host.registrations().constLast().service, QString::fromUtf8(words[0]),
                      words[1].toInt(), words[2].toInt());
        }
    });
    say(QStringLiteral("ready"));
    return application.exec();
}
