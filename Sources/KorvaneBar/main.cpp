#include "App.h"
#include "Platform/LinuxPlatform.h"
#include "Platform/UnavailableIdentityClient.h"

#include <QApplication>
#include <QProcessEnvironment>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    korvane::platform::LinuxPlatform platform;
    korvane::platform::UnavailableIdentityClient identity;
    korvane::platform::Ports ports = platform.ports();
    ports.identity = &identity;
    return korvane::bar::run(application, ports, QProcessEnvironment::systemEnvironment());
}
