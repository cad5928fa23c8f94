/*
 * Checks page registration on the raw event bus, with string event names and QVariant callbacks.
 * Handlers returned by initEventBus are active before onStart, receive every send while the page
 * lives and vanish when it is deleted. The tests flush deferred deletes themselves before they
 * look at listener counts.
 */
#include "core/event_bus.h"
#include "kit_fixture.h"
#include "ui/base/base.h"
#include "ui/base/base_state.h"

namespace {

class CountingPage : public BasePage {
public:
    int bills = 0;
    bool startedAfterRegistration = false;

    std::optional<Handlers> initEventBus() override {
        // One callback serves both names and ignores the payload, so one add and one edit raise
        // the counter by 2.
        EventBus::Callback shared = [this](const QVariant&) { ++bills; };
        return Handlers{{"test.bill.add", shared}, {"test.bill.edit", shared}};
    }

protected:
    void onStart() override { startedAfterRegistration = eventBus().listenerCount("test.bill.add") > 0; }
};

class SilentPage : public BasePage {};

} // namespace

TEST(BaseState, EachOpenPageHearsOnceAndAClosedPageNever) {
    KitWindow win;
    auto* a = new CountingPage;
    auto* b = new CountingPage;
    gotoPage(win.root, a);
    gotoPage(win.root, b);
    KitWindow::settle();
    EXPECT_TRUE(a->startedAfterRegistration);
    eventBus().sendEvent("test.bill.add");
    eventBus().sendEvent("test.bill.edit");
    EXPECT_EQ(a->bills, 2);
    EXPECT_EQ(b->bills, 2);

    QPointer<CountingPage> closed(b);
    win.nav->pop();
    KitWindow::settle(); // the page is deleted after it was closed
    // Pushes through the queued delete of the popped page; the listener counts below depend on it
    // being gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    eventBus().sendEvent("test.bill.add");
    EXPECT_EQ(a->bills, 3);
    // Just the lower page's handler is left, so the third event took its counter from 2 to 3.
    EXPECT_EQ(eventBus().listenerCount("test.bill.add"), 1);
    win.nav->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(eventBus().listenerCount("test.bill.add"), 0);
}

// SilentPage does not override initEventBus, so opening, starting and deleting a page must work
// without handlers.
TEST(BaseState, NoHandlersTouchNothing) {
    KitWindow win;
    auto* page = new SilentPage;
    gotoPage(win.root, page);
    KitWindow::settle();
    EXPECT_TRUE(page->started());
    win.nav->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
