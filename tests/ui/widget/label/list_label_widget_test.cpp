// The badges of list rows: each badge's text and colour, shaded by the theme and redrawn when the
// theme changes.
#include "generated/s.h"
#include "ui/kit_fixture.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/label/colored_label.h"
#include "ui/widget/label/list_label_widget.h"

#include <functional>
#include <memory>

namespace list_label_widget_test_impl {

// Works on its own copy, so the caller's colour keeps its alpha.
QColor shaded(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// One row of the badge table. The badge and its colour are functions because the table is built
// once, before the theme loop: each call then sees the theme in force, while a stored hint colour
// would stay that of the theme set earlier.
struct Case {
    const char* name;
    std::function<BaseListLabelWidget*()> make;
    QString text;
    std::function<QColor()> color;
};

} // namespace list_label_widget_test_impl

using namespace list_label_widget_test_impl;

TEST(ListBadges, EachBadgeSaysItsTextInItsColourOnAShadeOfIt) {
    const S& s = S::of();
    const auto hint = [] { return AppTheme::current().hintColor; };
    const QList<Case> cases = {
        {"finished", [] { return new AssetFinishedLabel; }, s.title_debtloan_finish_status(), hint},
        {"hidden", [] { return new AssetHiddenLabel; }, s.common_hidden(), [] { return QColor(0xFF884A39); }},
        {"not counted", [] { return new AssetNotInCountLabel; }, s.asset_not_count(), hint},
        {"shared", [] { return new AssetSharedLimitLabel; }, s.credit_limit_share_short(),
         [] { return QColor(0xFF3792FA); }},
        {"creator", [] { return new BookOwnerHidden; }, s.book_member_role_owner(), [] { return QColor(0xFF326BEB); }},
    };
    for (const char* theme : {"white", "dblack"}) {
        themeProvider().set(theme);
        // Read after the theme is set: 0.12 for a light theme, 0.35 for a dark one.
        const double alpha = AppTheme::current().isDark() ? 0.35 : 0.12;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(theme) + " " + c.name);
            // make() returns a new badge that the caller owns; it is built anew for each theme.
            std::unique_ptr<BaseListLabelWidget> badge(c.make());
            ASSERT_TRUE(badge->label());
            EXPECT_EQ(badge->text(), c.text);
            EXPECT_EQ(badge->label()->text(), c.text);
            EXPECT_EQ(badge->label()->textColor(), c.color());
            EXPECT_EQ(badge->label()->backgroundColor(), shaded(c.color(), alpha));
            EXPECT_EQ(badge->focusPolicy(), Qt::NoFocus);
        }
    }
    themeProvider().set("white");
}

TEST(ListBadges, ASolidBadgeIsWhiteOnItsColourAndAThemeChangeRedrawsTheShade) {
    const QColor hidden(0xFF884A39);
    const BaseListLabelWidget::Colors solid = BaseListLabelWidget::colorsOf(hidden, true, true);
    EXPECT_EQ(solid.text, QColor(Qt::white));
    EXPECT_EQ(solid.background, hidden);

    themeProvider().set("white");
    // Created under the light theme and kept alive through the switch, so the later checks show an
    // existing badge being updated, not a new one being built.
    AssetHiddenLabel badge;
    EXPECT_EQ(badge.label()->backgroundColor(), shaded(hidden, 0.12));
    themeProvider().set("dblack");
    KitWindow::settle();
    EXPECT_EQ(badge.label()->backgroundColor(), shaded(hidden, 0.35));
    // The text colour must stay the same; the background's alpha is what moves, from 0.12 to 0.35.
    EXPECT_EQ(badge.label()->textColor(), hidden);
    themeProvider().set("white");
}
