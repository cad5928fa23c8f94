/*
 * Opens pages in a test window, sends typed bill events over the shared event bus and counts what
 * reaches the pages. A page hands its handlers over through initEventBus, and closing and deleting
 * it has to take them off the bus again. Listener counts are bus-wide, so a page left alive would
 * change the numbers checked here.
 */
#include "bean/bill.h"
#include "ui/base/base.h"
#include "ui/base/base_state.h"
#include "ui/kit_fixture.h"
#include "utils/events.h"

namespace base_state_test_impl {

class CountingPage : public BasePage {
public:
    int bills = 0;
    QList<qint64> billIds;
    bool startedAfterRegistration = false;

    std::optional<Handlers> initEventBus() override {
        // The edit handler captures its own copy of this lambda, so both handlers stay usable
        // after initEventBus returns.
        auto shared = [this](const Bill& b) {
            ++bills;
            billIds << b.id;
        };
        // An edit event carries an optional bill; an empty one is neither counted nor recorded.
        return Handlers().on(events::billAdd, shared).on(events::billEdit, [shared](const std::optional<Bill>& b) {
            if (b) shared(*b);
        });
    }

protected:
    // The count covers the whole bus, so the flag proves the order only for the first page opened,
    // which is the one the test checks.
    void onStart() override { startedAfterRegistration = eventBus().listenerCount(events::billAdd.name) > 0; }
};

class SilentPage : public BasePage {};

Bill billWithId(qint64 id) {
    Bill b;
    b.id = id;
    return b;
}

} // namespace base_state_test_impl

using namespace base_state_test_impl;

TEST(BaseState, EachOpenPageHearsOnceAndAClosedPageNever) {
    KitWindow win;
    auto* a = new CountingPage;
    auto* b = new CountingPage;
    gotoPage(win.root, a);
    gotoPage(win.root, b);
    KitWindow::settle();
    EXPECT_TRUE(a->startedAfterRegistration);
    send(events::billAdd, billWithId(1));
    send(events::billEdit, billWithId(2));
    EXPECT_EQ(a->bills, 2);
    EXPECT_EQ(b->bills, 2);
    EXPECT_EQ(a->billIds, QList<qint64>({1, 2}));

    QPointer<CountingPage> closed(b);
    win.nav->pop();
    KitWindow::settle(); // the page is deleted after it was closed
    // Delivers queued deleteLater calls now, since processing ordinary events may leave them
    // pending when no event loop runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    send(events::billAdd, billWithId(3));
    EXPECT_EQ(a->bills, 3);
    EXPECT_EQ(eventBus().listenerCount(events::billAdd.name), 1);
    win.nav->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(eventBus().listenerCount(events::billAdd.name), 0);
}

TEST(BaseState, NoHandlersTouchNothing) {
    KitWindow win;
    auto* page = new SilentPage;
    gotoPage(win.root, page);
    KitWindow::settle();
    EXPECT_TRUE(page->started());
    win.nav->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
