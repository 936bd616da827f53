#include "Platform/Linux/StatusNotifierItem.h"

#include "Support/Await.h"
#include "Support/PrivateBus.h"
#include "Support/StandInStatusNotifierHost.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>
#include <limits>

using namespace korvane::platform;
using namespace korvane::testing;

namespace {

class SignalCounter : public QObject
{
    Q_OBJECT

public:
    int received = 0;

public Q_SLOTS:
    void add() { ++received; }
};

// An icon whose every image is one colour with straight alpha 0x80, so the byte order shows.
QIcon translucentIcon()
{
    QIcon icon;
    for (const int size : {22, 32, 48, 64}) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(qRgba(0x20, 0x40, 0x60, 0x80));
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

class StatusNotifierItemTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(watcher->start()); }

    // Shows the item and waits until the watcher knows it.
    void showItem()
    {
        item.setToolTip(QStringLiteral("Korvane"));
        item.setIcon(translucentIcon());
        item.show();
        ASSERT_TRUE(waitUntil([this] { return watcher->registrations().size() == 1; }));
    }

    // The item's clicks, in order.
    QList<QRect> clicks() const { return m_clicks; }

    PrivateBus bus;
    QDBusConnection application = bus.connect();
    std::unique_ptr<StandInStatusNotifierHost> watcher =
        std::make_unique<StandInStatusNotifierHost>(bus.connect());
    StatusNotifierItem item{application, QStringLiteral("com.korvane.KorvaneBar")};

private:
    QList<QRect> m_clicks;
    QMetaObject::Connection m_counting = QObject::connect(
        &item, &TrayIcon::activated, [this](const QRect &anchor) { m_clicks.append(anchor); });
};

QVariantMap allProperties(QDBusConnection &bus, const QString &service)
{
    QDBusMessage question = QDBusMessage::createMethodCall(service, StatusNotifierItem::objectPath.toString(),
                                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("GetAll"));
    question << StatusNotifierItem::interfaceName.toString();
    // Not a blocking call: the item answers from this very thread.
    const QDBusPendingCall asking = bus.asyncCall(question);
    if (!waitUntil([&asking] { return asking.isFinished(); }))
        return {};
    const QDBusMessage answer = asking.reply();
    if (answer.type() != QDBusMessage::ReplyMessage)
        return {};
    QVariantMap properties;
    answer.arguments().constFirst().value<QDBusArgument>() >> properties;
    return properties;
}

} // namespace

TEST_F(StatusNotifierItemTest, registersUnderItsOwnNameAndOffersWhatTraysRead)
{
    showItem();
    const StandInStatusNotifierHost::Registration registration = watcher->registrations().constFirst();
    EXPECT_EQ(registration.service, item.serviceName());
    EXPECT_EQ(registration.sender, application.baseService());
    EXPECT_TRUE(item.serviceName().startsWith(QStringLiteral("org.kde.StatusNotifierItem-")));

    QDBusConnection host = watcher->bus();
    const QVariantMap properties = allProperties(host, item.serviceName());
    const std::pair<const char *, QVariant> expected[] = {
        {"Category", QStringLiteral("ApplicationStatus")},
        {"Id", QStringLiteral("com.korvane.KorvaneBar")},
        {"Title", QStringLiteral("Korvane")},
        {"Status", QStringLiteral("Active")},
        {"ItemIsMenu", false},
        {"WindowId", 0},
        {"IconName", QString()},
    };
    for (const auto &[name, value] : expected)
        EXPECT_EQ(properties.value(QLatin1String(name)), value) << name;
    // A menu path, even the conventional "/NO_DBUSMENU", makes some hosts show a menu of their own
    // instead of calling ContextMenu, which opens the panel.
    EXPECT_FALSE(properties.contains(QStringLiteral("Menu")));
    StatusNotifierToolTip toolTip;
    properties.value(QStringLiteral("ToolTip")).value<QDBusArgument>() >> toolTip;
    EXPECT_EQ(toolTip.title, QStringLiteral("Korvane"));
}

TEST_F(StatusNotifierItemTest, iconPixmapHoldsEveryImageUnscaledInNetworkByteOrder)
{
    showItem();
    const auto images = finish(watcher->readIcon(item.serviceName()));
    ASSERT_TRUE(images.succeeded());
    ASSERT_EQ(images.value->size(), 4);
    const int sizes[] = {22, 32, 48, 64};
    for (qsizetype index = 0; index < images.value->size(); ++index) {
        const StatusNotifierImage &image = images.value->at(index);
        EXPECT_EQ(image.width, sizes[index]);
        EXPECT_EQ(image.height, sizes[index]);
        ASSERT_EQ(image.pixels.size(), sizes[index] * sizes[index] * 4);
        // Alpha first, then red, green and blue, not premultiplied.
        EXPECT_EQ(image.pixels.left(4), QByteArray("\x80\x20\x40\x60", 4)) << sizes[index];
        EXPECT_EQ(toImage(image).pixel(sizes[index] - 1, sizes[index] - 1), qRgba(0x20, 0x40, 0x60, 0x80));
    }
}

TEST_F(StatusNotifierItemTest, aNewIconIsAnnounced)
{
    showItem();
    SignalCounter newIcons;
    QDBusConnection host = watcher->bus();
    ASSERT_TRUE(host.connect(QString(), StatusNotifierItem::objectPath.toString(),
                             StatusNotifierItem::interfaceName.toString(), QStringLiteral("NewIcon"),
                             &newIcons, SLOT(add())));
    ASSERT_TRUE(bus.flush(host));

    item.setIcon(QIcon());

    EXPECT_TRUE(waitUntil([&newIcons] { return newIcons.received == 1; }));
}

TEST_F(StatusNotifierItemTest, aClickReportsWhereTheTraySaysItWas)
{
    showItem();
    struct Case
    {
        const char *method;
        int x;
        int y;
        QRect anchor;
    };
    const Case cases[] = {
        {"Activate", 1000, 10, {1000, 10, 1, 1}},
        {"SecondaryActivate", 1000, 760, {1000, 760, 1, 1}},
        {"ContextMenu", 5, 700, {5, 700, 1, 1}},
        // Trays that do not know the point send (0, 0): the application falls back on the cursor.
        {"Activate", 0, 0, {}},
    };
    // From a connection of its own, as a panel whose host and watcher are two programs.
    StandInStatusNotifierHost otherHost(bus.connect());
    for (const Case &each : cases) {
        const auto answer =
            finish(otherHost.callItem(item.serviceName(), QLatin1String(each.method), {each.x, each.y}));
        ASSERT_TRUE(answer.succeeded());
        EXPECT_EQ(answer.value->type(), QDBusMessage::ReplyMessage) << each.method;
        ASSERT_FALSE(clicks().isEmpty()) << each.method;
        EXPECT_EQ(clicks().constLast(), each.anchor) << each.method;
    }
    EXPECT_EQ(clicks().size(), std::size(cases));
}

// Any program on the bus may call with any point: it is bounded before anything is computed from it
// (the sanitizer build stops at an overflow).
TEST_F(StatusNotifierItemTest, aClickAtAnExtremePointIsBounded)
{
    showItem();
    constexpr int limit = TrayIcon::coordinateLimit;
    constexpr int most = std::numeric_limits<int>::max();
    constexpr int least = std::numeric_limits<int>::min();
    struct Case
    {
        int x;
        int y;
        QRect anchor;
    };
    const Case cases[] = {
        {most, most, {limit, limit, 1, 1}},
        {least, least, {-limit, -limit, 1, 1}},
        {most, least, {limit, -limit, 1, 1}},
        {least, most, {-limit, limit, 1, 1}},
        {most, 0, {limit, 0, 1, 1}},
        {0, least, {0, -limit, 1, 1}},
        {most - 1, 10, {limit, 10, 1, 1}},
        {least + 1, 10, {-limit, 10, 1, 1}},
        {limit + 1, -limit - 1, {limit, -limit, 1, 1}},
    };
    for (const char *method : {"Activate", "SecondaryActivate", "ContextMenu"}) {
        for (const Case &each : cases) {
            const auto answer =
                finish(watcher->callItem(item.serviceName(), QLatin1String(method), {each.x, each.y}));
            ASSERT_TRUE(answer.succeeded());
            EXPECT_EQ(answer.value->type(), QDBusMessage::ReplyMessage) << method;
            ASSERT_FALSE(clicks().isEmpty()) << method;
            EXPECT_EQ(clicks().constLast(), each.anchor) << method << " at " << each.x << "," << each.y;
        }
    }
    EXPECT_EQ(clicks().size(), 3 * std::size(cases));
}

TEST_F(StatusNotifierItemTest, aMalformedClickIsRefusedAndOpensNothing)
{
    showItem();
    const auto answer = finish(watcher->callItem(item.serviceName(), QStringLiteral("Activate"),
                                                 {QStringLiteral("top"), QStringLiteral("right")}));
    ASSERT_TRUE(answer.succeeded());
    EXPECT_EQ(answer.value->type(), QDBusMessage::ErrorMessage);
    const auto scroll = finish(
        watcher->callItem(item.serviceName(), QStringLiteral("Scroll"), {120, QStringLiteral("vertical")}));
    ASSERT_TRUE(scroll.succeeded());
    EXPECT_EQ(scroll.value->type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(clicks().isEmpty());
}

TEST_F(StatusNotifierItemTest, registersAgainWithAWatcherThatStartsLater)
{
    showItem();
    watcher.reset(); // the panel quits

    watcher = std::make_unique<StandInStatusNotifierHost>(bus.connect());
    ASSERT_TRUE(watcher->start());

    ASSERT_TRUE(waitUntil([this] { return watcher->registrations().size() == 1; }));
    EXPECT_EQ(watcher->registrations().constFirst().service, item.serviceName());
}

#include "StatusNotifierItemTest.moc"
