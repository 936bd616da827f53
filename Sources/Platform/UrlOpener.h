#pragma once

#include <QObject>
#include <QUrl>

namespace korvane::platform {

// Opens a web page in the user's default browser. Whatever the application shows in front first
// hears that a page is handed over, and can step aside so that the page gets the keyboard and the
// first click.
class UrlOpener : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void open(const QUrl &url)
    {
        Q_EMIT handingOver(url);
        openInBrowser(url);
    }

Q_SIGNALS:
    // Sent before the page is opened; receivers on the same thread have run when it opens.
    void handingOver(const QUrl &url);

protected:
    virtual void openInBrowser(const QUrl &url) = 0;
};

} // namespace korvane::platform
