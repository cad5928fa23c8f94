/*
 * Drives SortPage through LetterSort, a subclass with fixed keys and a send() that stores each
 * order and answers yes or no. OpenedSortPage opens it in a window, waits until it has loaded and
 * offers a drag that turns A, B, C into B, C, A. The tests then follow a save that is accepted and
 * one that is refused, and check where the focus lands on opening.
 */
#include "support/test_env.h"
#include "ui/base/base.h"
#include "ui/base/toast.h"
#include "ui/kit_fixture.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/reorder/reorderable_list_view.h"
#include "ui/widget/reorder/sort_handle_widget.h"
#include "ui/widget/reorder/sort_page.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace sort_page_test_impl {

// Three rows of 48 px; the server takes or refuses what it is sent.
class LetterSort : public SortPage {
public:
    explicit LetterSort(bool refuse)
        : SortPage({.title = "Order", .refusedText = "Not saved"}, nullptr), _refuse(refuse) {}
    // Holds refused orders as well, because send() records before it answers.
    QList<QStringList> sent;

protected:
    QStringList loadKeys() override { return {"A", "B", "C"}; }
    QWidget* buildRow(const QString& key) override {
        auto* row = new QWidget;
        row->setFixedHeight(48);
        auto* l = new QHBoxLayout(row);
        l->addWidget(new QLabel(key), 1);
        l->addWidget(new SortHandleWidget);
        return row;
    }
    // Nothing is awaited here, so the answer is ready without a round trip through the event loop.
    QCoro::Task<bool> send(QStringList order) override {
        sent << order;
        co_return !_refuse;
    }

private:
    bool _refuse;
};

struct OpenedSortPage {
    KitWindow win{390, 800};
    // Not owned here: the page is destroyed after a successful save, and this pointer is not
    // cleared.
    LetterSort* page;
    explicit OpenedSortPage(bool refuse) : page(new LetterSort(refuse)) {
        gotoPage(win.root, page);
        // Loading may finish later than opening, and the drag needs A's row to exist.
        EXPECT_TRUE(testenv::waitUntil([&] { return page->loaded(); }));
        KitWindow::settle();
    }
    // Null while there is no change to save. It is looked up on each call because the action comes
    // and goes.
    QWidget* saveAction() const { return page->appBar()->findChild<QWidget*>("sortSave"); }
    // Drags A's handle below C and lets go.
    void dragAToTheEnd() {
        ReorderableListView* list = page->listView();
        auto* h = list->rowOf("A")->findChild<SortHandleWidget*>();
        QTest::mousePress(h, Qt::LeftButton);
        const int x = h->mapTo(list->viewport(), h->rect().center()).x();
        // Row centres rest at 24, 72 and 120, so 60 stops short of B, 80 passes it and 130 passes
        // C.
        for (int y : {60, 80, 130})
            QTest::mouseMove(h, h->mapFromGlobal(list->viewport()->mapToGlobal(QPoint(x, y))));
        QTest::mouseRelease(h, Qt::LeftButton, {}, h->mapFromGlobal(list->viewport()->mapToGlobal(QPoint(x, 130))));
    }
};

} // namespace sort_page_test_impl

using namespace sort_page_test_impl;

TEST(SortPage, ADragReordersAndSaveSendsTheNewOrderAndCloses) {
    OpenedSortPage o(false);
    EXPECT_FALSE(o.saveAction()) << "nothing to save before a change";
    o.dragAToTheEnd();
    EXPECT_EQ(o.page->order(), (QStringList{"B", "C", "A"}));
    EXPECT_TRUE(o.page->changed());
    ASSERT_TRUE(o.saveAction());

    // QPointer turns null when the page is destroyed, which o.page cannot show.
    QPointer<LetterSort> alive(o.page);
    QCoro::waitFor(o.page->save());
    ASSERT_EQ(o.page->sent, (QList<QStringList>{{"B", "C", "A"}}));
    KitWindow::settle();
    EXPECT_NE(o.win.nav->topContent(), o.page) << "the page closes once the order is taken";
    // deleteLater() only posts an event. Sending it by hand makes the deletion happen now; after
    // this o.page must not be dereferenced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}

TEST(SortPage, ARefusedSaveKeepsTheSavedOrderSaysSoAndOffersSaveAgain) {
    OpenedSortPage o(true);
    o.dragAToTheEnd();
    // The count is shared by the whole process, so only the difference is compared.
    const int toasts = Toast::shownCount();
    QCoro::waitFor(o.page->save());
    EXPECT_EQ(o.page->sent.size(), 1);
    // The saved order and the one on screen now differ, which is why changed() stays true and the
    // save action remains.
    EXPECT_EQ(o.page->savedOrder(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(o.page->order(), (QStringList{"B", "C", "A"})) << "the user's order stays on screen";
    EXPECT_EQ(Toast::shownCount(), toasts + 1);
    EXPECT_EQ(Toast::last().text, "Not saved");
    EXPECT_TRUE(o.page->changed());
    EXPECT_FALSE(o.page->saving());
    EXPECT_TRUE(o.saveAction());
    KitWindow::settle();
    EXPECT_EQ(o.win.nav->topContent(), o.page) << "the page stays open";
}

TEST(SortPage, OpensWithTheFocusOnItsListNotOnTheBackArrow) {
    OpenedSortPage o(false);
    // Asking the window for its focus child works even when the window is not the active one.
    QWidget* focused = o.win.window->focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_TRUE(o.page->listView()->rowOf("A")->isAncestorOf(focused))
        << focused->metaObject()->className() << " " << focused->objectName().toStdString();
    EXPECT_TRUE(qobject_cast<SortHandleWidget*>(focused));
}
