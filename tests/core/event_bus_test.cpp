/*
 * Pins down the dispatch rules of EventBus: what sendEvent returns, the order of callbacks, and
 * what happens when a callback changes the list or throws. Each test has a bus of its own, so no
 * listener leaks into another test. Callbacks write letters into a log, and comparing that log
 * shows who ran and in which order.
 */
#include "utils/event_bus.h"

#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(EventBus, SendReportsWhetherTheEventHasAList) {
    EventBus bus;
    int calls = 0;
    // No listener was ever added for this name, so there is no list and the answer is false.
    EXPECT_FALSE(bus.sendEvent("never"));

    const auto token = bus.addListener("e", [&](const QVariant&) { ++calls; });
    EXPECT_TRUE(bus.sendEvent("e"));
    EXPECT_EQ(calls, 1);

    bus.removeListener("e", token);
    EXPECT_TRUE(bus.sendEvent("e")); // an empty list is still a list
    EXPECT_EQ(calls, 1);

    bus.addListener("e", [&](const QVariant&) { ++calls; });
    bus.addListener("e", [&](const QVariant&) { ++calls; });
    // Without a token the whole list goes, so the next send reports false, unlike after removing
    // the last listener by its token.
    bus.removeListener("e");
    EXPECT_FALSE(bus.sendEvent("e"));
    EXPECT_EQ(calls, 1);

    // An empty callback is refused: the token is 0 and nothing is registered.
    EXPECT_EQ(bus.addListener("e", {}), 0u);
    EXPECT_EQ(bus.listenerCount("e"), 0);
    bus.removeListener("unknown", 99); // nothing happens
}

TEST(EventBus, CallbacksRunInOrderOncePerRegistrationWithTheValue) {
    EventBus bus;
    QStringList log;
    QVariant seen;
    auto a = [&](const QVariant& v) {
        log << "a";
        seen = v;
    };
    // The same callable is registered twice below. Each registration has its own token and runs on
    // its own.
    const auto first = bus.addListener("book.delete", a);
    bus.addListener("book.delete", [&](const QVariant&) { log << "b"; });
    bus.addListener("book.delete", a);
    bus.addListener("other", [&](const QVariant&) { log << "x"; });

    const QVariantList ids{7};
    EXPECT_TRUE(bus.sendEventWithData("book.delete", ids));
    EXPECT_EQ(log, QStringList({"a", "b", "a"}));
    EXPECT_EQ(seen, QVariant(ids));

    log.clear();
    bus.removeListener("book.delete", first);
    bus.sendEvent("book.delete");
    // Only the first registration of a is gone; the later one keeps its place after b.
    EXPECT_EQ(log, QStringList({"b", "a"}));
    // A send without data passes an invalid QVariant, which has replaced the list seen before.
    EXPECT_FALSE(seen.isValid());
}

TEST(EventBus, ListenersChangedDuringADispatch) {
    // Three listeners a, b, c; the first one to run does something to the list.
    struct Case {
        const char* name;
        // Receives the tokens of a, b and c as t[0], t[1] and t[2].
        std::function<void(EventBus&, const QList<EventBus::Token>&)> action;
        // What runs in the send during which the action happens. Removals take effect at once:
        // with c removed by a, the log is a, b.
        QStringList firstSend;
        QStringList secondSend;
    } cases[] = {
        {"removes a later one", [](EventBus& b, auto& t) { b.removeListener("e", t[2]); }, {"a", "b"}, {"a", "b"}},
        {"removes itself", [](EventBus& b, auto& t) { b.removeListener("e", t[0]); }, {"a", "b", "c"}, {"b", "c"}},
        {"drops the list", [](EventBus& b, auto&) { b.removeListener("e"); }, {"a"}, {}},
        {"adds one",
         [](EventBus& b, auto&) { b.addListener("e", [](const QVariant&) {}); },
         {"a", "b", "c"},
         {"a", "b", "c"}},
        {"removes all then adds",
         [](EventBus& b, auto& t) {
             for (auto tok : t)
                 b.removeListener("e", tok);
             // This listener logs nothing, so it appears in neither expected list. The empty
             // second log shows that a, b and c are gone.
             b.addListener("e", [](const QVariant&) {});
         },
         {"a"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventBus bus;
        QStringList log;
        QList<EventBus::Token> tokens;
        bool acted = false;
        tokens << bus.addListener("e", [&](const QVariant&) {
            log << "a";
            // The action runs in the first send only; otherwise "adds one" would add another
            // listener with every send.
            if (!acted) {
                acted = true;
                // The tokens are captured by reference and all three are filled in before the
                // first send, so t[2] exists here.
                c.action(bus, tokens);
            }
        });
        tokens << bus.addListener("e", [&](const QVariant&) { log << "b"; });
        tokens << bus.addListener("e", [&](const QVariant&) { log << "c"; });

        bus.sendEvent("e");
        EXPECT_EQ(log, c.firstSend);
        log.clear();
        bus.sendEvent("e");
        EXPECT_EQ(log, c.secondSend);
    }
}

TEST(EventBus, ACallbackRegisteredDuringADispatchHearsTheNextSend) {
    EventBus bus;
    int late = 0;
    bool added = false;
    bus.addListener("e", [&](const QVariant&) {
        // Without this flag each send would add one more listener, and the counts below would not
        // hold.
        if (!added) {
            added = true;
            bus.addListener("e", [&](const QVariant&) { ++late; });
        }
    });
    bus.sendEvent("e");
    // The dispatch that was running does not reach the new callback; it hears the second send,
    // which makes the count 1.
    EXPECT_EQ(late, 0);
    bus.sendEvent("e");
    EXPECT_EQ(late, 1);
}

TEST(EventBus, AThrowingCallbackEndsTheDispatchAndReachesTheSender) {
    EventBus bus;
    QStringList log;
    bus.addListener("e", [&](const QVariant&) { log << "a"; });
    bus.addListener("e", [&](const QVariant&) { throw std::runtime_error("boom"); });
    bus.addListener("e", [&](const QVariant&) { log << "c"; });
    // The bus lets the exception through to the sender, so c is not called in this send.
    EXPECT_THROW(bus.sendEvent("e"), std::runtime_error);
    EXPECT_EQ(log, QStringList({"a"}));
    // The throw removes nobody: all three are still registered.
    EXPECT_EQ(bus.listenerCount("e"), 3);
}
