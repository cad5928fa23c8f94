/*
 * Checks which face an AsyncView shows as its provider goes through loading, data and error. Each
 * load starts with begin(), which returns a run number, and the answer is given with that number
 * so that late answers of older runs can be told apart. Bound ties the view, the provider and a
 * retry action together and keeps the current run number for the tests.
 */
#include "ui/base/base.h"
#include "ui/kit_fixture.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/button/abs_zv_button.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/state/async_view.h"
#include "utils/state/state.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

namespace async_view_test_impl {

using Face = AsyncView::Face;

// A shown async view over a provider of rows, with a Retry that starts a new run.
struct Bound {
    KitWindow win{390, 800};
    AsyncProvider<QList<int>> rows;
    int retries = 0;
    // Number of the latest run. Answers have to be given with it; the default retry action renews
    // it.
    int run = 0;
    AsyncView* view = nullptr;
    QLabel* content = new QLabel(QStringLiteral("rows"));

    explicit Bound(AsyncView::Options o = {}) {
        // A caller's own retry action is kept. The default captures this, so a Bound must stay
        // where it was built and must not be copied.
        if (!o.onRetry)
            o.onRetry = [this] {
                ++retries;
                run = rows.begin();
            };
        // The first run starts before the view is bound, so the view opens on its loading face.
        run = rows.begin();
        view = new AsyncView(content, o);
        // The predicate decides between the empty and the content face once data is there.
        view->bind<QList<int>>(rows, [](const QList<int>& l) { return l.isEmpty(); });
        gotoPage(win.root, view);
        KitWindow::settle();
    }
    // A spinner may exist while hidden. isVisible() also takes hidden parents into account, so
    // only a spinner really on show counts.
    bool spinnerShown() const {
        for (auto* s : view->findChildren<ActivityIndicator*>())
            if (s->isVisible()) return true;
        return false;
    }
};

} // namespace async_view_test_impl

using namespace async_view_test_impl;

TEST(AsyncView, LoadingThenContent) {
    Bound b;
    EXPECT_EQ(b.view->face(), Face::Loading);
    EXPECT_TRUE(b.spinnerShown());
    EXPECT_FALSE(b.content->isVisible());
    b.rows.setData(b.run, {1, 2});
    KitWindow::settle();
    EXPECT_EQ(b.view->face(), Face::Content);
    EXPECT_TRUE(b.content->isVisible());
    EXPECT_FALSE(b.spinnerShown());
}

TEST(AsyncView, LoadingThenEmptyWithTheScreensText) {
    Bound b({.emptyTitle = QStringLiteral("No devices yet")});
    b.rows.setData(b.run, {});
    KitWindow::settle();
    EXPECT_EQ(b.view->face(), Face::Empty);
    ASSERT_TRUE(b.view->emptyHint()->titleLabel());
    EXPECT_EQ(b.view->emptyHint()->titleLabel()->text(), QStringLiteral("No devices yet"));
    EXPECT_TRUE(b.view->emptyHint()->isVisible());
    EXPECT_FALSE(b.spinnerShown());
}

TEST(AsyncView, LoadingThenErrorAndRetryLoadsAgain) {
    Bound b;
    b.rows.setError(b.run, QStringLiteral("Request failed"));
    KitWindow::settle();
    EXPECT_EQ(b.view->face(), Face::Error);
    EXPECT_FALSE(b.spinnerShown());
    EXPECT_EQ(b.view->errorLabel()->text(), QStringLiteral("Request failed"));
    ASSERT_TRUE(b.view->retryButton());
    EXPECT_TRUE(b.view->retryButton()->isVisible());
    // The policy is masked because a wider policy is fine too: StrongFocus is 11, and 11 & 1 gives
    // TabFocus, which is 1.
    EXPECT_EQ(b.view->retryButton()->focusPolicy() & Qt::TabFocus, Qt::TabFocus);

    QTest::mouseClick(b.view->retryButton(), Qt::LeftButton);
    KitWindow::settle();
    EXPECT_EQ(b.retries, 1);
    EXPECT_EQ(b.view->face(), Face::Loading);
    EXPECT_TRUE(b.spinnerShown());
    // The click on Retry has replaced b.run, so this error belongs to the second run and is
    // accepted.
    b.rows.setError(b.run, QString());
    KitWindow::settle();
    // An error without a message still says something.
    EXPECT_FALSE(b.view->errorLabel()->text().isEmpty());

    b.view->retryButton()->setFocus();
    // Retry must work from the keyboard as well, with the same effect as a click.
    QTest::keyClick(b.view->retryButton(), Qt::Key_Space);
    KitWindow::settle();
    EXPECT_EQ(b.retries, 2);
    b.rows.setData(b.run, {7});
    KitWindow::settle();
    EXPECT_EQ(b.view->face(), Face::Content);
}

TEST(AsyncView, AnAnswerOfAnOlderRunDoesNotReplaceTheNewerLoad) {
    Bound b;
    const int first = b.run;
    // Starts a second run while the first has no answer yet. The error given below with the first
    // number must leave the view loading.
    b.run = b.rows.begin();
    b.rows.setError(first, QStringLiteral("late refusal"));
    KitWindow::settle();
    EXPECT_EQ(b.view->face(), Face::Loading);
    b.rows.setData(b.run, {1});
    // Read without settle: the face changes within setData itself.
    EXPECT_EQ(b.view->face(), Face::Content);
}

TEST(AsyncView, WithoutARetryActionTheErrorHasNoButton) {
    KitWindow win(390, 800);
    AsyncProvider<int> value;
    auto* view = new AsyncView(nullptr, {});
    // Bound without a predicate, so even the value 0 given later shows the content face, not the
    // empty one.
    view->bind<int>(value);
    gotoPage(win.root, view);
    value.setError(value.begin(), QStringLiteral("refused"));
    EXPECT_EQ(view->face(), Face::Error);
    EXPECT_EQ(view->retryButton(), nullptr);
    value.setData(value.begin(), 0);
    // No emptiness test: any answer is content.
    EXPECT_EQ(view->face(), Face::Content);
}
