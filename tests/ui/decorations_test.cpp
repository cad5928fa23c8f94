/*
 * Pins down the small styling helpers: corner radii, card backgrounds, colour texts, text styles,
 * input borders and bill colours. Most expectations are read from the current theme, so the tests
 * that depend on a certain theme set it through the shared provider and put the white one back
 * afterwards. The bill colours also depend on a stored switch of the signed-in user, so that test
 * works in its own data folder and resets the cached settings between steps.
 */
#include "core/api_configs.h"
#include "core/session.h"
#include "kit_fixture.h"
#include "ui/base/base.h"
#include "ui/base/decorations.h"
#include "ui/theme/app_theme.h"

#include <QtWidgets/QLabel>

// The corners are listed as top left, top right, bottom left, bottom right. Top and bottom are
// looked at before left, so left together with top gives {8, 8, 0, 0}, the same as top alone.
// Without a flag all four corners are rounded, and the default size is 8.
TEST(Decorations, RoundCornerPicksTheFirstFlagInOrder) {
    EXPECT_EQ(buildRoundCorner(), (RoundCorners{8, 8, 8, 8}));
    EXPECT_EQ(buildRoundCorner({.onlyLeft = true, .onlyTop = true}), (RoundCorners{8, 8, 0, 0}));
    EXPECT_EQ(buildRoundCorner({.onlyBottom = true, .onlyLeft = true}), (RoundCorners{0, 0, 8, 8}));
    EXPECT_EQ(buildRoundCorner({.onlyRight = true, .size = 4}), (RoundCorners{0, 4, 0, 4}));
    EXPECT_EQ(buildRoundCorner({.onlyLeft = true}), (RoundCorners{8, 0, 8, 0}));
}

TEST(Decorations, CardBgPrefersTheGradient) {
    QLinearGradient g(0, 0, 1, 0);
    // Only one of the two fills is set in the result: with a gradient given, the red is dropped.
    const BoxDecoration both = buildCardBg(nullptr, {.bgColor = QColor(Qt::red), .gradient = g});
    EXPECT_TRUE(both.gradient.has_value());
    EXPECT_FALSE(both.color.has_value());
    const BoxDecoration plain = buildCardBg(nullptr);
    EXPECT_EQ(plain.color, AppTheme::current().scheme.surface);
    EXPECT_EQ(buildCardBgRoundTop(nullptr).corners, (RoundCorners{8, 8, 0, 0}));
}

TEST(Decorations, ColourTexts) {
    // Alpha is left out of the text, so 80112233 becomes 112233. The number is not padded either:
    // a value of zero is the single digit 0.
    EXPECT_EQ(colorToHex(QColor(0xFFFF0000)), "ff0000");
    EXPECT_EQ(colorToHex(QColor::fromRgba(0x80112233)), "112233");
    EXPECT_EQ(colorToHex(QColor::fromRgba(0x00000000)), "0");
    EXPECT_EQ(colorToHex(std::nullopt), std::nullopt);

    // Six digits give an opaque colour and the leading # is optional. With eight digits the first
    // two are the alpha, here 0x80. Other lengths and non-hex letters give no colour.
    EXPECT_EQ(hexToColor(QString("#3792FA"))->rgba(), 0xFF3792FAu);
    EXPECT_EQ(hexToColor(QString("80112233"))->alpha(), 0x80);
    EXPECT_EQ(hexToColor(QString("12345")), std::nullopt);
    EXPECT_EQ(hexToColor(QString("")), std::nullopt);
    EXPECT_EQ(hexToColor(QString("zzzzzz")), std::nullopt);
    EXPECT_EQ(hexToColor(std::nullopt), std::nullopt);
}

TEST(Decorations, TextStylesAndLabels) {
    const TextStyle small = AppTheme::current().bodySmall;
    EXPECT_EQ(buildHintTextStyle(nullptr), small);
    // Only the colour is replaced; the size still comes from the theme's small text.
    const TextStyle coloured = buildHintTextStyle(nullptr, {.color = QColor(Qt::red)});
    EXPECT_EQ(coloured.color, QColor(Qt::red));
    EXPECT_EQ(coloured.size, small.size);
    EXPECT_EQ(buildMoneyBoldText().weight, 700);
    EXPECT_EQ(buildMoneyBoldText(20).size, 20);
    EXPECT_EQ(semanticsSwitchLabel("Sync", false), "Sync Closed Double Click to Toggle Settings");
    EXPECT_EQ(semanticsSwitchLabel("Sync", true), "Sync Opened Double Click to Toggle Settings");
}

TEST(Decorations, InputBorderColourRule) {
    themeProvider().set("white");
    // This is a reference to the current theme, so it is read only before the switch to the dark
    // theme below.
    const ThemeData& light = AppTheme::current();
    // An error outranks the focus. Without either, the border takes the divider colour in the
    // white theme and the hint colour in the dark one.
    EXPECT_EQ(inputBorderColor(nullptr, {.isError = true, .isFocus = true}), light.scheme.error);
    EXPECT_EQ(inputBorderColor(nullptr), light.dividerColor);
    QColor focus = light.scheme.secondary;
    focus.setAlphaF(0.6f);
    EXPECT_EQ(inputBorderColor(nullptr, {.isFocus = true}), focus);
    EXPECT_TRUE(_buildAccountInputBorder(nullptr).outlined);
    EXPECT_EQ(_buildAccountInputBorder(nullptr).radius, 8);
    EXPECT_FALSE(buildPlainInputBorder(nullptr).outlined);
    themeProvider().set("dblack");
    EXPECT_EQ(inputBorderColor(nullptr), AppTheme::current().hintColor);
    themeProvider().set("white");
}

TEST(Decorations, BasePaletteAndBillColours) {
    themeProvider().set("white");
    EXPECT_EQ(Base::getTextColor(nullptr).rgba(), 0xFF282C35u);
    EXPECT_EQ(Base::getBgColor(nullptr).rgba(), 0xFFF5F5F5u);
    themeProvider().set("dblack");
    EXPECT_EQ(Base::getTextColor(nullptr).rgba(), 0xFFECECF4u);
    EXPECT_EQ(Base::getGreyColor(nullptr).rgba(), 0xFF4D4D4Du);
    EXPECT_EQ(Base::getPrimaryColor(nullptr).rgba(), 0xFF2E98FFu);
    themeProvider().set("white");

    struct Case {
        int type;
        QRgb on, off;
    };
    // Types 0 and 10 swap their two colours with types 1 and 6 when the switch is turned, while 9,
    // 20 and 21 keep one colour.
    const Case cases[] = {{0, 0xFFEB595E, 0xFF25B87A}, {10, 0xFFEB595E, 0xFF25B87A}, {1, 0xFF25B87A, 0xFFEB595E},
                          {6, 0xFF25B87A, 0xFFEB595E}, {9, 0xFF757575, 0xFF757575},  {21, 0xFF3792FA, 0xFF3792FA},
                          {20, 0xFF9E9E9E, 0xFF9E9E9E}};
    // The switch is the signed-in user's "moneycolor"; nothing stored means on.
    testenv::ScopedDataDir dir;
    // The user is set after the data folder, so that the switch is stored for u1 inside that
    // folder.
    Session::setUserIdForTest("u1");
    UserApiConfigs::resetCaches();
    EXPECT_EQ(getBillColor(nullptr, 0).rgba(), 0xFFEB595Eu);
    for (const auto& c : cases) {
        UserApiConfigs::updateUserSwitch("moneycolor", 1);
        EXPECT_EQ(getBillColor(nullptr, c.type).rgba(), c.on) << c.type;
        UserApiConfigs::updateUserSwitch("moneycolor", 0);
        EXPECT_EQ(getBillColor(nullptr, c.type).rgba(), c.off) << c.type;
    }
    EXPECT_EQ(getBillColor(nullptr, 0, {.isDark = true}).rgba(), 0xFF1A8256u); // switch still off
    // Read from the store once, then from memory: a value saved by the settings of another run.
    UserApiConfigs::resetCaches();
    // The loop left the switch off in the store. Type 1 has this colour only when off, so the
    // value was read back and not replaced by the default, which is on.
    EXPECT_EQ(getBillColor(nullptr, 1).rgba(), 0xFFEB595Eu);
    UserApiConfigs::resetCaches();
    Session::setUserIdForTest({});
    // With no user signed in the default applies again, so type 0 is back to its colour for on.
    EXPECT_EQ(getBillColor(nullptr, 0).rgba(), 0xFFEB595Eu);
    EXPECT_EQ(getBillColor(nullptr, 2), AppTheme::current().bodyLarge.color);
}
