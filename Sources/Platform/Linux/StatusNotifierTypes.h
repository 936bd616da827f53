#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

class QDBusArgument;
class QIcon;
class QImage;

namespace korvane::platform {

// One image as a StatusNotifierItem hands it to the tray (D-Bus `(iiay)`): ARGB32 pixels, each in
// network byte order, row after row.
struct StatusNotifierImage
{
    int width = 0;
    int height = 0;
    QByteArray pixels;

    friend bool operator==(const StatusNotifierImage &, const StatusNotifierImage &) = default;
};

using StatusNotifierImages = QList<StatusNotifierImage>;

// The item's tooltip (D-Bus `(sa(iiay)ss)`): an icon name, images, a title and a longer text.
struct StatusNotifierToolTip
{
    QString iconName;
    StatusNotifierImages images;
    QString title;
    QString text;

    friend bool operator==(const StatusNotifierToolTip &, const StatusNotifierToolTip &) = default;
};

// One image per size the icon holds, at exactly that many pixels: trays do not scale them.
StatusNotifierImages statusNotifierImages(const QIcon &icon);
// Back to an image; a null image when the pixels do not fill the size.
QImage toImage(const StatusNotifierImage &image);

// Lets QtDBus marshal both types; call before exporting or reading them.
void registerStatusNotifierTypes();

QDBusArgument &operator<<(QDBusArgument &argument, const StatusNotifierImage &image);
const QDBusArgument &operator>>(const QDBusArgument &argument, StatusNotifierImage &image);
QDBusArgument &operator<<(QDBusArgument &argument, const StatusNotifierToolTip &toolTip);
const QDBusArgument &operator>>(const QDBusArgument &argument, StatusNotifierToolTip &toolTip);

} // namespace korvane::platform

Q_DECLARE_METATYPE(korvane::platform::StatusNotifierImage)
Q_DECLARE_METATYPE(korvane::platform::StatusNotifierToolTip)
