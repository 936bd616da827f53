#include "Platform/Linux/XEmbedTrayIcon.h"

namespace korvane::platform {

XEmbedTrayIcon::XEmbedTrayIcon(QObject *parent)
    : TrayIcon(parent)
{
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // There is no menu: the panel holds every action, so a right or middle click opens it too.
        if (reason != QSystemTrayIcon::DoubleClick)
            Q_EMIT activated(m_icon.geometry());
    });
}

} // namespace korvane::platform
