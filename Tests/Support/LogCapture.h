#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace korvane::testing {

// Collects everything Qt's logging says while it lives, so a test can tell that a unit stayed quiet.
class LogCapture
{
public:
    LogCapture()
        : m_previous(qInstallMessageHandler(&LogCapture::record))
    {
        messages().clear();
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    static QStringList &messages()
    {
        static QStringList collected;
        return collected;
    }

private:
    static void record(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        messages().append(text);
    }

    QtMessageHandler m_previous;
};

} // namespace korvane::testing
