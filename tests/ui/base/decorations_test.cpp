/*
 * Pins down the rules of the decoration helpers: corner radii, card backgrounds, colour and hex
 * conversion, text styles, input borders and the colours of bill types. Expected values come
 * mostly from the current AppTheme, and a null context is accepted throughout. Theme, session user
 * and switch caches are process-wide state, so tests that change them set a known start and put it
 * back at the end.
 */
#include "core/api_configs.h"
#include "ui/base/base.h"
#include "ui/base/decorations.h"
#include "ui/kit_fixture.h"
#include "ui/theme/app_theme.h"
#include "utils/session.h"

#include <QtWidgets/QLabel>

#include <cmath>
#include <iterator>

// The four radii read top left, top right, bottom left, bottom right. When several flags are set
// one wins and they are not combined: top beats left, and bottom beats left, whatever else is
// passed. With no flag all corners are rounded, by 8 unless size says otherwise.
TEST(Decorations, RoundCornerPicksTheFirstFlagInOrder) {
    EXPECT_EQ(buildRoundCorner(), (RoundCorners{8, 8, 8, 8}));
    EXPECT_EQ(buildRoundCorner({.onlyLeft = true, .onlyTop = true}), (RoundCorners{8, 8, 0, 0}));
    EXPECT_EQ(buildRoundCorner({.onlyBottom = true, .onlyLeft = true}), (RoundCorners{0, 0, 8, 8}));
    EXPECT_EQ(buildRoundCorner({.onlyRight = true, .size = 4}), (RoundCorners{0, 4, 0, 4}));
    EXPECT_EQ(buildRoundCorner({.onlyLeft = true}), (RoundCorners{8, 0, 8, 0}));
}

TEST(Decorations, CardBgPrefersTheGradient) {
    QLinearGradient g(0, 0, 1, 0);
    // With both given, the colour is dropped altogether, not kept beneath the gradient.
    const BoxDecoration both = buildCardBg(nullptr, {.bgColor = QColor(Qt::red), .gradient = g});
    EXPECT_TRUE(both.gradient.has_value());
    EXPECT_FALSE(both.color.has_value());
    const BoxDecoration plain = buildCardBg(nullptr);
    EXPECT_EQ(plain.color, AppTheme::current().scheme.surface);
    EXPECT_EQ(buildCardBgRoundTop(nullptr).corners, (RoundCorners{8, 8, 0, 0}));
}

TEST(Decorations, ColourTexts) {
    EXPECT_EQ(colorToHex(QColor(0xFFFF0000)), "ff0000");
    // Alpha is left out of the text: 0x80112233 gives "112233".
    EXPECT_EQ(colorToHex(QColor::fromRgba(0x80112233)), "112233");
    // The number is written without zero padding, so fully zero channels give "0" and not six
    // digits. Such a short text is not accepted back by hexToColor, which refuses even five
    // digits.
    EXPECT_EQ(colorToHex(QColor::fromRgba(0x00000000)), "0");
    EXPECT_EQ(colorToHex(std::nullopt), std::nullopt);

    // Six digits, with or without a leading "#", become an opaque colour, hence the FF in front.
    EXPECT_EQ(hexToColor(QString("#3792FA"))->rgba(), 0xFF3792FAu);
    // With eight digits the first pair is the alpha, so 80 is read as transparency and 112233 as
    // the colour.
    EXPECT_EQ(hexToColor(QString("80112233"))->alpha(), 0x80);
    EXPECT_EQ(hexToColor(QString("12345")), std::nullopt);
    EXPECT_EQ(hexToColor(QString("")), std::nullopt);
    EXPECT_EQ(hexToColor(QString("zzzzzz")), std::nullopt);
    EXPECT_EQ(hexToColor(std::nullopt), std::nullopt);
}

TEST(Decorations, TextStylesAndLabels) {
    const TextStyle small = AppTheme::current().bodySmall;
    EXPECT_EQ(buildHintTextStyle(nullptr), small);
    // Overriding the colour must leave the rest of the theme's small text style in place, here its
    // size.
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
    const ThemeData& light = AppTheme::current();
    // Error is tested before focus, so a focused field with an error keeps the error colour.
    EXPECT_EQ(inputBorderColor(nullptr, {.isError = true, .isFocus = true}), light.scheme.error);
    EXPECT_EQ(inputBorderColor(nullptr), light.dividerColor);
    QColor focus = light.scheme.secondary;
    // The focus colour is the theme's secondary colour at 60 percent opacity; the comparison
    // includes alpha, so it has to be set the same way.
    focus.setAlphaF(0.6f);
    EXPECT_EQ(inputBorderColor(nullptr, {.isFocus = true}), focus);
    EXPECT_TRUE(_buildAccountInputBorder(nullptr).outlined);
    EXPECT_EQ(_buildAccountInputBorder(nullptr).radius, 8);
    EXPECT_FALSE(buildPlainInputBorder(nullptr).outlined);
    themeProvider().set("dblack");
    // With no flags the dark theme uses the hint colour where the light one uses the divider
    // colour.
    EXPECT_EQ(inputBorderColor(nullptr), AppTheme::current().hintColor);
    themeProvider().set("white");
}

namespace decorations_test_impl {

// The margins demand a clearly dominant channel, so greys and faint tints fail. For example (200,
// 60, 60) is reddish, while (100, 80, 80) is not, as 100 is not above 120.
bool reddish(const QColor& c) { return c.red() > c.green() + 40 && c.red() > c.blue() + 40; }
bool greenish(const QColor& c) { return c.green() > c.red() + 40 && c.green() > c.blue() + 20; }
int lightness(const QColor& c) { return c.toHsl().lightness(); }

} // namespace decorations_test_impl

using namespace decorations_test_impl;

TEST(Decorations, BasePaletteFollowsTheTheme) {
    themeProvider().set("white");
    // Colours are copied out before the theme changes, because the getters answer for whichever
    // theme is current at the call.
    const QColor lightText = Base::getTextColor(nullptr), lightBg = Base::getBgColor(nullptr);
    const QColor lightGrey = Base::getGreyColor(nullptr);
    themeProvider().set("dblack");
    const QColor darkText = Base::getTextColor(nullptr), darkBg = Base::getBgColor(nullptr);
    const QColor darkGrey = Base::getGreyColor(nullptr);
    themeProvider().set("white");
    // Dark text on a light background, and the other way round.
    EXPECT_LT(lightness(lightText), lightness(lightBg));
    EXPECT_GT(lightness(darkText), lightness(darkBg));
    EXPECT_LT(lightness(darkBg), lightness(lightBg));
    EXPECT_LT(lightness(darkGrey), lightness(lightGrey));
    // HSL lightness runs from 0 to 255, so text and background must lie more than half the range
    // apart.
    EXPECT_GT(std::abs(lightness(lightText) - lightness(lightBg)), 128);
    EXPECT_GT(std::abs(lightness(darkText) - lightness(darkBg)), 128);
    EXPECT_GT(Base::getPrimaryColor(nullptr).blue(), Base::getPrimaryColor(nullptr).red()); // a blue
}

TEST(Decorations, BillColoursFollowTheUsersRedGreenSwitch) {
    themeProvider().set("white");
    // The switch is the signed-in user's "moneycolor"; nothing stored means on.
    testenv::ScopedDataDir dir;
    Session::setUserIdForTest("u1");
    // Drops remembered switch values, so the next lookup reads the store for u1 in the fresh data
    // folder.
    UserApiConfigs::resetCaches();
    const QColor unset = getBillColor(nullptr, 0);
    UserApiConfigs::updateUserSwitch("moneycolor", 1);
    const QColor spend = getBillColor(nullptr, 0), income = getBillColor(nullptr, 1);
    EXPECT_EQ(unset, spend);
    EXPECT_TRUE(reddish(spend)) << spend.name().toStdString(); // on: spending red, income green
    EXPECT_TRUE(greenish(income)) << income.name().toStdString();
    // Bill types by kind: spending-like, income-like, and those the switch leaves alone.
    const int spendLike[] = {0, 7, 10}, incomeLike[] = {1, 6, 11}, fixed[] = {4, 9, 5, 21, 22, 20};
    QList<QColor> fixedOn;
    for (int type : spendLike)
        EXPECT_EQ(getBillColor(nullptr, type), spend) << type;
    for (int type : incomeLike)
        EXPECT_EQ(getBillColor(nullptr, type), income) << type;
    // Colours are collected in the order of the fixed array, so the same index finds them again
    // once the switch is off.
    for (int type : fixed) {
        fixedOn << getBillColor(nullptr, type);
        EXPECT_NE(fixedOn.last(), spend) << type;
        EXPECT_NE(fixedOn.last(), income) << type;
    }
    // Off: the two swap, the others stay.
    UserApiConfigs::updateUserSwitch("moneycolor", 0);
    for (int type : spendLike)
        EXPECT_EQ(getBillColor(nullptr, type), income) << type;
    for (int type : incomeLike)
        EXPECT_EQ(getBillColor(nullptr, type), spend) << type;
    for (int i = 0; i < int(std::size(fixed)); ++i)
        EXPECT_EQ(getBillColor(nullptr, fixed[i]), fixedOn[i]) << fixed[i];
    // The dark variant is a darker shade of the same colour.
    const QColor darkGreen = getBillColor(nullptr, 0, {.isDark = true});
    // The switch is still off here, so type 0 is green and is compared with the green seen earlier
    // as income.
    EXPECT_TRUE(greenish(darkGreen));
    EXPECT_LT(lightness(darkGreen), lightness(income));
    // Read from the store once, then from memory: a value saved by the settings of another run.
    UserApiConfigs::resetCaches();
    // The 0 saved above survives the cache reset, so type 1 is still red.
    EXPECT_EQ(getBillColor(nullptr, 1), spend);
    UserApiConfigs::resetCaches();
    Session::setUserIdForTest({});
    // Without a signed-in user the saved 0 no longer applies and the default, on, makes spending
    // red again.
    EXPECT_EQ(getBillColor(nullptr, 0), spend);
    // Type 2 is in none of the three groups and takes the body text colour.
    EXPECT_EQ(getBillColor(nullptr, 2), AppTheme::current().bodyLarge.color);
}
