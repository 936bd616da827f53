#pragma once

#include "Platform/Clock.h"
#include "Platform/ReopenRequests.h"

#include <QCoroTask>
#include <QPointer>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>

class QLocalSocket;

namespace korvane::platform {

// One instance per user. The desktop starts the application again with the URL that the browser
// returned to, or the user simply starts it again; that second start hands the URL, or the request
// to show itself, to the instance already running, over a local socket that only this user can
// reach, and exits. Both ends check that the other is the same user. Which process is the instance
// is decided by an InstanceLock in the socket's folder, taken before the relay listens.
class CallbackRelay : public ReopenRequests
{
    Q_OBJECT

public:
    // A connection that has not said what it wants by then is closed.
    static constexpr std::chrono::seconds idleLimit{5};
    // Connections served at once; any beyond are closed at once, and their senders try again.
    static constexpr int connectionLimit = 8;
    // After the process ran out of descriptors, accepting resumes this much later.
    static constexpr std::chrono::seconds acceptPause{1};
    // A second start tries to hand over this long, while the instance starts up or is busy: longer
    // than idleLimit, so that places held by connections that say nothing come free within it,
    static constexpr std::chrono::seconds handOverBound{8};
    // pausing this long between tries.
    static constexpr std::chrono::milliseconds retryPause{50};
    // The longest line taken; a longer one is refused, never cut.
    static constexpr qsizetype longestLine = 16 * 1024;

    enum class HandOver {
        taken,       // the instance answered that it took it
        refused,     // the instance refused it: too long, or no URL
        undelivered, // no instance of this user took it within the bound
    };

    // Where the socket and its lock may lie, best first: $XDG_RUNTIME_DIR when that folder is the
    // user's own and nobody else may write to it, then a folder of the user's own (mode 0700) in
    // the user's cache folder. Never the shared temporary folder.
    static QStringList folders(const QString &bundleId);
    // "<bundle id>.<user id>.callback" and "<bundle id>.<user id>.lock" in one of those folders.
    static QString socketPath(const QString &folder, const QString &bundleId);
    static QString lockFileName(const QString &bundleId);

    // For a second start: retried until the instance answers, or handOverBound passes on the clock.
    static QCoro::Task<HandOver> forwardToRunningInstance(QString socketPath, QUrl url, Clock &clock);
    static QCoro::Task<HandOver> reopenRunningInstance(QString socketPath, Clock &clock);

    // The clock outlives the relay.
    CallbackRelay(QString socketPath, Clock &clock, QObject *parent = nullptr);
    ~CallbackRelay() override;

    // Serves the socket, taking over one that a crashed instance left behind, but never one that
    // is served; false when it cannot be served, with the reason in errorString(). Call only while
    // holding the instance lock.
    bool listen();
    QString errorString() const { return m_error; }

Q_SIGNALS:
    void received(const QUrl &url);

private:
    void acceptPending();
    void serve(int descriptor);
    void readFrom(QLocalSocket &socket);
    static QCoro::Task<HandOver> handOver(QString socketPath, QByteArray line, Clock &clock);
    static QCoro::Task<std::optional<HandOver>> tryHandOver(const QString &socketPath, const QByteArray &line,
                                                            Clock &clock, Clock::TimePoint deadline);
    static QCoro::Task<> resumeAccepting(QPointer<CallbackRelay> relay, Clock &clock, std::stop_token stop);
    static QCoro::Task<> closeAfter(QPointer<QLocalSocket> socket, Clock &clock,
                                    std::chrono::milliseconds limit, std::stop_token stop);

    QString m_path;
    QString m_error;
    Clock &m_clock;
    int m_listener = -1;
    // The socket file as this instance made it, so that only that one is removed at the end.
    std::optional<std::pair<quint64, quint64>> m_socketFile;
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_connections = 0;
    std::stop_source m_stop;
};

} // namespace korvane::platform
