#include "KorvaneBar/Run.h"
#include "KorvaneBar/WindowPlatform.h"
#include "Platform/Linux/HostnamedApplicationInfo.h"
#include "Platform/Linux/JournalLog.h"
#include "Platform/Linux/LinuxPlatform.h"
#include "Platform/Linux/ProcessMemory.h"
#include "Platform/Linux/SingleInstance.h"
#include "Platform/Linux/SystemClock.h"

#include <QApplication>
#include <QCoroTask>
#include <QDBusConnection>
#include <QProcessEnvironment>

#include <cstdio>

namespace {

using korvane::platform::CallbackRelay;

// What a second start does instead of running: its exit code.
int handOver(const QString &socketPath)
{
    if (socketPath.isEmpty()) {
        std::fputs("korvane-bar: another instance runs, but nothing can be handed over to it\n", stderr);
        return 1;
    }
    korvane::platform::SystemClock clock;
    const CallbackRelay::HandOver outcome =
        QCoro::waitFor(korvane::platform::LinuxPlatform::handOverToRunningInstance(
            QCoreApplication::arguments(), socketPath, clock));
    switch (outcome) {
    case CallbackRelay::HandOver::taken:
        return 0;
    case CallbackRelay::HandOver::refused:
        std::fputs("korvane-bar: the running instance refused what this start handed over\n", stderr);
        return 1;
    case CallbackRelay::HandOver::undelivered:
        break;
    }
    std::fputs("korvane-bar: another instance runs, but did not take the hand-over in time\n", stderr);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    korvane::platform::useOneMallocArena();
    const QByteArray qtPlatform = korvane::bar::preferredQtPlatform(QProcessEnvironment::systemEnvironment(),
                                                                    QByteArrayList(argv, argv + argc));
    if (!qtPlatform.isEmpty())
        qputenv("QT_QPA_PLATFORM", qtPlatform);
    QApplication application(argc, argv);
    // Only for this process: a browser opened for the sign-in takes the display of its own choice.
    if (!qtPlatform.isEmpty())
        qunsetenv("QT_QPA_PLATFORM");
    const QString bundleId = korvane::platform::HostnamedApplicationInfo().bundleId();
    korvane::platform::installJournalLog(bundleId);
    const auto instance = korvane::platform::SingleInstance::claim(bundleId, QDBusConnection::sessionBus());
    if (!instance.isFirst())
        return handOver(instance.socketPath());
    const korvane::platform::LinuxPlatform platform(instance.socketPath());
    return korvane::bar::run(application, platform.ports(), QProcessEnvironment::systemEnvironment());
}
