#include "Platform/CallbackRelay.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace korvane::platform {
namespace {

constexpr int connectBound = 1'000;
constexpr qsizetype longestUrl = 16 * 1024;

QString userFolderFallback(const QString &bundleId)
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u'/' + bundleId;
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

} // namespace

QString CallbackRelay::socketPath(const QString &bundleId)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = runtime.isEmpty() ? userFolderFallback(bundleId) : runtime;
    return QStringLiteral("%1/%2.%3.callback").arg(folder, bundleId).arg(getuid());
}

CallbackRelay::CallbackRelay(QString socketPath, QObject *parent)
    : QObject(parent)
    , m_path(std::move(socketPath))
{
    // No socket options: with them Qt renames its socket over whatever is at the path, another
    // instance's included. The folder is the user's own.
    connect(&m_server, &QLocalServer::newConnection, this, &CallbackRelay::accept);
}

bool CallbackRelay::listen()
{
    if (m_server.listen(m_path))
        return true;
    if (m_server.serverError() != QAbstractSocket::AddressInUseError || isServedElsewhere())
        return false;
    QLocalServer::removeServer(m_path);
    return m_server.listen(m_path);
}

bool CallbackRelay::isServedElsewhere() const
{
    QLocalSocket probe;
    probe.connectToServer(m_path);
    return probe.waitForConnected(connectBound);
}

bool CallbackRelay::forwardToRunningInstance(const QUrl &url)
{
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(connectBound))
        return false;
    socket.write(url.toEncoded() + '\n');
    if (!socket.waitForBytesWritten(connectBound))
        return false;
    socket.disconnectFromServer();
    return true;
}

void CallbackRelay::accept()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > longestUrl)
                    socket->abort();
                return;
            }
            const QUrl url = QUrl::fromEncoded(socket->readLine(longestUrl).trimmed(), QUrl::StrictMode);
            socket->disconnectFromServer();
            if (url.isValid())
                Q_EMIT received(url);
        });
    }
}

} // namespace korvane::platform
