#include "KorvaneBar/Panel/LinkButton.h"
#include "KorvaneBar/Panel/OrganizationList.h"
#include "KorvaneBar/Panel/Panel.h"
#include "KorvaneBar/Panel/PanelRig.h"
#include "KorvaneBar/Panel/PullDownButton.h"
#include "KorvaneBar/Panel/Style.h"
#include "Support/Contrast.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::bar;
using namespace korvane::testing;

namespace {

// Qt's own light palette and a desktop's dark one, each set for the application while the body runs.
template <typename Body>
void inBothPalettes(Body body)
{
    const QPalette light = QApplication::palette();
    for (const auto &[name, palette] : {std::pair{"light", light}, std::pair{"dark", darkPalette()}}) {
        SCOPED_TRACE(name);
        QApplication::setPalette(palette);
        body();
    }
    QApplication::setPalette(light);
}

const QChar ellipsis(0x2026);

// Leaves the panel in the build folder for a person to look at.
void writeForReview(QWidget &panel, const QString &name)
{
    const QDir folder(QStringLiteral(KORVANE_SCREENSHOT_FOLDER));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    EXPECT_TRUE(panel.grab().save(folder.filePath(name))) << name.toStdString();
}
const Organization northwindNorth{
    QStringLiteral("org_north"),
    QStringLiteral("Northwind Traders International Holdings, Western Hemisphere, Region North")};
const Organization northwindSouth{
    QStringLiteral("org_south"),
    QStringLiteral("Northwind Traders International Holdings, Western Hemisphere, Region South")};

} // namespace

TEST(PanelLook, aOnePixelEdgeInThePalettesMidColourSurroundsThePanel)
{
    inBothPalettes([] {
        PanelRig rig;
        rig.live({allUp, {}});
        Panel &panel = rig.open();
        const QImage image = panel.grab().toImage();
        const QRgb mid = panel.palette().color(QPalette::Mid).rgb();
        for (int x = 0; x < image.width(); ++x) {
            ASSERT_EQ(image.pixel(x, 0), mid) << x;
            ASSERT_EQ(image.pixel(x, image.height() - 1), mid) << x;
        }
        for (int y = 0; y < image.height(); ++y) {
            ASSERT_EQ(image.pixel(0, y), mid) << y;
            ASSERT_EQ(image.pixel(image.width() - 1, y), mid) << y;
        }
        EXPECT_EQ(panel.width(), Panel::panelWidth);
    });
}

// The box of an unchecked check box has at least its outline standing out from the panel.
TEST(PanelLook, checkBoxesStandOutFromThePanelInBothPalettes)
{
    inBothPalettes([] {
        PanelRig rig;
        rig.live({allUp, {}});
        Panel &panel = rig.open();
        auto *box = rig.find<QCheckBox>("launchAtLogin");
        ASSERT_FALSE(box->isChecked());
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        const QImage image = box->grab().toImage().copy(indicator);
        const int standingOut = pixelsStandingOut(image, panel.palette().color(QPalette::Window));
        EXPECT_GE(standingOut, 2 * (indicator.width() + indicator.height()) - 4)
            << indicator.width() << "x" << indicator.height();
    });
}

TEST(LookLinkColor, thePalettesOwnOrTheAccentOrTheHighlightMadeReadable)
{
    const QPalette light = QApplication::palette();
    const QPalette dark = darkPalette();
    QPalette ownLink = light;
    ownLink.setColor(QPalette::Link, QColor(0x1d, 0x4e, 0xd8));
    QPalette darkWithoutLink = dark;
    darkWithoutLink.setColor(QPalette::Link, Qt::blue);
    struct Case
    {
        const char *what;
        QPalette palette;
        std::optional<QColor> accent;
        std::optional<QColor> hueOf; // none: the colour itself is expected
        std::optional<QColor> exactly;
    };
    const Case cases[] = {
        {"Qt's blue, no accent: the highlight", light, std::nullopt, light.color(QPalette::Highlight), {}},
        {"Qt's blue and an accent: the accent",
         light,
         QColor(0x8b, 0x5c, 0xf6),
         QColor(0x8b, 0x5c, 0xf6),
         {}},
        {"a pale accent, darkened", light, QColor(0xfd, 0xe6, 0x8a), QColor(0xfd, 0xe6, 0x8a), {}},
        {"the palette's own link", ownLink, QColor(Qt::red), {}, QColor(0x1d, 0x4e, 0xd8)},
        {"a dark theme's own link", dark, std::nullopt, {}, dark.color(QPalette::Link)},
        {"a deep accent on a dark window, lightened",
         darkWithoutLink,
         QColor(0x1e, 0x3a, 0x8a),
         QColor(0x1e, 0x3a, 0x8a),
         {}},
    };
    for (const Case &c : cases) {
        const QColor link = style::linkColor(c.palette, c.accent);
        EXPECT_GE(style::contrastRatio(link, c.palette.color(QPalette::Window)), 4.5) << c.what;
        EXPECT_NE(link, QColor(Qt::blue)) << c.what;
        if (c.exactly) {
            EXPECT_EQ(link.rgb(), c.exactly->rgb()) << c.what;
        }
        if (c.hueOf) {
            EXPECT_NEAR(link.hslHue(), c.hueOf->hslHue(), 2) << c.what << " " << link.name().toStdString();
        }
    }
}

TEST(PanelLook, linksTakeTheLinkColourAndFollowTheDesktopsAccent)
{
    PanelRig rig;
    rig.live({allUp, {}});
    rig.open();
    const auto shownLink = [&] { return rig.find<LinkButton>("overview")->palette().color(QPalette::Link); };
    EXPECT_EQ(shownLink(), style::linkColor(QApplication::palette(), std::nullopt));

    const QColor violet(0x8b, 0x5c, 0xf6);
    rig.platform.appearance.setAccentColor(violet);
    EXPECT_EQ(shownLink(), style::linkColor(QApplication::palette(), violet));
}

TEST(PanelLook, longOrganizationNamesEndInAnEllipsisAndTellThemselvesApart)
{
    PanelRig rig;
    rig.choosing({northwindNorth, acmeOrganization, northwindSouth});
    Panel &panel = rig.open();
    QStringList tooltips;
    for (const LinkButton *button : rig.find<OrganizationList>("phaseView")->buttons()) {
        EXPECT_LE(button->geometry().right(), panel.width()) << button->title().toStdString();
        if (button->title() == acmeOrganization.name) {
            EXPECT_EQ(button->shownTitle(), button->title());
            EXPECT_TRUE(button->toolTip().isEmpty());
            continue;
        }
        const QString shown = button->shownTitle();
        EXPECT_TRUE(shown.endsWith(ellipsis)) << shown.toStdString();
        EXPECT_TRUE(button->title().startsWith(shown.chopped(1))) << shown.toStdString();
        tooltips.append(button->toolTip());
    }
    EXPECT_EQ(tooltips, (QStringList{northwindNorth.name, northwindSouth.name}));
    writeForReview(panel, QStringLiteral("panel-long-organization-names-en-light.png"));
}

TEST(PanelLook, theFootersMenuTitleEndsInAnEllipsisAndTellsTheWholeName)
{
    PanelRig rig;
    rig.live({allUp, {}}, {northwindNorth, northwindSouth}, northwindSouth);
    Panel &panel = rig.open();
    const auto *menu = rig.find<PullDownButton>("organizationMenu");
    ASSERT_EQ(menu->title(), northwindSouth.name);
    EXPECT_TRUE(menu->shownTitle().endsWith(ellipsis)) << menu->shownTitle().toStdString();
    EXPECT_EQ(menu->toolTip(), northwindSouth.name);
    EXPECT_LE(menu->mapTo(&panel, QPoint(menu->width(), 0)).x(), panel.width() - 12);
    writeForReview(panel, QStringLiteral("panel-long-organization-name-in-the-menu-en-light.png"));
}
