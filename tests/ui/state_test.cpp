/*
 * Covers the state classes the UI listens to: a provider that signals changes, a family that keeps
 * one provider per key while some QObject watches it, and an async provider that numbers its runs.
 * Plain QObjects play the pages, and resetting one ends its watches.
 */
#include "utils/state/state.h"

#include <QtCore/QObject>
#include <gtest/gtest.h>

TEST(StateProvider, TellsWatchersOnlyOfRealChanges) {
    StateProvider<int> p(1);
    int calls = 0;
    QObject owner;
    QObject::connect(&p, &StateNode::changed, &owner, [&] { ++calls; });
    p.set(1);
    p.set(2);
    p.set(2);
    p.update([](int& v) { v += 1; });
    EXPECT_EQ(p.value(), 3);
    // Starting from 1, set(1) is silent, set(2) signals, the second set(2) is silent and the
    // update to 3 signals: two calls.
    EXPECT_EQ(calls, 2);
}

TEST(StateFamily, DisposesWhenTheLastWatcherGoesAndStartsAgain) {
    int made = 0;
    StateFamily<QString, StateProvider<int>> family([&](const QString&) {
        ++made;
        return std::make_shared<StateProvider<int>>(0);
    });
    auto pageA = std::make_unique<QObject>();
    auto pageB = std::make_unique<QObject>();
    int heardByB = 0;
    family.watch(pageA.get(), "book1")->set(5);
    family.watch(pageB.get(), "book1", [&] { ++heardByB; });
    family.watch(pageA.get(), "book2");
    EXPECT_EQ(made, 2);
    EXPECT_EQ(family.get("book1")->value(), 5); // shared by both watchers

    // Only pageA watched book2, so that entry goes with it, while pageB still holds book1 and its
    // value.
    pageA.reset();
    EXPECT_TRUE(family.isAlive("book1"));
    EXPECT_FALSE(family.isAlive("book2"));
    family.get("book1")->set(6);
    EXPECT_EQ(heardByB, 1);

    pageB.reset();
    EXPECT_EQ(family.aliveCount(), 0);
    QObject reopened;
    EXPECT_EQ(family.watch(&reopened, "book1")->value(), 0); // a fresh start
    EXPECT_EQ(made, 3);
}

TEST(StateFamily, WatcherGoneHearsNothing) {
    AutoDisposeProvider<StateProvider<int>> single([] { return std::make_shared<StateProvider<int>>(0); });
    auto keep = std::make_unique<QObject>();
    auto page = std::make_unique<QObject>();
    int calls = 0;
    auto p = single.watch(keep.get());
    single.watch(page.get(), [&] { ++calls; });
    page.reset();
    p->set(3);
    EXPECT_EQ(calls, 0);
    // The test's own pointer is dropped as well as the last watcher before isAlive is asked.
    p.reset();
    keep.reset();
    EXPECT_FALSE(single.isAlive());
}

TEST(AsyncProvider, LastStartedRunWins) {
    AsyncProvider<QString> p;
    EXPECT_TRUE(p.value().isLoading());
    const int first = p.begin();
    const int second = p.begin();
    p.setData(second, "new");
    p.setData(first, "old"); // late answer of the older run
    ASSERT_TRUE(p.value().hasData());
    EXPECT_EQ(*p.value().data, "new");
    const int third = p.begin();
    EXPECT_TRUE(p.value().isLoading());
    p.setError(third, "offline");
    EXPECT_TRUE(p.value().hasError());
    EXPECT_EQ(p.value().error, "offline");
    // The "new" of the earlier run is not kept beside the error.
    EXPECT_FALSE(p.value().data.has_value());
}
