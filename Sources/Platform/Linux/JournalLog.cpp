#include "Platform/Linux/JournalLog.h"

#include <QFileInfo>
#include <QVarLengthArray>

#include <cstdio>
#include <sys/uio.h>
#include <systemd/sd-journal.h>

namespace korvane::platform {

namespace {

// Set once, before the handler is installed.
QByteArray journalIdentifier;
bool hasJournal = false;

int syslogPriority(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return 7;
    case QtInfoMsg:
        return 6;
    case QtWarningMsg:
        return 4;
    case QtCriticalMsg:
        return 3;
    case QtFatalMsg:
        return 2;
    }
    return 4;
}

QByteArray journalCategory(const char *category)
{
    const QByteArray name = category ? QByteArray(category) : QByteArray("default");
    const QByteArray ours = "korvane.";
    return name.startsWith(ours) ? name.sliced(ours.size()) : name;
}

bool sendToJournal(const QList<QByteArray> &fields)
{
    QVarLengthArray<iovec, 4> vectors;
    for (const QByteArray &field : fields)
        vectors.append(iovec{const_cast<char *>(field.constData()), size_t(field.size())});
    return sd_journal_sendv(vectors.constData(), int(vectors.size())) >= 0;
}

void journalHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (hasJournal && sendToJournal(journalFields(journalIdentifier, type, context.category, message)))
        return;
    const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace

QList<QByteArray> journalFields(const QByteArray &identifier, QtMsgType type, const char *category,
                                const QString &message)
{
    return {
        "MESSAGE=" + message.toUtf8(),
        "PRIORITY=" + QByteArray::number(syslogPriority(type)),
        "SYSLOG_IDENTIFIER=" + identifier,
        "CATEGORY=" + journalCategory(category),
    };
}

void installJournalLog(const QString &identifier)
{
    journalIdentifier = identifier.toUtf8();
    // Without its socket the journal library drops messages silently.
    hasJournal = QFileInfo::exists(QStringLiteral("/run/systemd/journal/socket"));
    qInstallMessageHandler(journalHandler);
}

} // namespace korvane::platform
