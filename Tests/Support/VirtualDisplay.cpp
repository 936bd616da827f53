#include "VirtualDisplay.h"

#include "Support/Await.h"

namespace korvane::testing {

VirtualDisplay::VirtualDisplay()
{
    // -displayfd: the server picks a free display and writes its number once it accepts clients.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
    if (!m_server.waitForStarted(int(defaultBound.count())))
        qFatal("VirtualDisplay: Xvfb did not start: %s", qPrintable(m_server.errorString()));
    while (!m_server.canReadLine()) {
        if (!m_server.waitForReadyRead(int(defaultBound.count())))
            qFatal("VirtualDisplay: Xvfb named no display");
    }
    m_name = u':' + QString::fromLatin1(m_server.readLine()).trimmed();
}

VirtualDisplay::~VirtualDisplay()
{
    m_server.terminate();
    if (!m_server.waitForFinished(int(defaultBound.count())))
        m_server.kill();
}

} // namespace korvane::testing
