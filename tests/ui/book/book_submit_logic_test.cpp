#include "book_fixture.h"
#include "database/category_dao.h"
#include "generated/s.h"
#include "ui/book/book_submit_logic.h"

using Json = nlohmann::ordered_json;

TEST_F(BookTest, BookNamesOfUpTo24CharactersAreSentAndLongerOrBlankOnesAreNot) {
    signIn();
    struct Case {
        QString name;
        std::optional<QString> toast;
    };
    // The limit applies after trimming and counts characters, not bytes: the second name is 27
    // characters long with its three spaces, and its 24 Chinese characters take 72 bytes in UTF-8,
    // yet it is sent. One letter more than 24 is refused, and a name of spaces counts as empty.
    const QList<Case> cases{
        {QString(24, QChar('a')), std::nullopt},
        {QStringLiteral("  ") + QString(24, QChar(0x4E66)) + QStringLiteral(" "), std::nullopt},
        {QString(25, QChar('a')), QStringLiteral("名称不能超过24个字符")},
        {QStringLiteral("   "), QStringLiteral("请输入账本名称")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Without clearing, the requests and toasts of earlier cases would add up, and the second
        // valid name would count two submits.
        standin.server().clearRequests();
        testsupport::services().calls.clear();
        BookSubmitLogic form;
        const std::optional<Book> saved = run(form.save(c.name, std::nullopt));
        EXPECT_EQ(saved.has_value(), !c.toast);
        EXPECT_EQ(requestsTo("book/submit"), c.toast ? 0 : 1);
        EXPECT_EQ(toasts(), c.toast ? QStringList{*c.toast} : QStringList{});
        if (saved) {
            EXPECT_TRUE(BookDao().findByUserAndId(saved->bookid, uid));
        }
    }
}

TEST_F(BookTest, ACustomMonthShowsMonthlyWithItsDayAndDayOneSavesNoRule) {
    signIn();
    Book trip = newServerBook("Trip");
    trip.config = BookConfig(QStringLiteral("m15"));
    BookSubmitLogic form(trip);
    EXPECT_EQ(form.mode(), BookSubmitLogic::Mode::Monthly);
    EXPECT_EQ(BookSubmitLogic::modeTitle(form.mode()), S::of().book_display_mode_monthly());
    EXPECT_EQ(form.shownStartDay(), 15);
    EXPECT_TRUE(form.showsStartDay());

    // Day 1 is the ordinary calendar month and needs no rule, so m15 is dropped rather than
    // replaced by m1.
    form.chooseStartDay(1);
    ASSERT_TRUE(run(form.save(QStringLiteral("Trip"), std::nullopt)));
    const Json sent = Json::parse(lastField("book/submit", "v"));
    // Both checks are needed: the key has to be sent with an explicit null, which is different
    // from leaving it out.
    EXPECT_TRUE(sent.contains("range"));
    EXPECT_TRUE(sent["range"].is_null());
    EXPECT_EQ(sent["bookid"], trip.bookid);
    // The order of the map: name, cover, (type), bookid, range.
    QStringList keys;
    // Json is nlohmann's ordered type, so the keys come in the order they were sent; the default
    // type would sort them by name. The type key is absent because none was chosen.
    for (auto it = sent.begin(); it != sent.end(); ++it)
        keys << QString::fromStdString(it.key());
    EXPECT_EQ(keys, (QStringList{"name", "cover", "bookid", "range"}));
}

TEST_F(BookTest, AnnualHidesTheStartDayAndMonthlyBringsBackTheShownDayWithoutARule) {
    BookSubmitLogic form;
    form.chooseStartDay(9);
    EXPECT_EQ(form.rule(), QStringLiteral("m9"));
    form.chooseMode(1);
    EXPECT_EQ(form.mode(), BookSubmitLogic::Mode::Annual);
    EXPECT_FALSE(form.showsStartDay());
    // Going back to monthly restores the day on screen but not the rule: shownStartDay gives 9
    // again, while rule stays empty instead of returning to m9. The two must not be derived from
    // each other.
    form.chooseMode(0);
    EXPECT_TRUE(form.showsStartDay());
    EXPECT_EQ(form.shownStartDay(), 9);
    EXPECT_FALSE(form.rule());
    form.chooseMode(2);
    EXPECT_EQ(form.rule(), QStringLiteral("all"));
}

TEST_F(BookTest, AQuarterlyTypeShowsQuarterlyHidesTheDayAndSavesQ) {
    signIn();
    BookType type;
    type.type = 3;
    type.name = QStringLiteral("Business");
    // The form takes its rule from the chosen type, without a call to chooseMode: q sets the mode,
    // hides the day and is sent as the range.
    type.range = QStringLiteral("q");
    BookSubmitLogic form;
    form.chooseType(type);
    EXPECT_EQ(BookSubmitLogic::modeTitle(form.mode()), S::of().book_display_mode_quarter());
    EXPECT_FALSE(form.showsStartDay());
    ASSERT_TRUE(run(form.save(QStringLiteral("Work"), QStringLiteral("-"))));
    const Json sent = Json::parse(lastField("book/submit", "v"));
    EXPECT_EQ(sent["range"], "q");
    EXPECT_EQ(sent["type"], 3);
    EXPECT_EQ(sent["cover"], "-");
}

TEST_F(BookTest, TheSavedBookTellsTheScreensWhatChanged) {
    struct Case {
        const char* what;
        bool current;
        std::optional<QString> newRule;
        QStringList events;
    };
    // The local refresh goes out for each edit here. The submit event is added only for the
    // current book, and the range event only when that book's rule changes too: the third case
    // changes the rule of another book and gets neither.
    const QList<Case> cases{
        {"current, same rule", true, std::nullopt, {"book_refresh_local", "book.submit"}},
        {"current, rule to y", true, QStringLiteral("y"), {"book_refresh_local", "book.submit", "book.rangechanged"}},
        {"not current", false, QStringLiteral("y"), {"book_refresh_local"}},
    };
    signIn();
    record({"book_refresh_local", "book.submit", "book.rangechanged"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Book trip = newServerBook(QString::fromLatin1(c.what).left(20));
        BookDao().insertOrReplace(trip);
        // Done before heard is cleared, so that events caused by switching do not count as events
        // of the save.
        BookManager::instance().switchBook(c.current ? trip : Book::newDefaultBook(), false);
        BookSubmitLogic form(trip);
        // Mode 1 is the annual one, which gives the rule y named in the cases.
        if (c.newRule) form.chooseMode(1);
        heard.clear();
        testsupport::services().calls.clear();
        ASSERT_TRUE(run(form.save(QStringLiteral("Renamed"), std::nullopt)));
        EXPECT_EQ(heardNames(), c.events);
        // The first event is the local refresh, and its payload is the list holding just 1.
        EXPECT_EQ(heard.first().second.value<QList<int>>(), QList<int>{1});
        // An edit rebuilds no shortcut data.
        EXPECT_FALSE(testsupport::services().calls.contains("shortcuts.bookChanged"));
        EXPECT_EQ(BookDao().findByUserAndId(trip.bookid, uid)->name, QStringLiteral("Renamed"));
    }
    heard.clear();
    // A form made without a book creates one, and that does notify the shortcuts. The calls of the
    // last edit were just found not to contain this entry, so it must come from this save.
    BookSubmitLogic fresh;
    ASSERT_TRUE(run(fresh.save(QStringLiteral("New"), std::nullopt)));
    EXPECT_TRUE(testsupport::services().calls.contains("shortcuts.bookChanged"));
}

TEST_F(BookTest, ANewBooksCategoriesAreStoredAtOnce) {
    signIn();
    int updates = 0;
    // Registered before the save, as the updates may arrive while it is still running.
    const auto token = listen(events::categoryUpdate, [&](int) { ++updates; });
    BookSubmitLogic form;
    const std::optional<Book> saved = run(form.save(QStringLiteral("Trip"), std::nullopt));
    ASSERT_TRUE(saved);
    // The save may return before the categories are stored, hence the wait. It asks for both
    // category types, 0 and 1, and for one announcement each.
    EXPECT_TRUE(testenv::waitUntil([&] {
        return !CategoryDao().getListByType(uid, saved->bookid, 0).isEmpty() &&
               !CategoryDao().getListByType(uid, saved->bookid, 1).isEmpty() && updates == 2;
    })) << "both trees stored and announced, without switching books";
    // The listener refers to a local counter, so it has to go before the function ends.
    unlisten(events::categoryUpdate, token);
}
