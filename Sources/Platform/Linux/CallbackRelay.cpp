#include "Platform/Linux/CallbackRelay.h"

#include "Platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace korvane::platform {
namespace {

constexpr int connectBound = 1'000;
constexpr qsizetype longestUrl = 16 * 1024;
const QByteArray reopenLine = QByteArrayLiteral("reopen");

std::optional<struct stat> statOf(const QString &path)
{
    struct stat info
    {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

// This user's folder, where nobody else may write.
bool isPrivateFolder(const QString &path)
{
    const auto info = statOf(path);
    return info && S_ISDIR(info->st_mode) && info->st_uid == ::getuid() &&
           (info->st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString privateCacheFolder(const QString &bundleId)
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u'/' + bundleId;
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return isPrivateFolder(folder) ? folder : QString();
}

std::optional<std::pair<quint64, quint64>> fileIdentity(const QString &path)
{
    const auto info = statOf(path);
    if (!info)
        return std::nullopt;
    return std::pair<quint64, quint64>(info->st_dev, info->st_ino);
}

bool peerIsThisUser(qintptr descriptor)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::getuid();
}

// A socket listening at the path, or -1 with errno set.
int listeningSocket(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.isEmpty() || encoded.size() >= qsizetype(sizeof address.sun_path)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0)
        return -1;
    if (::bind(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
        ::listen(descriptor, CallbackRelay::connectionLimit) == 0)
        return descriptor;
    const int error = errno;
    ::close(descriptor);
    errno = error;
    return -1;
}

// Connected to the instance that serves the path, when it runs as this user; waits briefly.
std::unique_ptr<QLocalSocket> connectToOwnInstance(const QString &path)
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(path);
    if (!socket->waitForConnected(connectBound) || !peerIsThisUser(socket->socketDescriptor()))
        return nullptr;
    return socket;
}

bool sendLine(const QString &path, const QByteArray &line)
{
    const auto socket = connectToOwnInstance(path);
    if (!socket)
        return false;
    socket->write(line + '\n');
    if (!socket->waitForBytesWritten(connectBound))
        return false;
    socket->disconnectFromServer();
    return true;
}

} // namespace

QString CallbackRelay::socketPath(const QString &bundleId)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = isPrivateFolder(runtime) ? runtime : privateCacheFolder(bundleId);
    if (folder.isEmpty())
        return {};
    return QStringLiteral("%1/%2.%3.callback").arg(folder, bundleId).arg(::getuid());
}

bool CallbackRelay::forwardToRunningInstance(const QString &socketPath, const QUrl &url)
{
    return sendLine(socketPath, url.toEncoded());
}

bool CallbackRelay::reopenRunningInstance(const QString &socketPath)
{
    return sendLine(socketPath, reopenLine);
}

CallbackRelay::CallbackRelay(QString socketPath, Clock &clock, QObject *parent)
    : ReopenRequests(parent)
    , m_path(std::move(socketPath))
    , m_clock(clock)
{}

CallbackRelay::~CallbackRelay()
{
    m_stop.request_stop();
    if (m_listener < 0)
        return;
    m_notifier.reset();
    ::close(m_listener);
    if (m_socketFile && fileIdentity(m_path) == m_socketFile)
        QFile::remove(m_path);
}

bool CallbackRelay::listen()
{
    if (m_listener >= 0)
        return true;
    int listener = listeningSocket(m_path);
    if (listener < 0 && errno == EADDRINUSE && !connectToOwnInstance(m_path)) {
        // Left behind by an instance that has gone, or served by another user, who may not serve it.
        QFile::remove(m_path);
        listener = listeningSocket(m_path);
    }
    if (listener < 0)
        return false;
    m_listener = listener;
    m_socketFile = fileIdentity(m_path);
    m_notifier = std::make_unique<QSocketNotifier>(listener, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &CallbackRelay::acceptPending);
    return true;
}

void CallbackRelay::acceptPending()
{
    while (true) {
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Out of descriptors, say: the connection stays queued and the socket keeps listening.
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                m_notifier->setEnabled(false);
                resumeAccepting(this, m_clock, m_stop.get_token());
            }
            return;
        }
        if (m_connections >= connectionLimit || !peerIsThisUser(connection))
            ::close(connection);
        else
            serve(connection);
    }
}

QCoro::Task<> CallbackRelay::resumeAccepting(QPointer<CallbackRelay> relay, Clock &clock,
                                             std::stop_token stop)
{
    try {
        auto pausing = clock.sleep(acceptPause, stop);
        const bool elapsed = co_await pausing;
        if (!elapsed || !relay)
            co_return;
        relay->m_notifier->setEnabled(true);
        relay->acceptPending();
    } catch (...) {
        // Nobody awaits this task.
    }
}

void CallbackRelay::serve(int descriptor)
{
    auto *socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        socket->deleteLater();
        return;
    }
    ++m_connections;
    connect(socket, &QObject::destroyed, this, [this] { --m_connections; });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(*socket); });
    // The idle wait ends with the connection.
    auto idle = std::make_shared<std::stop_source>();
    connect(socket, &QObject::destroyed, socket, [idle] { idle->request_stop(); });
    closeWhenIdle(socket, m_clock, idle->get_token());
}

QCoro::Task<> CallbackRelay::closeWhenIdle(QPointer<QLocalSocket> socket, Clock &clock, std::stop_token stop)
{
    try {
        auto waiting = clock.sleep(idleLimit, stop);
        const bool elapsed = co_await waiting;
        if (elapsed && socket)
            socket->abort();
    } catch (...) {
        // Nobody awaits this task.
    }
}

void CallbackRelay::readFrom(QLocalSocket &socket)
{
    if (!socket.canReadLine()) {
        if (socket.bytesAvailable() > longestUrl)
            socket.abort();
        return;
    }
    const QByteArray line = socket.readLine(longestUrl).trimmed();
    socket.disconnectFromServer();
    if (line == reopenLine) {
        Q_EMIT reopened();
        return;
    }
    const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
    if (url.isValid())
        Q_EMIT received(url);
}

} // namespace korvane::platform
