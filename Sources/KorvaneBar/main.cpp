#include "App.h"
#include "Platform/JournalLog.h"
#include "Platform/LinuxApplicationInfo.h"
#include "Platform/LinuxPlatform.h"

#include <QApplication>
#include <QProcessEnvironment>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    korvane::platform::installJournalLog(korvane::platform::LinuxApplicationInfo().bundleId());
    if (korvane::platform::LinuxPlatform::handOverToRunningInstance(QCoreApplication::arguments()))
        return 0;
    const korvane::platform::LinuxPlatform platform;
    return korvane::bar::run(application, platform.ports(), QProcessEnvironment::systemEnvironment());
}
