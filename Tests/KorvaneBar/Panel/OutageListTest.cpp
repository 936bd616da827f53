#include "KorvaneBar/Panel/OutageList.h"

#include "KorvaneBar/Panel/PanelRig.h"
#include "KorvaneBar/Panel/Status.h"
#include "KorvaneBar/Panel/Style.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::bar;
using namespace korvane::testing;

namespace {

OutageList &listOf(PanelRig &rig)
{
    return qobject_cast<Status *>(rig.panel->phaseView())->outageList();
}

OutageRow::Texts shown(const OutageList &list, int index)
{
    return list.row(index).texts(list.rowRect(index));
}

// Moves the pointer over the row, or off the list.
void pointAt(OutageList &list, std::optional<int> row)
{
    if (row) {
        const QPointF point = list.rowRect(*row).center();
        QMouseEvent move(QEvent::MouseMove, point, list.viewport()->mapToGlobal(point), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list.viewport(), &move);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(list.viewport(), &leave);
    }
}

QStringList idsOf(const QList<Outage> &outages)
{
    QStringList ids;
    for (const Outage &each : outages)
        ids.append(each.id);
    return ids;
}

} // namespace

TEST(OutageList, showNameKindWhoIsOnItAndTimeInBothLanguages)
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
        const OutageList &rows = listOf(rig);
        ASSERT_EQ(rows.model()->rowCount(), 3);
        for (int index = 0; index < 3; ++index) {
            const Case &expected = cases[index];
            EXPECT_EQ(shown(rows, index).name, expected.outage.objectName);
            EXPECT_EQ(shown(rows, index).detail.toStdString(), expected.detail[language]);
            EXPECT_EQ(shown(rows, index).time.toStdString(), expected.time[language]);
            EXPECT_EQ(rows.rowRect(index),
                      QRect(0, OutageRow::rowHeight * index, rows.viewport()->width(), OutageRow::rowHeight));
        }
    }
}

// The rows are the answer, row for row, whatever ids it repeats; nothing of an earlier answer stays.
TEST(OutageList, theRowsAreAlwaysTheLatestAnswerEvenWithRepeatedIds)
{
    const Outage a = outage(QStringLiteral("a"), QStringLiteral("Shop"), 30);
    const Outage b = outage(QStringLiteral("b"), QStringLiteral("Blog"), 20);
    const Outage c = outage(QStringLiteral("c"), QStringLiteral("API"), 10);
    const QList<QList<Outage>> answers = {
        {a, a}, {b}, {a, b, a}, {b, a, a, c}, {c, c, c}, {a}, {},
    };
    PanelRig rig;
    rig.live({allUp, answers.first()});
    rig.open();
    for (const QList<Outage> &answer : answers) {
        rig.answerState({allUp, answer});
        ASSERT_TRUE(rig.refreshAgain());
        const OutageList &list = listOf(rig);
        EXPECT_EQ(idsOf(list.outages()), idsOf(rig.model->state()->outages));
        EXPECT_EQ(list.model()->rowCount(), answer.size());
        EXPECT_EQ(list.height(), std::min(OutageRow::rowHeight * int(answer.size()), Status::listLimit));
    }
}

// A row is known by its outage, the how-manieth of its id included: the highlight moves with it.
TEST(OutageList, aRefreshKeepsTheHighlightOfTheOutageUnderThePointer)
{
    const Outage kept = outage(QStringLiteral("kept"), QStringLiteral("Shop"), 30);
    const Outage gone = outage(QStringLiteral("gone"), QStringLiteral("Blog"), 20);
    const Outage older = outage(QStringLiteral("older"), QStringLiteral("API"), 40);
    struct Case
    {
        QList<Outage> before;
        int hovered;
        QList<Outage> after;
        std::optional<int> highlighted;
    };
    const Case cases[] = {
        {{kept, gone}, 0, {older, kept}, 1},
        {{kept, kept}, 1, {older, kept, kept}, 2},
        {{kept, gone}, 1, {older, kept}, std::nullopt},
    };
    for (const Case &c : cases) {
        PanelRig rig;
        rig.live({allUp, c.before});
        rig.open();
        pointAt(listOf(rig), c.hovered);
        ASSERT_EQ(listOf(rig).hoveredRow(), c.hovered);

        rig.answerState({allUp, c.after});
        ASSERT_TRUE(rig.refreshAgain());
        EXPECT_EQ(listOf(rig).hoveredRow(), c.highlighted) << c.hovered;
    }
}

TEST(OutageList, theHighlightCoversTheWholeRowWhileThePointerIsOverIt)
{
    PanelRig rig;
    rig.live({allUp, outages(2)});
    rig.open();
    OutageList &list = listOf(rig);
    const QRect row = list.rowRect(1);
    const QImage plain = list.viewport()->grab().toImage();

    pointAt(list, 1);
    const QImage highlighted = list.viewport()->grab().toImage();
    // The padding at both ends, the stretch between the texts and the time, and no other row.
    for (const QPoint point : {row.topLeft() + QPoint(2, 2), row.bottomRight() - QPoint(2, 2),
                               QPoint(row.center().x(), row.top() + 2)})
        EXPECT_NE(highlighted.pixel(point), plain.pixel(point)) << point.x() << "," << point.y();
    EXPECT_EQ(highlighted.pixel(2, 2), plain.pixel(2, 2));

    pointAt(list, std::nullopt);
    EXPECT_FALSE(list.hoveredRow());
    EXPECT_EQ(list.viewport()->grab().toImage(), plain);
}

TEST(OutageList, startTimesKeepThemselvesCurrentOnlyWhileThePanelIsShown)
{
    PanelRig rig;
    rig.live({allUp, {outage(QStringLiteral("a"), QStringLiteral("Shop"), 59)}});
    Panel &panel = rig.open();
    const Status &status = *qobject_cast<Status *>(panel.phaseView());
    EXPECT_TRUE(status.ticker().isActive());
    EXPECT_EQ(shown(status.outageList(), 0).time.toStdString(), "59 min");

    rig.now = rig.now.addSecs(6 * 60);
    ASSERT_TRUE(QMetaObject::invokeMethod(const_cast<QTimer *>(&status.ticker()), "timeout"));
    EXPECT_EQ(shown(status.outageList(), 0).time.toStdString(), "1 h 5 min");

    panel.hide();
    EXPECT_FALSE(status.ticker().isActive());
    panel.show();
    EXPECT_TRUE(status.ticker().isActive());
}

// The name and the detail, 2 px apart, sit in the middle of the 46-px row, and so does the time at
// the trailing edge, 12 px in; the text keeps at least 16 px from the time.
TEST(OutageList, theLinesAreCentredTwoPixelsApartAndTheTimeCentredAtTheEnd)
{
    PanelRig rig;
    rig.live({allUp, outages(2)});
    rig.open();
    const OutageList &list = listOf(rig);
    const QRect row = list.rowRect(1);
    const OutageRow::Layout places = list.row(1).layout(row);

    EXPECT_EQ(places.detail.top() - places.name.bottom() - 1, 2);
    EXPECT_LE(std::abs((places.name.top() - row.top()) - (row.bottom() - places.detail.bottom())), 1);
    EXPECT_LE(std::abs((places.time.top() - row.top()) - (row.bottom() - places.time.bottom())), 1);
    EXPECT_EQ(places.name.left(), row.left() + 12);
    EXPECT_EQ(places.time.right(), row.right() - 12);
    EXPECT_EQ(places.time.width(), style::textWidth(style::captionFont(), shown(list, 1).time));
    EXPECT_EQ(places.time.left() - places.name.right() - 1, 16);
}

TEST(OutageList, aLongNameIsShortenedInTheMiddleAndTheTimeStaysWhole)
{
    const QString name = QStringLiteral("checkout-") + QString(200, u'x') + QStringLiteral("-eu-west");
    PanelRig rig;
    rig.live({allUp, {outage(QStringLiteral("a"), name, 5)}});
    rig.open();
    const OutageList &list = listOf(rig);
    const OutageRow::Texts texts = shown(list, 0);

    EXPECT_TRUE(texts.name.startsWith(QStringLiteral("checkout-"))) << texts.name.toStdString();
    EXPECT_TRUE(texts.name.endsWith(QStringLiteral("-eu-west"))) << texts.name.toStdString();
    EXPECT_TRUE(texts.name.contains(QChar(0x2026)));
    EXPECT_EQ(texts.time.toStdString(), "5 min");
    EXPECT_LE(QFontMetrics(QApplication::font()).horizontalAdvance(texts.name),
              list.row(0).layout(list.rowRect(0)).name.width());
}
