#include "Panel/Status.h"

#include "Panel/ElidedLabel.h"
#include "Panel/OutageRow.h"
#include "PanelRig.h"

#include <QEnterEvent>
#include <QLabel>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::bar;
using namespace korvane::testing;

namespace {

Status &statusOf(PanelRig &rig)
{
    return *qobject_cast<Status *>(rig.panel->phaseView());
}

QString partOf(const OutageRow &row, const char *name)
{
    if (auto *label = row.findChild<ElidedLabel *>(QLatin1StringView(name)))
        return label->text();
    return row.findChild<QLabel *>(QLatin1StringView(name))->text();
}

void hover(OutageRow &row, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), row.mapToGlobal(QPointF(2, 2)));
        QCoreApplication::sendEvent(&row, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&row, &leave);
    }
}

} // namespace

TEST(OutageRows, showNameKindWhoIsOnItAndTimeInBothLanguages)
{
    struct Case
    {
        Outage outage;
        const char *detail[2];
        const char *time[2];
    };
    // Oldest first, the order of the list.
    const Case cases[] = {
        {outage(QStringLiteral("b"), QStringLiteral("Export"), 125, QStringLiteral("Mara"),
                Outage::ObjectType::scheduledTask),
         {"Scheduled Task · Mara is on it", "Scheduled Task · Mara kümmert sich"},
         {"2 h 5 min", "2 Std. 5 Min."}},
        {outage(QStringLiteral("a"), QStringLiteral("Shop"), 12),
         {"Monitor", "Monitor"},
         {"12 min", "12 Min."}},
        {outage(QStringLiteral("c"), QStringLiteral("Errors"), 0, QString(), Outage::ObjectType::logAlert),
         {"Log alert ·  is on it", "Log-Alert ·  kümmert sich"},
         {"0 s", "0 s"}},
    };
    QList<Outage> list;
    for (const Case &each : cases)
        list.append(each.outage);
    PanelRig rig;
    rig.live({allUp, list});
    for (const int language : {0, 1}) {
        rig.open(language == 0 ? QStringLiteral("en") : QStringLiteral("de"));
        const QList<OutageRow *> rows = statusOf(rig).rows();
        ASSERT_EQ(rows.size(), 3);
        for (qsizetype index = 0; index < rows.size(); ++index) {
            const Case &expected = cases[index];
            EXPECT_EQ(partOf(*rows.at(index), "name"), expected.outage.objectName);
            EXPECT_EQ(partOf(*rows.at(index), "detail").toStdString(), expected.detail[language]);
            EXPECT_EQ(partOf(*rows.at(index), "time").toStdString(), expected.time[language]);
            EXPECT_EQ(rows.at(index)->height(), OutageRow::rowHeight);
        }
    }
}

TEST(OutageRows, aRefreshKeepsTheRowsAndHighlightOfOutagesThatStayOpen)
{
    PanelRig rig;
    const Outage kept = outage(QStringLiteral("kept"), QStringLiteral("Shop"), 30);
    const Outage gone = outage(QStringLiteral("gone"), QStringLiteral("Blog"), 20);
    rig.live({allUp, {kept, gone}});
    rig.open();
    OutageRow *keptRow = statusOf(rig).rows().at(0);
    hover(*keptRow, true);
    ASSERT_TRUE(keptRow->hovering());

    const Outage older = outage(QStringLiteral("older"), QStringLiteral("API"), 40);
    rig.answerState({allUp, {older, kept}});
    rig.nextPoll();
    ASSERT_TRUE(waitUntil([&] {
        return statusOf(rig).rows().size() == 2 && statusOf(rig).rows().at(0)->outage().id == older.id;
    }));
    rig.settle();

    const QList<OutageRow *> rows = statusOf(rig).rows();
    EXPECT_EQ(rows.at(1), keptRow);
    EXPECT_TRUE(keptRow->hovering());
    EXPECT_FALSE(rows.at(0)->hovering());
}

TEST(OutageRows, theHighlightCoversTheWholeRowWhileThePointerIsOverIt)
{
    PanelRig rig;
    rig.live({allUp, outages(1)});
    rig.open();
    OutageRow &row = *statusOf(rig).rows().at(0);
    const QImage plain = row.grab().toImage();

    hover(row, true);
    const QImage highlighted = row.grab().toImage();
    // The padding at both ends and the stretch between the texts and the time.
    for (const QPoint point :
         {QPoint(2, 2), QPoint(row.width() - 3, row.height() - 3), QPoint(row.width() / 2, 2)})
        EXPECT_NE(highlighted.pixel(point), plain.pixel(point)) << point.x() << "," << point.y();

    hover(row, false);
    EXPECT_FALSE(row.hovering());
    EXPECT_EQ(row.grab().toImage(), plain);
}

TEST(OutageRows, startTimesKeepThemselvesCurrentOnlyWhileThePanelIsShown)
{
    PanelRig rig;
    rig.live({allUp, {outage(QStringLiteral("a"), QStringLiteral("Shop"), 59)}});
    Panel &panel = rig.open();
    const Status &status = statusOf(rig);
    EXPECT_TRUE(status.ticker().isActive());
    EXPECT_EQ(partOf(*status.rows().at(0), "time").toStdString(), "59 min");

    rig.now = rig.now.addSecs(6 * 60);
    ASSERT_TRUE(QMetaObject::invokeMethod(const_cast<QTimer *>(&status.ticker()), "timeout"));
    EXPECT_EQ(partOf(*status.rows().at(0), "time").toStdString(), "1 h 5 min");

    panel.hide();
    EXPECT_FALSE(status.ticker().isActive());
    panel.show();
    EXPECT_TRUE(status.ticker().isActive());
}

TEST(OutageRows, aLongNameIsShortenedInTheMiddleAndTheTimeStaysWhole)
{
    const QString name = QStringLiteral("checkout-") + QString(200, u'x') + QStringLiteral("-eu-west");
    PanelRig rig;
    rig.live({allUp, {outage(QStringLiteral("a"), name, 5)}});
    rig.open();
    const OutageRow &row = *statusOf(rig).rows().at(0);
    const QString shown = row.findChild<ElidedLabel *>(QStringLiteral("name"))->shownText();

    EXPECT_TRUE(shown.startsWith(QStringLiteral("checkout-"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("-eu-west"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    const QLabel *time = row.findChild<QLabel *>(QStringLiteral("time"));
    EXPECT_GE(time->width(), time->sizeHint().width());
    EXPECT_EQ(time->geometry().right(), row.width() - 12 - 1);
}
