#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace korvane::testing {

// Collects everything Qt's logging says while it lives, so a test can tell that a unit stayed quiet
// or said exactly what it should.
class LogCapture
{
public:
    struct Line
    {
        QtMsgType type;
        QByteArray category;
        QString message;
    };

    LogCapture()
        : m_previous(qInstallMessageHandler(&LogCapture::record))
    {
        messages().clear();
        lines().clear();
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    static QStringList &messages()
    {
        static QStringList collected;
        return collected;
    }

    static QList<Line> &lines()
    {
        static QList<Line> collected;
        return collected;
    }

    // The messages of one category, in order.
    static QStringList messages(const QByteArray &category)
    {
        QStringList found;
        for (const Line &line : std::as_const(lines())) {
            if (line.category == category)
                found.append(line.message);
        }
        return found;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        messages().append(text);
        lines().append(Line{type, QByteArray(context.category), text});
    }

    QtMessageHandler m_previous;
};

} // namespace korvane::testing
