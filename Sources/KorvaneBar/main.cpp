#include "KorvaneBar/Run.h"
#include "KorvaneBar/WindowPlatform.h"
#include "Platform/Linux/JournalLog.h"
#include "Platform/Linux/LinuxApplicationInfo.h"
#include "Platform/Linux/LinuxPlatform.h"
#include "Platform/Linux/ProcessMemory.h"

#include <QApplication>
#include <QProcessEnvironment>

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
    korvane::platform::installJournalLog(korvane::platform::LinuxApplicationInfo().bundleId());
    if (korvane::platform::LinuxPlatform::handOverToRunningInstance(QCoreApplication::arguments()))
        return 0;
    const korvane::platform::LinuxPlatform platform;
    return korvane::bar::run(application, platform.ports(), QProcessEnvironment::systemEnvironment());
}
