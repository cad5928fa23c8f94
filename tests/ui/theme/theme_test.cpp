/*
 * Checks which light or dark data a theme id yields, whether the colours of both schemes can be
 * told apart and read on one another, and whether an open window repaints when the theme changes.
 * The helpers first flatten translucent colours onto a background, then turn the result into
 * luminance and a contrast ratio, which the later tests hold against limits instead of fixed
 * colour values. The chosen theme and the platform flag outlive a single test, so tests that
 * switch them set them back to white or false as their last step.
 */
#include "ui/base/base.h"
#include "ui/base/base_state.h"
#include "ui/kit_fixture.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "utils/kv.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

TEST(ThemeHelper, SlotsByThemeId) {
    struct Case {
        const char* id;
        bool platformDark;
        bool lightSlotDark;
        bool darkSlotDark;
    };
    // An empty id follows the platform: with a light platform the slots are light and dark, with a
    // dark one both are dark. "white" and "dblack" fill both slots alike, and their rows set the
    // platform to the opposite to show that it has no say.
    const Case cases[] = {
        {"", false, false, true}, {"", true, true, true}, {"white", true, false, false}, {"dblack", false, true, true}};
    for (const auto& c : cases) {
        // Has to come before getTheme(): the first two rows share the empty id and differ in this
        // flag alone.
        ThemeHelper::setPlatformDarkForTest(c.platformDark);
        const auto [first, second] = ThemeHelper::getTheme(c.id);
        EXPECT_EQ(first.isDark(), c.lightSlotDark) << c.id;
        EXPECT_EQ(second.isDark(), c.darkSlotDark) << c.id;
    }
    // The last row already leaves the flag false; the reset keeps that so if rows are added or
    // reordered.
    ThemeHelper::setPlatformDarkForTest(false);
}

TEST(ThemeHelper, StoresTheId) {
    // Set up ahead of the first read, since the empty id is expected only where none has been
    // stored yet.
    testenv::ScopedDataDir dir;
    EXPECT_EQ(ThemeHelper::getThemeId(), "");
    ThemeHelper::setTheme("dblack");
    EXPECT_EQ(ThemeHelper::getThemeId(), "dblack");
}

namespace theme_test_impl {

// The colour as it shows over an opaque background.
QColor over(const QColor& c, const QColor& bg) {
    // Each channel is c * a + bg * (1 - a), so black at alpha 0.87 over white gives 0.13. The
    // alpha of bg is not read, and the result is opaque.
    const double a = c.alphaF();
    return QColor::fromRgbF(float(c.redF() * a + bg.redF() * (1 - a)), float(c.greenF() * a + bg.greenF() * (1 - a)),
                            float(c.blueF() * a + bg.blueF() * (1 - a)));
}

// Relative luminance: the channels are made linear, then weighted by factors that add up to 1, so
// black gives 0 and white gives 1. Alpha is not read; a translucent colour has to go through
// over() first.
double luminance(const QColor& c) {
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

// The contrast ratio of a text colour on a background (1 to 21).
double contrast(const QColor& text, const QColor& bg) {
    // Only the text is flattened here; bg counts as opaque. Taking the larger value as numerator
    // makes light on dark and dark on light score alike: black on white is 1.05 / 0.05 = 21, and
    // equal colours give 1.
    const double a = luminance(over(text, bg)), b = luminance(bg);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace theme_test_impl

using namespace theme_test_impl;

TEST(ThemeBuilder, TheDarkThemeIsDarkerThroughout) {
    const ThemeData light = ThemeBuilder::getThemeData(0);
    const ThemeData dark = ThemeBuilder::getThemeData(-1);
    EXPECT_FALSE(light.isDark());
    EXPECT_TRUE(dark.isDark());
    EXPECT_FALSE(ThemeBuilder::getThemeData(3).isDark()); // any other id: the light scheme
    struct Case {
        const char* name;
        // A pointer to member lets one row name a field that the loop then reads from both the
        // dark and the light data.
        QColor ThemeData::*color;
    };
    const Case surfaces[] = {{"canvas", &ThemeData::canvasColor},
                             {"card", &ThemeData::cardColor},
                             {"dialog", &ThemeData::dialogColor},
                             {"app bar", &ThemeData::appBarBackground}};
    // A translucent surface is judged over the extreme of its own theme, black for dark and white
    // for light; for an opaque one the backdrop makes no difference.
    for (const auto& c : surfaces)
        EXPECT_LT(luminance(over(dark.*c.color, Qt::black)), luminance(over(light.*c.color, Qt::white))) << c.name;
    EXPECT_LT(luminance(dark.scheme.background), luminance(light.scheme.background));
    // And its texts are the lighter ones.
    EXPECT_GT(luminance(over(dark.bodyLarge.color, dark.canvasColor)),
              luminance(over(light.bodyLarge.color, light.canvasColor)));
    EXPECT_TRUE(appFontFamilies().contains("Noto Sans CJK SC"));
}

TEST(ThemeBuilder, TextsReadOnTheSurfacesTheyAreDrawnOn) {
    for (const bool isDark : {false, true}) {
        const ThemeData t = AppTheme::build(isDark);
        struct Case {
            const char* name;
            QColor text, bg;
            double least;
        };
        // The caption and hint rows lay the card over the canvas first, because contrast() takes
        // its background as opaque.
        const Case cases[] = {
            {"title on canvas", t.titleLarge.color, t.canvasColor, 4.5},
            {"body on canvas", t.bodyLarge.color, t.canvasColor, 4.5},
            {"body on card", t.bodyMedium.color, t.cardColor, 4.5},
            {"body on dialog", t.bodyMedium.color, t.dialogColor, 4.5},
            // 16 px bold is not large text: the title needs 4.5; the bar's icons 3.
            {"app bar title", t.appBarTitle.color, t.appBarBackground, 4.5},
            {"app bar toolbar text", t.appBarToolbarText.color, t.appBarBackground, 4.5},
            {"app bar icons", t.appBarForeground, t.appBarBackground, 3.0},
            {"caption on card", t.bodySmall.color, over(t.cardColor, t.canvasColor), 2.5},
            {"hint on card", t.hintColor, over(t.cardColor, t.canvasColor), 2.5},
            {"error on canvas", t.scheme.error, t.canvasColor, 2.5},
        };
        for (const auto& c : cases)
            EXPECT_GE(contrast(c.text, c.bg), c.least) << c.name << (isDark ? " (dark)" : " (light)");
        // Both colours are optional. A scheme that leaves one unset has no pair to measure, and
        // reading an empty optional would be undefined.
        if (t.raisedButtonFill && t.raisedButtonText) {
            EXPECT_GE(contrast(*t.raisedButtonText, *t.raisedButtonFill), 3.0) << isDark;
        }
    }
}

// Colours given with an alpha keep it: a cover picture stays visible under the dark theme's
// overlay, and an input's underline is a light line on the light surface.
TEST(Theme, TranslucentColoursStayTranslucent) {
    for (const char* id : {"white", "dblack"}) {
        themeProvider().set(id);
        QImage cover(8, 8, QImage::Format_ARGB32_Premultiplied);
        cover.fill(QColor(200, 120, 40));
        {
            // The inner block ends the painter before the cover's pixels are read.
            QPainter p(&cover);
            // Multiplying can only keep or darken a channel. Red starts at 200, so a result above
            // 120 means the overlay let more than 0.6 of it through; an opaque black overlay would
            // give 0.
            p.setCompositionMode(QPainter::CompositionMode_Multiply);
            p.fillRect(cover.rect(), FontConfigs::getImageOverlay(nullptr));
        }
        const QColor shown = cover.pixelColor(4, 4);
        EXPECT_GT(shown.red(), 120) << id; // darkened a little at most, never to black
        EXPECT_LE(shown.red(), 200) << id;
    }
    // The loop ends on "dblack", so white is put back before the light data is looked at.
    themeProvider().set("white");
    const ThemeData light = AppTheme::build(false);
    EXPECT_GT(luminance(over(light.inputUnderline, light.cardColor)), 0.6);
    EXPECT_LT(contrast(light.scheme.onSurface, Qt::white), 21.0); // 87 % black, not pure black
    // Black at 87 % over white has a contrast of about 16, well inside the two bounds.
    EXPECT_GE(contrast(light.scheme.onSurface, Qt::white), 4.5);
}

TEST(Theme, SwitchingRecoloursAnOpenPage) {
    themeProvider().set("white");
    KitWindow win(800, 600);
    auto* page = new BasePage;
    gotoPage(win.root, page);
    ZVDialogReact::Options o;
    o.message = "Shown";
    o.withConfirm = true;
    auto* dialog = new ZVDialogReact(o);
    showZVDialog(win.root, dialog);
    KitWindow::settle();
    // grab() renders the page widget itself, so its background can be sampled although the dialog
    // is the top content.
    const QImage before = page->grab().toImage();
    const QColor titleBefore = dialog->titleLabel()->palette().color(QPalette::WindowText);
    EXPECT_EQ(before.pixelColor(5, 5).rgb(), AppTheme::current().scheme.background.rgb());

    themeProvider().set("dblack");
    // The switch is given time to take effect before the second picture is taken.
    KitWindow::settle();
    const QImage after = page->grab().toImage();
    EXPECT_EQ(after.pixelColor(5, 5).rgb(), AppTheme::current().scheme.background.rgb());
    EXPECT_LT(luminance(after.pixelColor(5, 5)), luminance(before.pixelColor(5, 5)));
    const QColor titleAfter = dialog->titleLabel()->palette().color(QPalette::WindowText);
    EXPECT_NE(titleAfter, titleBefore);
    // Both titles are laid over the same black, so the difference comes from the title colours
    // alone.
    EXPECT_GT(luminance(over(titleAfter, Qt::black)), luminance(over(titleBefore, Qt::black))); // light on dark
    EXPECT_EQ(win.nav->topContent(), dialog);                                                   // nothing was reopened
    themeProvider().set("white");
}

TEST(Theme, TheBarsTitleReadsOnTheColourTheBarIsPaintedIn) {
    for (const char* id : {"white", "dblack"}) {
        themeProvider().set(id);
        KitWindow win(600, 300);
        auto* page = new BasePage;
        auto* col = new QVBoxLayout(page);
        col->setContentsMargins(0, 0, 0, 0);
        ZVAppBar* bar = app_theme::buildAppBar("Logged in devices", {.withDivider = false});
        col->addWidget(bar);
        // The stretch takes up the spare height, so the bar is not pulled down over the page.
        col->addStretch(1);
        gotoPage(win.root, page);
        KitWindow::settle();
        const ThemeData& t = AppTheme::current();
        auto* title = bar->findChild<QLabel*>("appBarTitle");
        // An assertion rather than an expectation, as the label is dereferenced below.
        ASSERT_TRUE(title) << id;
        // Sampled 2 px in from the top right corner, at the far end of the bar from where a
        // left-aligned title starts. The contrast is then measured on what was painted, not on
        // what the theme promises.
        const QColor painted = bar->grab().toImage().pixelColor(bar->width() - 2, 2);
        EXPECT_EQ(painted.rgb(), t.appBarBackground.rgb()) << id;
        EXPECT_GE(contrast(title->palette().color(QPalette::WindowText), painted), 4.5) << id;
    }
    themeProvider().set("white");
}
