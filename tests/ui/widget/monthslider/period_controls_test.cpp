/*
 * Drives the month slider, the year range switch, the title switch, the segmented control and the
 * arrow button as real widgets. PeriodHost gives a control a themed page and lays it out; the
 * tests then send mouse or key events, or set a period in a shared provider, and read back titles,
 * selection, geometry and pixels. A slider both follows its provider and writes to it: its marks
 * change at once while its scroll runs later in the event loop, so tests wait for that with
 * runUntil. Theme and language are global, so tests that change them depend on their being put
 * back.
 */
#include "generated/s.h"
#include "support/screenshot_forms.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/parts/date/date_picker_title_widget.h"
#include "ui/parts/date/month_slider.h"
#include "ui/period_clock_fixture.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/cupertino_segmented_control_item_widget.h"
#include "ui/widget/datepicker/month_switch_arrow_button.h"
#include "ui/widget/sliding_segmented_control.h"
#include "ui/widget/yearswitch/range_year_switch_widget.h"
#include "utils/app_locale.h"
#include "utils/clock.h"
#include "utils/date_utils.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace period_controls_test {

using PeriodProvider = StateProvider<DateFilter>;

// Runs the event loop until the condition holds or a generous bound passes.
bool runUntil(const std::function<bool()>& done) {
    // Polls in steps of 10 ms, during which timers and animations go on running, and gives up
    // after 5000 ms. The condition is asked once more at the end, so one that came true during the
    // last wait still counts.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000)
        QTest::qWait(10);
    return done();
}

DateFilter rangeBetween(QDate from, QDate to) {
    DateFilter f;
    f.setTimeRangeFilter(QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(0, 0)));
    return f;
}

// The title view of a bar, centred as the pages centre theirs.
QWidget* centred(QWidget* w) {
    auto* box = new QWidget;
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    // Equal stretches on both sides hold the widget in the middle.
    l->addStretch();
    l->addWidget(w);
    l->addStretch();
    return box;
}

// A page of the canvas colour with one control in a card strip at its top, as the screens hold
// them.
struct PeriodHost {
    // The window owns the strip and the controls added to it, so they are destroyed with the host.
    // Tests keep plain pointers to them, which are valid for as long as the host lives.
    KitWindow win;
    QWidget* strip = nullptr;
    QVBoxLayout* stripLayout = nullptr;

    explicit PeriodHost(int w = 1200, int h = 700) : win(w, h) {
        auto* l = new QVBoxLayout(win.root);
        l->setContentsMargins(0, 0, 0, 0);
        strip = new QWidget;
        stripLayout = new QVBoxLayout(strip);
        stripLayout->setContentsMargins(0, 0, 0, 0);
        l->addWidget(strip);
        l->addStretch();
        // The lambda reads strip through this, so the strip has to exist before the watch is set
        // up, and a host has to stay where it was built.
        AppTheme::watch(win.root, [this] {
            for (auto [w, c] : {std::pair{win.root, AppTheme::current().canvasColor},
                                std::pair{strip, AppTheme::current().cardColor}}) {
                QPalette p = w->palette();
                p.setColor(QPalette::Window, c);
                w->setPalette(p);
                // A plain child QWidget does not fill itself with its Window colour unless this is
                // set.
                w->setAutoFillBackground(true);
            }
        });
    }
    // A control on the page itself, under the strip.
    template <class W>
    W* addOnPage(W* w) {
        // Index 0 is the strip and the last item is the stretch, so 1 is the place between them.
        // The cast relies on the QVBoxLayout that the constructor installs.
        static_cast<QVBoxLayout*>(win.root->layout())->insertWidget(1, w);
        KitWindow::settle();
        return w;
    }
    template <class W>
    W* add(W* w) {
        stripLayout->addWidget(w);
        // Settling here means that the caller gets back a widget that is already laid out.
        KitWindow::settle();
        return w;
    }
};

class PeriodControls : public PeriodClockTest {
protected:
    void TearDown() override {
        PeriodClockTest::TearDown();
        // Some tests leave the dark theme on. Undoing it here works even when a failed ASSERT ends
        // such a test early.
        themeProvider().set("white");
    }
    static int indexOfSelected(MonthSlider* s) {
        for (int i = 0; i < s->chips().size(); ++i)
            if (s->chips()[i]->selected()) return i;
        // No chip is marked, as when the period is a range.
        return -1;
    }
    static QStringList selectedLabels(MonthSlider* s) {
        // Collects all marked chips instead of stopping at the first, so an old mark left behind
        // would show in the comparison.
        QStringList out;
        for (auto* c : s->chips())
            if (c->selected()) out << c->text();
        return out;
    }
    // The chip's box in the strip's viewport.
    static QRect inViewport(MonthSlider* s, QWidget* chip) {
        // The result moves with the scroll: x counts from the visible left edge, not from the
        // start of the strip's content.
        return QRect(chip->mapTo(s->strip()->viewport(), QPoint(0, 0)), chip->size());
    }
};

} // namespace period_controls_test
using namespace period_controls_test;

TEST_F(PeriodControls, TheSliderMarksAndScrollsToAPeriodSetFromElsewhere) {
    auto provider = std::make_shared<PeriodProvider>(DateFilter::newYearFilter(2026));
    PeriodHost host(390, 800);
    auto* slider = host.add(new MonthSlider(provider, {.initialYear = 2026}));
    // Six chips for 2026 up to May, then 13 for each of the 11 years back to 2015.
    ASSERT_EQ(slider->chips().size(), 149);
    EXPECT_EQ(slider->height(), MonthSlider::kHeight);
    EXPECT_EQ(slider->chips()[0]->text(), "2026");
    EXPECT_EQ(slider->chips()[1]->text(), "5/2026");
    EXPECT_EQ(selectedLabels(slider), QStringList{"2026"});
    QScrollBar* bar = slider->strip()->horizontalScrollBar();
    EXPECT_EQ(bar->value(), 0);

    provider->set(DateFilter::create(2024, {.month = 3}));
    // The mark is compared without running the event loop, so it has to follow the provider at
    // once; the scroll is waited for below.
    EXPECT_EQ(selectedLabels(slider), QStringList{"3/2024"});
    const int march = indexOfSelected(slider);
    // isScrolling() is also false before the scroll has begun, so the wait asks in addition that
    // the bar has moved.
    ASSERT_TRUE(runUntil([&] { return !slider->isScrolling() && bar->value() > 0; }));
    // Stopping short of the maximum shows that the strip had room to bring the chip all the way to
    // its start.
    EXPECT_LT(bar->value(), bar->maximum());
    // The chip sits at the strip's start, where its own place is: the chips differ in width, so
    // a fixed step per chip would miss it.
    const QRect box = inViewport(slider, slider->chips()[march]);
    EXPECT_TRUE(slider->strip()->viewport()->rect().contains(box));
    EXPECT_EQ(box.x(), metrics::space::m);
    // March 2024 is chip 29, so a fixed step of 92 would land at 2668.
    EXPECT_NE(bar->value(), march * 92);

    // A range marks nothing and leaves the strip where it is.
    const int before = bar->value();
    provider->set(rangeBetween(QDate(2024, 3, 1), QDate(2024, 3, 31)));
    // Gives an unwanted scroll time to start before the checks below look for one.
    QTest::qWait(50);
    EXPECT_TRUE(selectedLabels(slider).isEmpty());
    EXPECT_FALSE(slider->isScrolling());
    EXPECT_EQ(bar->value(), before);
}

TEST_F(PeriodControls, TheSliderScrollsToItsInitialPeriodAfterTheFirstFrame) {
    auto provider = std::make_shared<PeriodProvider>(DateFilter::newYearFilter(2019));
    PeriodHost host(1200, 700);
    auto* slider = host.add(new MonthSlider(provider, {.initialYear = 2019}));
    QScrollBar* bar = slider->strip()->horizontalScrollBar();
    // No period is set after construction, so the slider has to start this scroll by itself.
    ASSERT_TRUE(runUntil([&] { return !slider->isScrolling() && bar->value() > 0; }));
    const int i = indexOfSelected(slider);
    ASSERT_GE(i, 0);
    // The 2019 chip is at 6 + 6 * 13 = 84, far enough along that the strip must move to show it at
    // its start.
    EXPECT_EQ(slider->chips()[i]->text(), "2019");
    EXPECT_EQ(inViewport(slider, slider->chips()[i]).x(), metrics::space::m);
}

TEST_F(PeriodControls, ASliderBuiltHiddenScrollsWhenItIsFirstShown) {
    auto provider = std::make_shared<PeriodProvider>(DateFilter::create(2021, {.month = 7}));
    PeriodHost host(390, 800);
    auto* box = host.add(new QWidget);
    // The box is hidden before the slider goes in, so the slider is not visible at the time its
    // first scroll would be due.
    box->hide();
    auto* l = new QVBoxLayout(box);
    auto* slider = new MonthSlider(provider, {.initialYear = 2021, .initialMonth = 7});
    l->addWidget(slider);
    QTest::qWait(50); // the first frames pass while the strip is hidden
    box->show();
    QScrollBar* bar = slider->strip()->horizontalScrollBar();
    // Showing the box is the sole trigger here; the provider is not touched again.
    ASSERT_TRUE(runUntil([&] { return !slider->isScrolling() && bar->value() > 0; }));
    const int i = indexOfSelected(slider);
    ASSERT_GE(i, 0);
    EXPECT_EQ(slider->chips()[i]->text(), "7/2021");
    EXPECT_EQ(inViewport(slider, slider->chips()[i]).x(), metrics::space::m);
}

TEST_F(PeriodControls, TappingAChipSetsItsPeriodButTheSelectedOneSetsNothing) {
    auto provider = std::make_shared<PeriodProvider>(DateFilter::newYearFilter(2026));
    PeriodHost host;
    auto* slider = host.add(new MonthSlider(provider, {.initialYear = 2026}));
    // Counts the change signals, because writing an equal period again would not show in the
    // value.
    QSignalSpy changes(provider.get(), &StateNode::changed);

    QTest::mouseClick(slider->chips()[0], Qt::LeftButton);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(provider->value(), DateFilter::newYearFilter(2026));

    // Index 0 is the year 2026, 1 is May and 2 is April.
    QTest::mouseClick(slider->chips()[2], Qt::LeftButton);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(provider->value(), DateFilter::create(2026, {.month = 4}));
    EXPECT_EQ(selectedLabels(slider), QStringList{"4/2026"});
}

TEST_F(PeriodControls, TheSliderIsOneTabStopDrivenByArrowsAndEnter) {
    auto provider = std::make_shared<PeriodProvider>(DateFilter::create(2026, {.month = 4}));
    PeriodHost host;
    // Added before the slider, so that a single Tab press leads from this button to it.
    auto* before = host.add(new MonthSwitchArrowButton({.left = true}));
    auto* slider = host.add(new MonthSlider(provider, {}));
    before->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The slider itself has to hold the focus, not one of its chips.
    ASSERT_EQ(QApplication::focusWidget(), slider);
    // The key cursor starts on the marked chip.
    EXPECT_EQ(slider->keyCursor(), 2);
    // The cursor goes from 2 to 3, 4 and back to 3, which is March 2026.
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_Left);
    EXPECT_EQ(slider->keyCursor(), 3);
    EXPECT_EQ(provider->value(), DateFilter::create(2026, {.month = 4})); // moving never picks
    QTest::keyClick(slider, Qt::Key_Return);
    EXPECT_EQ(provider->value(), DateFilter::create(2026, {.month = 3}));
    // End moves the cursor to the last chip, January 2015, and Space picks it as Return did
    // before.
    QTest::keyClick(slider, Qt::Key_End);
    QTest::keyClick(slider, Qt::Key_Space);
    EXPECT_EQ(provider->value(), DateFilter::create(2015, {.month = 1}));
    // The cursor's chip is brought into view.
    const QRect box = inViewport(slider, slider->chips().last());
    EXPECT_TRUE(slider->strip()->viewport()->rect().contains(box));
}

TEST_F(PeriodControls, TheYearSwitchMovesItsWindowOnArrowsOnly) {
    // With a minimum of 2020 the left step ends at 2020-2024 and its arrow is disabled afterwards;
    // with -1 it moves the full five years and the arrow stays usable.
    const struct {
        int minYear, maxYear;
        QString opens, afterLeft;
        bool leftAfterLeft;
    } cases[] = {{-1, 2026, "2022-2026", "2017-2021", true}, {2020, 2026, "2022-2026", "2020-2024", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minYear);
        // Declared before the host, so it outlives the switch whose callback writes to it.
        std::vector<std::pair<int, int>> reported;
        PeriodHost host(390, 800);
        auto* sw =
            host.add(new RangeYearSwitchWidget({.onChange = [&](std::pair<int, int> w) { reported.push_back(w); },
                                                .minYear = c.minYear,
                                                .maxYear = c.maxYear}));
        EXPECT_EQ(sw->title(), c.opens);
        EXPECT_TRUE(sw->leftButton()->isEnabled());
        EXPECT_FALSE(sw->rightButton()->isEnabled());
        // Opening the switch is no change, so nothing has been reported yet.
        EXPECT_TRUE(reported.empty());

        QTest::mouseClick(sw->leftButton(), Qt::LeftButton);
        EXPECT_EQ(sw->title(), c.afterLeft);
        EXPECT_EQ(sw->leftButton()->isEnabled(), c.leftAfterLeft);
        EXPECT_TRUE(sw->rightButton()->isEnabled());
        ASSERT_EQ(reported.size(), 1u);
        // The reported pair has to match the title the user sees.
        EXPECT_EQ(QString("%1-%2").arg(reported[0].first).arg(reported[0].second), c.afterLeft);

        // From the keyboard: the right arrow button takes Tab focus and Space.
        sw->rightButton()->setFocus();
        QTest::keyClick(sw->rightButton(), Qt::Key_Space);
        EXPECT_EQ(reported.size(), 2u);
        // With the minimum at 2020 the step back gives 2025-2026 instead, so the return to the
        // opening title is checked just for the case without one.
        if (c.minYear < 0) {
            EXPECT_EQ(sw->title(), "2022-2026");
        }
    }
}

TEST_F(PeriodControls, TheTitleSwitchReportsTheShownYearAndLeavesTheChoiceToThePage) {
    PeriodHost host;
    std::vector<DateFilter> reported;
    // The callback captures title by reference because the widget does not exist yet when the
    // lambda is written. It may not run before add() has returned, since title is null until then.
    DatePickerTitleWidget* title = nullptr;
    title = host.add(new DatePickerTitleWidget(DateFilter::create(2024, {.month = 3}), [&](const DateFilter& f) {
        reported.push_back(f);
        // The selection checked after the click relies on this call, which hands the reported
        // period back to the widget.
        title->setDateFilter(f); // the page shows the new period
    }));
    SlidingSegmentedControl* c = title->control();
    ASSERT_EQ(c->segments().size(), 2);
    EXPECT_EQ(c->segments()[0]->text(), "Monthly");
    EXPECT_EQ(c->segments()[1]->text(), "Annual");
    EXPECT_EQ(c->selected(), 0);

    // The segments are clicked by position inside the one control, so the click aims at the centre
    // of a segment's rectangle.
    QTest::mouseClick(c, Qt::LeftButton, {}, c->segmentRect(1).center());
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], DateFilter::newYearFilter(2024));
    EXPECT_EQ(c->selected(), 1);
    // Tapping the chosen segment reports nothing.
    QTest::mouseClick(c, Qt::LeftButton, {}, c->segmentRect(1).center());
    EXPECT_EQ(reported.size(), 1u);

    // Keys: the left arrow moves the cursor, Space chooses it.
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Left);
    EXPECT_EQ(reported.size(), 1u);
    QTest::keyClick(c, Qt::Key_Space);
    ASSERT_EQ(reported.size(), 2u);
    // The shown year is kept, but the month is today's, so May comes back and not the March the
    // test began with.
    EXPECT_EQ(reported[1], DateFilter::create(2024, {.month = 5}));
    EXPECT_EQ(c->selected(), 0);
}

TEST_F(PeriodControls, TheThumbIsWhiteWithADarkLabelInBothThemes) {
    PeriodHost host;
    auto* title = host.add(new DatePickerTitleWidget(DateFilter::newYearFilter(2024), {}));
    SlidingSegmentedControl* c = title->control();
    for (const char* theme : {"white", "dblack"}) {
        SCOPED_TRACE(theme);
        themeProvider().set(theme);
        KitWindow::settle();
        // The grabbed image is in device pixels while thumbRect() is in logical ones, so positions
        // are multiplied by the ratio. At a ratio of 2, an offset of 6 becomes 12.
        const QImage img = c->grab().toImage();
        const QRectF thumb = c->thumbRect();
        const double dpr = img.devicePixelRatio();
        // A corner of the thumb away from its label.
        EXPECT_EQ(img.pixelColor(QPoint(qRound((thumb.left() + 6) * dpr), qRound((thumb.top() + 3) * dpr))),
                  QColor(Qt::white));
        // The chosen label is compared with a colour asked for with a fixed false, whatever the
        // theme, because the thumb stays white. The other label follows the current theme.
        EXPECT_EQ(c->segments()[1]->shownColor(), FontConfigs::getTextColorMain(false));
        EXPECT_EQ(c->segments()[0]->shownColor(), AppTheme::current().bodyMedium.color);
    }
}

TEST_F(PeriodControls, ASqueezedSegmentGivesUpItsRoomAndShrinksBeforeItElides) {
    CupertinoSegItem seg({.text = "UnReimb"});
    // Taken before any resize, this font is the yardstick both for the text's full width and for
    // telling whether a later fit has shrunk it.
    const QFont font = seg.fit().font;
    const int textWidth = QFontMetrics(font).horizontalAdvance("UnReimb");
    struct Case {
        const char* name;
        int width;
        bool fullText;
        bool tight;
        bool smaller;
    };
    // Room is given up in order: first the side padding, then the font size, and last the text
    // itself, which is elided. For a text 90 wide the last two cases leave 72 and 30.
    const Case cases[] = {
        {"room to spare", textWidth + 2 * seg.horizontalPadding(), true, false, false},
        {"no side room", textWidth + 2 * metrics::space::hair, true, true, false},
        {"a little less", textWidth * 4 / 5, true, true, true},
        {"far too narrow", textWidth / 3, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seg.resize(c.width, 20);
        const CupertinoSegItem::Fit fit = seg.fit();
        EXPECT_EQ(fit.text == "UnReimb", c.fullText) << fit.text.toStdString();
        EXPECT_EQ(fit.padding < seg.horizontalPadding(), c.tight);
        EXPECT_EQ(fit.font.pointSizeF() < font.pointSizeF(), c.smaller);
        // Whatever was given up, the text must fit between the paddings that the same fit reports.
        EXPECT_LE(QFontMetrics(fit.font).horizontalAdvance(fit.text), c.width - 2 * fit.padding);
    }
}

TEST_F(PeriodControls, ALongLabelBreaksIntoTwoLinesWhereTheControlGivesTheHeight) {
    const QString text = "Exclude from Income & Expense";
    SlidingSegmentedControl c({new CupertinoSegItem({.text = text, .small = true}),
                               new CupertinoSegItem({.text = "Exclude from Budget", .small = true})},
                              0, {});
    const int oneLine = c.sizeHint().height();
    EXPECT_EQ(c.heightForWidth(c.sizeHint().width()), oneLine) << "room enough: one line";
    // Two thirds of the wanted width is too little for the long label on one line, so the height
    // asked for at that width has to grow.
    const int narrow = c.sizeHint().width() * 2 / 3;
    const int tall = c.heightForWidth(narrow);
    EXPECT_GT(tall, oneLine);
    // No layout surrounds this control, so the test itself gives it the height that
    // heightForWidth() asked for.
    c.resize(narrow, tall);
    c.show();
    KitWindow::settle();
    const CupertinoSegItem::Fit fit = c.segments()[0]->fit();
    EXPECT_TRUE(fit.twoLines);
    EXPECT_EQ(fit.text, text) << "nothing elided";
    // The short label has to follow the long one in size, so both fits are compared rather than
    // the first alone.
    EXPECT_EQ(fit.font.pointSizeF(), c.segments()[1]->fit().font.pointSizeF()) << "both labels keep one size";

    // In a container that sizes by sizeHint alone the control still takes the two lines' height.
    PeriodHost host(390, 800);
    auto* inLayout = new SlidingSegmentedControl({new CupertinoSegItem({.text = text, .small = true}),
                                                  new CupertinoSegItem({.text = "Exclude from Budget", .small = true})},
                                                 0, {});
    // Set before the host lays the control out, so the first layout already has to work with the
    // narrow width.
    inLayout->setMaximumWidth(narrow);
    host.add(inLayout);
    KitWindow::settle();
    // The height measured above for the same labels and width is the least that this one may get.
    EXPECT_GE(inLayout->height(), tall);
    EXPECT_TRUE(inLayout->segments()[0]->fit().twoLines)
        << inLayout->segments()[0]->geometry().height() << " of " << inLayout->height();
}

TEST_F(PeriodControls, TheArrowButtonRunsItsActionFromMouseAndKeys) {
    PeriodHost host;
    int taps = 0;
    // With left set to false the button shows the right chevron.
    auto* b = host.add(new MonthSwitchArrowButton({.left = false, .onTap = [&] { ++taps; }}));
    EXPECT_EQ(b->glyph(), "chevron_right");
    EXPECT_EQ(b->focusPolicy(), Qt::StrongFocus);
    QTest::mouseClick(b, Qt::LeftButton);
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Return);
    QTest::keyClick(b, Qt::Key_Space);
    // The mouse, Return and Space add one tap each.
    EXPECT_EQ(taps, 3);
}

TEST_F(PeriodControls, TheArrowsAreNamedInTheShownLanguage) {
    const struct {
        const char* locale;
        QString previous, next;
    } cases[] = {{"en_US", "Previous", "Next"}, {"zh_CN", "上一个", "下一个"}, {"zh_TW", "上一個", "下一個"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // The language is loaded before the controls are built, so their names do not depend on an
        // update while they are open.
        S::load(l10n::AppLocale::fromName(QString::fromLatin1(c.locale)));
        PeriodHost host;
        auto* left = host.add(new MonthSwitchArrowButton({.left = true}));
        auto* right = host.add(new MonthSwitchArrowButton({.left = false}));
        // The switch contains two such arrows, which must carry the same names as arrows used on
        // their own.
        auto* sw = host.add(new RangeYearSwitchWidget({.maxYear = 2026}));
        for (const auto& [w, name] : {std::pair<QWidget*, QString>{left, c.previous},
                                      {right, c.next},
                                      {sw->leftButton(), c.previous},
                                      {sw->rightButton(), c.next}}) {
            EXPECT_EQ(w->accessibleName(), name);
            EXPECT_EQ(w->toolTip(), name);
        }
    }
    // Other tests compare English texts such as Monthly, so the language goes back. A failed
    // EXPECT above does not end the test, so this line is still reached.
    S::load(l10n::AppLocale::fromName(QStringLiteral("en_US")));
}

TEST_F(PeriodControls, AThemeSwitchRecoloursOpenControls) {
    auto provider = std::make_shared<PeriodProvider>(DateFilter::newYearFilter(2026));
    PeriodHost host;
    auto* slider = host.add(new MonthSlider(provider, {}));
    auto* arrow = host.add(new MonthSwitchArrowButton({.left = true}));
    auto* sw = host.add(new RangeYearSwitchWidget({.maxYear = 2026}));
    auto* seg = host.add(new CupertinoSegItem({.text = "Monthly"}));
    // Grabs the chip anew on each call, so the same lambda serves before and after the theme
    // switch. The chosen period is the year, which leaves chip 1 unmarked.
    const auto chipFill = [&] {
        // The unmarked second chip, just inside its rounded end.
        MonthSliderChip* chip = slider->chips()[1];
        const QImage img = chip->grab().toImage();
        // Half the height in from the left clears even a fully round end, and a point two rows
        // below the top keeps away from the label.
        return img.pixelColor(QPoint(chip->height() * img.devicePixelRatio() / 2, 2 * img.devicePixelRatio()));
    };
    EXPECT_EQ(chipFill(), AppTheme::current().canvasColor);

    themeProvider().set("dblack");
    KitWindow::settle();
    const ThemeData& dark = AppTheme::current();
    // If the theme had not changed, the comparisons below could pass with the old colours, so the
    // test stops here in that case.
    ASSERT_TRUE(dark.isDark());
    EXPECT_EQ(chipFill(), dark.canvasColor);
    // This colour is polled instead of read once, so the button may take some time to reach it.
    EXPECT_TRUE(runUntil([&] { return arrow->fillColor() == dark.scheme.surface; }));
    EXPECT_EQ(sw->findChild<QLabel*>()->palette().color(QPalette::WindowText), dark.appBarForeground);
    EXPECT_EQ(seg->shownColor(), dark.bodyMedium.color);
}

TEST_F(PeriodControls, Screenshots) {
    const QString dir = screenshots::dir();
    // Each entry pairs a file name with a builder that fills a fresh host. The builders capture
    // nothing, so they can run again for another theme or size.
    const std::vector<std::pair<QString, std::function<void(PeriodHost&)>>> shots = {
        {"month_slider",
         [](PeriodHost& h) {
             // This pointer is local to the builder, while the slider goes on being used after it
             // returns, so the slider needs a reference of its own.
             auto provider = std::make_shared<PeriodProvider>(DateFilter::create(2025, {.month = 11}));
             auto* s = h.add(new MonthSlider(provider, {.initialYear = 2025, .initialMonth = 11}));
             // The picture should show the strip at rest. The result is not asserted, so after the
             // time bound the picture is taken as things stand.
             runUntil([s] { return !s->isScrolling() && s->strip()->horizontalScrollBar()->value() > 0; });
         }},
        {"range_year_switch",
         [](PeriodHost& h) {
             h.add(new ZVAppBar({.automaticallyImplyLeading = false,
                                 .titleWidget = centred(new RangeYearSwitchWidget({.maxYear = 2026})),
                                 .centerTitle = true}));
         }},
        {"date_picker_title",
         [](PeriodHost& h) {
             h.add(new ZVAppBar(
                 {.automaticallyImplyLeading = false,
                  .titleWidget = centred(new DatePickerTitleWidget(DateFilter::create(2024, {.month = 3}), {})),
                  .centerTitle = true}));
         }},
        {"month_switch_arrows",
         [](PeriodHost& h) {
             auto* row = new QWidget;
             auto* l = new QHBoxLayout(row);
             l->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::l, metrics::space::s);
             l->addWidget(new MonthSwitchArrowButton({.left = true}));
             l->addStretch();
             auto* t = new QLabel("3/2024");
             t->setFont(AppTheme::current().titleMedium.font());
             l->addWidget(t);
             l->addStretch();
             l->addWidget(new MonthSwitchArrowButton({.left = false}));
             // The arrows go under the strip, so the picture shows them on the canvas colour and
             // not on the card.
             h.addOnPage(row);
         }},
    };
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
        for (const auto& [name, build] : shots) {
            // A new host for each picture keeps one control's size and state from reaching the
            // next.
            PeriodHost host(s.w, s.h);
            build(host);
            QTest::qWait(30);
            // In the white theme, a form of 390 by 800 gives month_slider_white_390x800.png.
            const QString path = dir + QString("/%1_%2_%3x%4.png").arg(name, theme).arg(s.w).arg(s.h);
            // One call saves the picture and returns the layout findings. Comparing their
            // description with an empty text makes the findings themselves the failure message.
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(host.win.window.get(), path)), "")
                << path.toStdString();
        }
    });
}
