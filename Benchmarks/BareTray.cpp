// The floor of the memory figure: a Qt tray program with one icon and nothing else, started the way
// the application is.

#include <QApplication>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap image(22, 22);
    image.fill(Qt::darkGreen);
    QSystemTrayIcon icon{QIcon(image)};
    icon.show();
    return application.exec();
}
