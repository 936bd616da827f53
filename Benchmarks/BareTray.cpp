// A bare tray program, started the way the application is: the floor of its start to icon visible.
// Given an address, it is the floor of the memory figures too, doing what any tray program of this kind
// must and nothing more: besides the icon, a line of text drawn once in a window that then closes, and
// one HTTP request every poll interval whose answer is read whole.
// Usage: korvane-bare-tray [URL]

#include "KorvaneBar/SharedConstants.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace {

// Draws its text once and closes, as a panel opened and closed again would.
class TextOnce final : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("All systems are up · 5 monitors"));
        QTimer::singleShot(0, this, &QWidget::close);
    }
};

void request(QNetworkAccessManager &network, const QUrl &url)
{
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
        reply->readAll();
        reply->deleteLater();
    });
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap image(22, 22);
    image.fill(Qt::darkGreen);
    QSystemTrayIcon icon{QIcon(image)};
    icon.show();

    TextOnce text;
    QNetworkAccessManager network;
    QTimer polling;
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1) {
        text.resize(korvane::bar::shared::panelWidth, 80);
        text.show();
        const QUrl url(arguments.at(1));
        QObject::connect(&polling, &QTimer::timeout, &network, [&network, url] { request(network, url); });
        polling.start(korvane::bar::shared::pollInterval);
        request(network, url);
    }
    return application.exec();
}
