/*
 * Pins the theme code to exact values: the slots for each theme id, a set of colours from the
 * light and dark schemes, and the pixels of an open page before and after a switch. A deliberate
 * change to one of these colours has to be made here too. The theme provider keeps its value
 * between tests, so the switching test sets white both at its start and at its end.
 */
#include "core/kv.h"
#include "kit_fixture.h"
#include "ui/base/base.h"
#include "ui/base/base_state.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/dialog/zv_dialog_react.h"

#include <QtWidgets/QLabel>

TEST(ThemeHelper, SlotsByThemeId) {
    struct Case {
        const char* id;
        bool platformDark;
        bool lightSlotDark;
        bool darkSlotDark;
    };
    // Rows with the empty id follow the platform flag; the "white" and "dblack" rows set the flag
    // against the id to show that the id wins.
    const Case cases[] = {
        {"", false, false, true}, {"", true, true, true}, {"white", true, false, false}, {"dblack", false, true, true}};
    for (const auto& c : cases) {
        ThemeHelper::setPlatformDarkForTest(c.platformDark);
        const auto [first, second] = ThemeHelper::getTheme(c.id);
        EXPECT_EQ(first.isDark(), c.lightSlotDark) << c.id;
        EXPECT_EQ(second.isDark(), c.darkSlotDark) << c.id;
    }
    ThemeHelper::setPlatformDarkForTest(false);
}

TEST(ThemeHelper, StoresTheId) {
    testenv::ScopedDataDir dir;
    EXPECT_EQ(ThemeHelper::getThemeId(), "");
    ThemeHelper::setTheme("dblack");
    EXPECT_EQ(ThemeHelper::getThemeId(), "dblack");
}

TEST(ThemeBuilder, SchemesAndButtons) {
    const ThemeData light = ThemeBuilder::getThemeData(0);
    const ThemeData dark = ThemeBuilder::getThemeData(-1);
    // An id that is neither 0 nor -1 falls back to the light scheme.
    const ThemeData other = ThemeBuilder::getThemeData(3);
    EXPECT_FALSE(light.isDark());
    EXPECT_TRUE(dark.isDark());
    EXPECT_FALSE(other.isDark());
    EXPECT_EQ(light.raisedButtonFill, QColor(0xFF3792FA));
    EXPECT_EQ(dark.raisedButtonFill, std::nullopt); // toolkit defaults
    // rgba() packs alpha first, so the leading FF also checks that the colour is opaque.
    EXPECT_EQ(dark.dialogColor.rgba(), 0xFF212121u);
    EXPECT_EQ(light.dividerColor.rgba(), 0xFFEDF2F5u);
    EXPECT_EQ(dark.bodySmall.color.rgba(), 0xFF616161u);
    EXPECT_EQ(light.bodySmall.size, 12);
    EXPECT_EQ(light.titleLarge.color.rgba(), 0xFF101214u);
    EXPECT_EQ(light.scheme.background.rgba(), 0xFFF5F5F5u);
    EXPECT_TRUE(appFontFamilies().contains("Noto Sans CJK SC"));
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
    const QImage before = page->grab().toImage();
    const QColor titleBefore = dialog->titleLabel()->palette().color(QPalette::WindowText);
    // rgb() leaves the alpha out, so only the three colour channels are compared.
    EXPECT_EQ(before.pixelColor(5, 5).rgb(), QColor(0xFFF5F5F5).rgb());

    themeProvider().set("dblack");
    KitWindow::settle();
    const QImage after = page->grab().toImage();
    EXPECT_EQ(after.pixelColor(5, 5).rgb(), QColor(0xFF000000).rgb());
    // The label is read again from the same dialog object, so a changed colour means the living
    // widget was updated.
    EXPECT_NE(dialog->titleLabel()->palette().color(QPalette::WindowText), titleBefore);
    EXPECT_EQ(win.nav->topContent(), dialog); // nothing was reopened
    themeProvider().set("white");
}
