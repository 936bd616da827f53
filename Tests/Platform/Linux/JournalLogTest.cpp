#include "Platform/Linux/JournalLog.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryFile>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace korvane::platform;

namespace {

const QByteArray identifier = "com.korvane.KorvaneBar";

Q_LOGGING_CATEGORY(pushLog, "korvane.push")

TEST(JournalLog, FieldsCarryMessagePriorityIdentifierAndCategory)
{
    struct Case
    {
        QtMsgType type;
        const char *category;
        QString message;
        QList<QByteArray> fields;
    };
    const Case cases[] = {
        {QtInfoMsg,
         "korvane.push",
         QStringLiteral("APNs token received"),
         {"MESSAGE=APNs token received", "PRIORITY=6", "SYSLOG_IDENTIFIER=" + identifier, "CATEGORY=push"}},
        {QtCriticalMsg,
         "korvane.push",
         QStringLiteral("APNs registration failed: Zeitüberschreitung"),
         {"MESSAGE=APNs registration failed: Zeit\xc3\xbc"
          "berschreitung",
          "PRIORITY=3", "SYSLOG_IDENTIFIER=" + identifier, "CATEGORY=push"}},
        {QtWarningMsg,
         "qt.dbus.integration",
         QStringLiteral("line one\nline two"),
         {"MESSAGE=line one\nline two", "PRIORITY=4", "SYSLOG_IDENTIFIER=" + identifier,
          "CATEGORY=qt.dbus.integration"}},
        {QtDebugMsg,
         "default",
         QStringLiteral("50% done"),
         {"MESSAGE=50% done", "PRIORITY=7", "SYSLOG_IDENTIFIER=" + identifier, "CATEGORY=default"}},
        {QtFatalMsg,
         nullptr,
         QStringLiteral("gone"),
         {"MESSAGE=gone", "PRIORITY=2", "SYSLOG_IDENTIFIER=" + identifier, "CATEGORY=default"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(journalFields(identifier, c.type, c.category, c.message), c.fields);
    }
}

// Points stderr at a file for as long as it lives.
class StderrCapture
{
public:
    StderrCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }

    QByteArray text()
    {
        restore();
        QFile file(m_file.fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

TEST(JournalLog, WritesToStderrWhereThereIsNoJournal)
{
    if (QFileInfo::exists(QStringLiteral("/run/systemd/journal/socket")))
        GTEST_SKIP() << "this machine has a journal";

    StderrCapture capture;
    installJournalLog(QString::fromUtf8(identifier));
    qCInfo(pushLog) << "APNs token received";
    qInstallMessageHandler(nullptr);

    EXPECT_EQ(capture.text(), "korvane.push: APNs token received\n");
}

} // namespace
