#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace korvane::platform {

// The journal fields of one message: MESSAGE, PRIORITY (syslog level), SYSLOG_IDENTIFIER and
// CATEGORY, the category without the application's "korvane." prefix.
QList<QByteArray> journalFields(const QByteArray &identifier, QtMsgType type, const char *category,
                                const QString &message);

// Sends every Qt log message to the journal under the identifier; where there is no journal, to
// stderr in Qt's format.
void installJournalLog(const QString &identifier);

} // namespace korvane::platform
