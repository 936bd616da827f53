#include "Support/VirtualDisplay.h"

#include "Support/Await.h"

#include <csignal>
#include <sys/prctl.h>

namespace korvane::testing {

VirtualDisplay::VirtualDisplay()
{
    // A test that is killed (a hang that meets ctest's timeout) takes its server with it.
    m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // -displayfd: the server picks a free display and writes its number once it accepts clients.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
    if (waitUntil([this] { return m_server.canReadLine() || m_server.state() == QProcess::NotRunning; }) &&
        m_server.canReadLine())
        m_name = ':' + m_server.readLine().trimmed();
}

VirtualDisplay::~VirtualDisplay()
{
    m_server.terminate();
    if (!m_server.waitForFinished(int(defaultBound.count())))
        m_server.kill();
}

} // namespace korvane::testing
