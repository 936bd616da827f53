#include "App.h"
#include "Platform/JournalLog.h"
#include "Platform/LinuxApplicationInfo.h"
#include "Platform/LinuxPlatform.h"
#include "Platform/ProcessMemory.h"

#include <QApplication>
#include <QProcessEnvironment>

int main(int argc, char **argv)
{
    korvane::platform::useOneMallocArena();
    QApplication application(argc, argv);
    korvane::platform::installJournalLog(korvane::platform::LinuxApplicationInfo().bundleId());
    if (korvane::platform::LinuxPlatform::forwardCallback(QCoreApplication::arguments()))
        return 0;
    const korvane::platform::LinuxPlatform platform;
    return korvane::bar::run(application, platform.ports(), QProcessEnvironment::systemEnvironment());
}
