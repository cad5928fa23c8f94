/*
 * Pins the window sizes at which Responsive changes its answers, and the ratios chosen for each
 * size. The first test resizes a real window around each limit, the second passes sizes straight
 * to the ratio functions, and the last checks that live widgets switch when their window is
 * resized.
 */
#include "responsive/responsive.h"
#include "ui/kit_fixture.h"

#include <QtWidgets/QLabel>

namespace responsive_test_impl {

// A window size and the expected answer of each predicate. The forms overlap: 800x499 is both
// tablet and mobile.
struct FormCase {
    int w, h;
    bool desktop, tablet, smallTablet, mobile, smallPhone;
};

} // namespace responsive_test_impl

using namespace responsive_test_impl;

TEST(Responsive, BreakpointsReadTheWindowNotTheWidget) {
    // Neighbouring widths sit on either side of a limit: 1100, 768, 500 and 375. Mobile goes by
    // the shorter side, so 1200x450 is desktop by width and mobile by height.
    const FormCase cases[] = {
        {1100, 800, true, false, false, false, false}, {1099, 800, false, true, false, false, false},
        {768, 800, false, true, false, false, false},  {767, 800, false, true, true, false, false},
        {500, 800, false, true, true, false, false},   {499, 800, false, false, false, true, false},
        {800, 499, false, true, false, true, false},   {1200, 450, true, false, false, true, false},
        {376, 800, false, false, false, true, false},  {375, 800, false, false, false, true, true},
    };
    KitWindow win;
    auto* inner = new QLabel("x", win.root);
    inner->setFixedSize(100, 100); // the widget's own size must not matter
    for (const auto& c : cases) {
        win.resize(c.w, c.h);
        // Adds the window size to a failure message, since all cases share the same lines.
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_EQ(Responsive::isDesktop(inner), c.desktop);
        EXPECT_EQ(Responsive::isTablet(inner), c.tablet);
        EXPECT_EQ(Responsive::isSmallTablet(inner), c.smallTablet);
        EXPECT_EQ(Responsive::isMobile(inner), c.mobile);
        EXPECT_EQ(Responsive::isSmallPhone(inner), c.smallPhone);
    }
}

TEST(Responsive, RatiosByForm) {
    using P = std::pair<int, double>;
    // The pair is the column count, then the ratio; 375 and 414 wide both get 2 columns but
    // different ratios.
    EXPECT_EQ(ResponsiveExt::getGridItemColumnAndRatio(QSize(600, 800)), P(3, 2.8));
    EXPECT_EQ(ResponsiveExt::getGridItemColumnAndRatio(QSize(900, 800)), P(4, 3.0));
    EXPECT_EQ(ResponsiveExt::getGridItemColumnAndRatio(QSize(1300, 800)), P(6, 2.4));
    EXPECT_EQ(ResponsiveExt::getGridItemColumnAndRatio(QSize(375, 800)), P(2, 2.4));
    EXPECT_EQ(ResponsiveExt::getGridItemColumnAndRatio(QSize(414, 800)), P(2, 3.3));
    EXPECT_DOUBLE_EQ(getChartRatio(QSize(480, 320)), 3.2);
    // The free function and the ResponsiveExt member share a name but not their results: 400x800
    // gives 16:9 here and 2.0 below.
    EXPECT_DOUBLE_EQ(getChartRatio(QSize(400, 800)), 16.0 / 9.0);
    EXPECT_DOUBLE_EQ(getChartRatio(QSize(1100, 800)), 3.0);
    EXPECT_DOUBLE_EQ(ResponsiveExt::getChartRatio(QSize(800, 800)), 3.6);
    EXPECT_DOUBLE_EQ(ResponsiveExt::getChartRatio(QSize(400, 800)), 2.0);
}

TEST(Responsive, ViewFollowsWindowResizes) {
    KitWindow win(1200, 450);
    auto* d = new QLabel("desktop");
    auto* t = new QLabel("tablet");
    auto* m = new QLabel("mobile");
    auto* view = new ResponsiveView(d, t, m, win.root);
    auto* footer = new ResponsiveListFooter(true, win.root);
    KitWindow::settle();
    EXPECT_EQ(view->current(), d); // desktop wins over the short side
    EXPECT_DOUBLE_EQ(Responsive::getItemSlideRatio(view), 0.7);
    EXPECT_EQ(footer->height(), 150);
    win.resize(800, 700);
    // Read straight after the resize, so the switch must be complete when win.resize() returns.
    EXPECT_EQ(view->current(), t);
    win.resize(400, 700);
    EXPECT_EQ(view->current(), m);
    EXPECT_EQ(footer->height(), 12);
}
