#include "Platform/Linux/CallbackRelay.h"

#include "Platform/Clock.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace korvane::platform {
namespace {

const QByteArray reopenLine = QByteArrayLiteral("reopen");
const QByteArray takenAnswer = QByteArrayLiteral("taken\n");
const QByteArray refusedAnswer = QByteArrayLiteral("refused\n");

std::optional<struct stat> statOf(const QString &path)
{
    struct stat info
    {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

QString privateCacheFolder(const QString &bundleId)
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u'/' + bundleId;
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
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

// A socket file's address. A path too long for an address (a deep home folder, say) is reached
// through a descriptor of its folder, which the kernel resolves under /proc/self/fd.
class SocketAddress
{
public:
    explicit SocketAddress(const QString &path)
    {
        m_address.sun_family = AF_UNIX;
        QByteArray encoded = QFile::encodeName(path);
        if (encoded.size() >= qsizetype(sizeof m_address.sun_path)) {
            const QFileInfo file(path);
            m_folder = ::open(QFile::encodeName(file.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (m_folder < 0)
                return;
            encoded =
                "/proc/self/fd/" + QByteArray::number(m_folder) + '/' + QFile::encodeName(file.fileName());
        }
        if (encoded.isEmpty() || encoded.size() >= qsizetype(sizeof m_address.sun_path))
            return;
        std::memcpy(m_address.sun_path, encoded.constData(), size_t(encoded.size()));
        m_valid = true;
    }
    ~SocketAddress()
    {
        if (m_folder >= 0)
            ::close(m_folder);
    }
    SocketAddress(const SocketAddress &) = delete;
    SocketAddress &operator=(const SocketAddress &) = delete;

    bool isValid() const { return m_valid; }
    const sockaddr *get() const { return reinterpret_cast<const sockaddr *>(&m_address); }
    socklen_t size() const { return sizeof m_address; }

private:
    sockaddr_un m_address{};
    int m_folder = -1;
    bool m_valid = false;
};

// A local socket at the path once `use` (bind and listen, or connect) succeeds on it, or minus the
// error.
template <typename Use>
int socketAt(const QString &path, Use use)
{
    const SocketAddress address(path);
    if (!address.isValid())
        return -ENAMETOOLONG;
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0)
        return -errno;
    if (use(descriptor, address))
        return descriptor;
    const int error = errno;
    ::close(descriptor);
    return -error;
}

// A socket listening at the path, or minus the error.
int listeningSocket(const QString &path)
{
    return socketAt(path, [](int descriptor, const SocketAddress &address) {
        return ::bind(descriptor, address.get(), address.size()) == 0 &&
               ::listen(descriptor, CallbackRelay::connectionLimit) == 0;
    });
}

// Connected at once (a local connect does not wait), or minus the error: EAGAIN while the
// listener's queue is full, ECONNREFUSED when nobody listens.
int connectedSocket(const QString &path)
{
    return socketAt(path, [](int descriptor, const SocketAddress &address) {
        int connected = 0;
        do
            connected = ::connect(descriptor, address.get(), address.size());
        while (connected != 0 && errno == EINTR);
        return connected == 0;
    });
}

// Nobody listens at the path: a socket that a crashed instance left behind, or no socket at all.
bool nobodyListens(const QString &path)
{
    const int descriptor = connectedSocket(path);
    if (descriptor >= 0) {
        ::close(descriptor);
        return false;
    }
    return descriptor == -ECONNREFUSED;
}

// Worth another try: the instance is starting (no socket yet, or the old one not yet replaced) or busy.
bool isPassing(int error)
{
    return error == ENOENT || error == ECONNREFUSED || error == EAGAIN;
}

// Tells the sender and closes; false when the sender is no longer there to hear it.
bool answer(QLocalSocket &socket, const QByteArray &word)
{
    const bool heard = ::send(int(socket.socketDescriptor()), word.constData(), size_t(word.size()),
                              MSG_NOSIGNAL | MSG_DONTWAIT) == word.size();
    socket.disconnectFromServer();
    return heard;
}

} // namespace

QStringList CallbackRelay::folders(const QString &bundleId)
{
    QStringList folders;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        folders << runtime;
    folders << privateCacheFolder(bundleId);
    return folders;
}

QString CallbackRelay::socketPath(const QString &folder, const QString &bundleId)
{
    return QStringLiteral("%1/%2.%3.callback").arg(folder, bundleId).arg(::getuid());
}

QString CallbackRelay::lockFileName(const QString &bundleId)
{
    return QStringLiteral("%1.%2.lock").arg(bundleId).arg(::getuid());
}

QCoro::Task<CallbackRelay::HandOver> CallbackRelay::forwardToRunningInstance(QString socketPath, QUrl url,
                                                                             Clock &clock)
{
    return handOver(std::move(socketPath), url.toEncoded(), clock);
}

QCoro::Task<CallbackRelay::HandOver> CallbackRelay::reopenRunningInstance(QString socketPath, Clock &clock)
{
    return handOver(std::move(socketPath), reopenLine, clock);
}

QCoro::Task<CallbackRelay::HandOver> CallbackRelay::handOver(QString socketPath, QByteArray line,
                                                             Clock &clock)
{
    if (line.size() > longestLine || line.contains('\n'))
        co_return HandOver::refused;
    const Clock::TimePoint deadline = clock.now() + handOverBound;
    for (;;) {
        auto trying = tryHandOver(socketPath, line, clock, deadline);
        if (const std::optional<HandOver> outcome = co_await trying)
            co_return *outcome;
        if (clock.now() >= deadline)
            co_return HandOver::undelivered;
        auto pausing = clock.sleep(retryPause);
        co_await pausing;
    }
}

// One try; none when it is worth another.
QCoro::Task<std::optional<CallbackRelay::HandOver>> CallbackRelay::tryHandOver(const QString &socketPath,
                                                                               const QByteArray &line,
                                                                               Clock &clock,
                                                                               Clock::TimePoint deadline)
{
    const int descriptor = connectedSocket(socketPath);
    if (descriptor < 0)
        co_return isPassing(-descriptor) ? std::nullopt : std::optional(HandOver::undelivered);
    if (!peerIsThisUser(descriptor)) {
        ::close(descriptor);
        co_return std::nullopt;
    }
    QLocalSocket socket;
    if (!socket.setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        co_return std::nullopt;
    }
    QByteArray answered;
    QObject::connect(&socket, &QLocalSocket::readyRead, &socket, [&] {
        if (socket.bytesAvailable() > 0)
            answered += socket.readAll();
    });
    socket.write(line + '\n');
    std::stop_source waiting;
    closeAfter(&socket, clock, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock.now()),
               waiting.get_token());
    while (socket.state() != QLocalSocket::UnconnectedState && !answered.contains('\n'))
        co_await qCoro(&socket, &QLocalSocket::stateChanged);
    waiting.request_stop();
    if (socket.bytesAvailable() > 0)
        answered += socket.readAll();
    if (answered.startsWith(takenAnswer))
        co_return HandOver::taken;
    if (answered.startsWith(refusedAnswer))
        co_return HandOver::refused;
    // Closed unanswered: all places were taken, or the instance is ending.
    co_return std::nullopt;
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
    // Holding the lock, this is the only instance: whatever is left at the path is a crashed one's,
    // unless something still listens there, which is never taken away.
    if (listener == -EADDRINUSE && nobodyListens(m_path)) {
        QFile::remove(m_path);
        listener = listeningSocket(m_path);
    }
    if (listener < 0) {
        m_error = QStringLiteral("%1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(-listener)));
        return false;
    }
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
    closeAfter(socket, m_clock, idleLimit, idle->get_token());
}

QCoro::Task<> CallbackRelay::closeAfter(QPointer<QLocalSocket> socket, Clock &clock,
                                        std::chrono::milliseconds limit, std::stop_token stop)
{
    try {
        auto waiting = clock.sleep(limit, stop);
        const bool elapsed = co_await waiting;
        if (elapsed && socket)
            socket->abort();
    } catch (...) {
        // Nobody awaits this task.
    }
}

void CallbackRelay::readFrom(QLocalSocket &socket)
{
    if (socket.state() != QLocalSocket::ConnectedState)
        return;
    const qsizetype end = socket.peek(longestLine + 1).indexOf('\n');
    if (end < 0) {
        if (socket.bytesAvailable() > longestLine)
            answer(socket, refusedAnswer);
        return;
    }
    const QByteArray line = socket.read(end + 1).trimmed();
    // Taken only while the sender waits to hear it: one that gave up has said that it failed.
    if (line == reopenLine) {
        if (answer(socket, takenAnswer))
            Q_EMIT reopened();
        return;
    }
    const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
    if (!url.isValid()) {
        answer(socket, refusedAnswer);
        return;
    }
    if (answer(socket, takenAnswer))
        Q_EMIT received(url);
}

} // namespace korvane::platform
