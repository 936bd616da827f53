#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QUrl>

namespace korvane::platform {

// Single instance for URL callbacks: the desktop starts the application again with the URL that the
// browser returned to, and that second start hands the URL over to the instance already running, over
// a local socket that only this user can reach, and exits.
class CallbackRelay : public QObject
{
    Q_OBJECT

public:
    // "<folder>/<bundle id>.<user id>.callback" in $XDG_RUNTIME_DIR, or without it in a folder of the
    // user's own (mode 0700) in the user's cache folder. Never in the shared temporary folder.
    static QString socketPath(const QString &bundleId);

    explicit CallbackRelay(QString socketPath, QObject *parent = nullptr);

    // Serves the socket, taking over one that a crashed instance left behind; false when another
    // instance serves it or it cannot be served.
    bool listen();
    // For the second start, before its event loop runs (it waits briefly); true when the running
    // instance took the URL.
    bool forwardToRunningInstance(const QUrl &url);

Q_SIGNALS:
    void received(const QUrl &url);

private:
    void accept();
    bool isServedElsewhere() const;

    QString m_path;
    QLocalServer m_server;
};

} // namespace korvane::platform
