#include "Platform/Linux/StatusNotifierItem.h"

#include "Platform/Linux/StatusNotifierTypes.h"

#include <QCoreApplication>
#include <QCoroDBus>
#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <functional>

namespace korvane::platform {
namespace {

QString uniqueServiceName()
{
    static std::atomic<int> made{0};
    return QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++made);
}

} // namespace

// What the tray reads and calls. Every property and signal here is part of the D-Bus interface.
class StatusNotifierItemAdaptor final : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ noName)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QString IconName READ noName)
    Q_PROPERTY(korvane::platform::StatusNotifierImages IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ noName)
    Q_PROPERTY(korvane::platform::StatusNotifierImages OverlayIconPixmap READ noImages)
    Q_PROPERTY(QString AttentionIconName READ noName)
    Q_PROPERTY(korvane::platform::StatusNotifierImages AttentionIconPixmap READ noImages)
    Q_PROPERTY(QString AttentionMovieName READ noName)
    Q_PROPERTY(korvane::platform::StatusNotifierToolTip ToolTip READ toolTip)

public:
    StatusNotifierItemAdaptor(QObject *item, QString id, std::function<void(int, int)> clicked)
        : QDBusAbstractAdaptor(item)
        , m_id(std::move(id))
        , m_clicked(std::move(clicked))
    {}

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return m_id; }
    QString title() const { return m_title; }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString noName() const { return {}; }
    bool itemIsMenu() const { return false; }
    StatusNotifierImages iconPixmap() const { return m_images; }
    StatusNotifierImages noImages() const { return {}; }
    StatusNotifierToolTip toolTip() const { return {QString(), {}, m_title, QString()}; }

    void setImages(StatusNotifierImages images)
    {
        m_images = std::move(images);
        Q_EMIT NewIcon();
    }
    void setTitle(const QString &title)
    {
        m_title = title;
        Q_EMIT NewTitle();
        Q_EMIT NewToolTip();
    }

public Q_SLOTS:
    void Activate(int x, int y) { m_clicked(x, y); }
    void SecondaryActivate(int x, int y) { m_clicked(x, y); }
    // There is no menu: the panel holds every action, so a right click opens it too.
    void ContextMenu(int x, int y) { m_clicked(x, y); }
    void Scroll(int, const QString &) {}

Q_SIGNALS:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString &status);

private:
    const QString m_id;
    const std::function<void(int, int)> m_clicked;
    QString m_title;
    StatusNotifierImages m_images;
};

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, const QString &id, QObject *parent)
    : TrayIcon(parent)
    , m_bus(std::move(bus))
    , m_serviceName(uniqueServiceName())
    , m_adaptor(new StatusNotifierItemAdaptor(this, id, [this](int x, int y) { activate(x, y); }))
{
    registerStatusNotifierTypes();
}

StatusNotifierItem::~StatusNotifierItem()
{
    if (!m_shown)
        return;
    m_bus.unregisterObject(objectPath.toString());
    // Not awaited: the tray learns from the name's release that the item is gone.
    QDBusMessage release = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReleaseName"));
    release << m_serviceName;
    m_bus.send(release);
}

void StatusNotifierItem::setIcon(const QIcon &icon)
{
    m_icon = icon;
    m_adaptor->setImages(statusNotifierImages(icon));
}

void StatusNotifierItem::setToolTip(const QString &text)
{
    m_toolTip = text;
    m_adaptor->setTitle(text);
}

void StatusNotifierItem::show()
{
    if (m_shown)
        return;
    m_shown = true;
    if (!m_bus.registerObject(objectPath.toString(), this, QDBusConnection::ExportAdaptors))
        qWarning("The tray icon cannot be offered on the session bus: %s",
                 qPrintable(m_bus.lastError().message()));
    // A watcher that starts later (a restarted panel) knows no items: register with each one.
    auto *watchers = new QDBusServiceWatcher(watcherService.toString(), m_bus,
                                             QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watchers, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                if (!newOwner.isEmpty())
                    registerWithWatcher();
            });
    takeName();
}

void StatusNotifierItem::activate(int x, int y)
{
    // Trays that do not know where the click was send (0, 0). Any program on the bus may call, so
    // the point is bounded before a rectangle is made of it.
    if (x == 0 && y == 0) {
        Q_EMIT activated(QRect());
        return;
    }
    Q_EMIT activated(QRect(bounded(x), bounded(y), 1, 1));
}

QCoro::Task<> StatusNotifierItem::takeName()
{
    QPointer<StatusNotifierItem> self(this);
    try {
        QDBusMessage request = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
        constexpr uint doNotQueue = 4;
        request << m_serviceName << doNotQueue;
        QDBusPendingCall requesting = m_bus.asyncCall(request);
        const QDBusMessage answer = co_await requesting;
        if (!self)
            co_return;
        if (answer.type() != QDBusMessage::ReplyMessage)
            qWarning("The tray icon's bus name was refused: %s", qPrintable(answer.errorMessage()));
        auto registering = self->registerWithWatcher();
        co_await registering;
    } catch (...) {
        // Without the name no tray can find the item; the warning above says why.
    }
}

QCoro::Task<> StatusNotifierItem::registerWithWatcher()
{
    try {
        QDBusMessage registration = QDBusMessage::createMethodCall(
            watcherService.toString(), watcherPath.toString(), watcherService.toString(),
            QStringLiteral("RegisterStatusNotifierItem"));
        registration << m_serviceName;
        QDBusPendingCall registering = m_bus.asyncCall(registration);
        const QDBusMessage answer = co_await registering;
        // No watcher now: the next one to start is told.
        if (answer.type() != QDBusMessage::ReplyMessage &&
            answer.errorName() != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown"))
            qWarning("The tray did not take the icon: %s", qPrintable(answer.errorMessage()));
    } catch (...) {
        // A failed registration leaves the icon out of the tray until a watcher starts again.
    }
}

} // namespace korvane::platform

#include "StatusNotifierItem.moc"
