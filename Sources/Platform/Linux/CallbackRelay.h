#pragma once

#include "Platform/ReopenRequests.h"

#include <QCoroTask>
#include <QPointer>
#include <QSocketNotifier>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>

class QLocalSocket;

namespace korvane::platform {

class Clock;

// One instance per user. The desktop starts the application again with the URL that the browser
// returned to, or the user simply starts it again; that second start hands the URL, or the request
// to show itself, to the instance already running, over a local socket that only this user can
// reach, and exits. Both ends check that the other is the same user.
class CallbackRelay : public ReopenRequests
{
    Q_OBJECT

public:
    // A connection that has not said what it wants by then is closed.
    static constexpr std::chrono::seconds idleLimit{5};
    // Connections served at once; any beyond are closed at once.
    static constexpr int connectionLimit = 8;
    // After the process ran out of descriptors, accepting resumes this much later.
    static constexpr std::chrono::seconds acceptPause{1};

    // "<folder>/<bundle id>.<user id>.callback" in $XDG_RUNTIME_DIR when that folder is the user's own
    // and nobody else may write to it, else in a folder of the user's own (mode 0700) in the user's
    // cache folder; empty when neither can be had. Never in the shared temporary folder.
    static QString socketPath(const QString &bundleId);

    // For the second start, before its event loop runs (each waits briefly): true when an instance
    // of this user took the URL, or the request to show itself.
    static bool forwardToRunningInstance(const QString &socketPath, const QUrl &url);
    static bool reopenRunningInstance(const QString &socketPath);

    // The clock outlives the relay.
    CallbackRelay(QString socketPath, Clock &clock, QObject *parent = nullptr);
    ~CallbackRelay() override;

    // Serves the socket, taking over one that a crashed instance left behind; false when another
    // instance of this user serves it or it cannot be served.
    bool listen();

Q_SIGNALS:
    void received(const QUrl &url);

private:
    void acceptPending();
    void serve(int descriptor);
    void readFrom(QLocalSocket &socket);
    static QCoro::Task<> resumeAccepting(QPointer<CallbackRelay> relay, Clock &clock, std::stop_token stop);
    static QCoro::Task<> closeWhenIdle(QPointer<QLocalSocket> socket, Clock &clock, std::stop_token stop);

    QString m_path;
    Clock &m_clock;
    int m_listener = -1;
    // The socket file as this instance made it, so that only that one is removed at the end.
    std::optional<std::pair<quint64, quint64>> m_socketFile;
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_connections = 0;
    std::stop_source m_stop;
};

} // namespace korvane::platform
