/*
 * Checks how a list sheet fills its rows from preset data, a local read and a server answer, and
 * how a sheet of simple options builds and reports its rows. A test subclass replaces the loading
 * steps: its local read is counted through a pointer to the test's own counter, and its server
 * call hangs until the test opens a gate. The loading tests open a sheet, wait for the counter to
 * move, look at the rows while the call is pending, then release an answer or close the sheet.
 */
#include "kit_fixture.h"
#include "ui/base/base.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"

#include <QCoroSignal>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

namespace {

// The server's answer, released by the test.
struct Gate : QObject {
    // An empty optional stands for a failed call. The value is stored before the signal, because
    // the waiting coroutine reads it as soon as it resumes.
    void open(std::optional<QStringList> v) {
        value = std::move(v);
        // Qt emits objectNameChanged only when the name really changes, so a letter is appended
        // rather than a fixed name set.
        setObjectName(objectName() + "x"); // the signal the sheet waits for
    }
    std::optional<QStringList> value;
};

// Answers the loading steps with fixed values, so each test picks the local rows and whether the
// server is asked. The counter belongs to the test and must outlive any read.
class BookSheet : public AbsListSheetState<QString> {
public:
    BookSheet(AbsListSheetWidget<QString> w, std::optional<QStringList> local, bool refresh,
              std::shared_ptr<Gate> server, int* dbReads)
        : AbsListSheetState(std::move(w)), _local(std::move(local)), _refresh(refresh), _server(std::move(server)),
          _dbReads(dbReads) {}

protected:
    QCoro::Task<std::optional<QList<QString>>> loadFromDB() override {
        ++*_dbReads;
        co_return _local;
    }
    QCoro::Task<bool> needRefresh(std::optional<QList<QString>>) override { co_return _refresh; }
    QCoro::Task<std::optional<QList<QString>>> loadFromAPI() override {
        // The copy lives in the coroutine's frame and keeps the gate alive; after the wait nothing
        // may go through this, _server included.
        auto server = _server; // the sheet may be gone when the answer comes
        // A signal emitted before this wait is lost, so the gate must be opened only once the
        // sheet is waiting.
        co_await qCoro(server.get(), &QObject::objectNameChanged);
        co_return server->value;
    }
    QWidget* buildItem(const QString& item, int) override { return new QLabel(item); }

private:
    std::optional<QStringList> _local;
    bool _refresh;
    std::shared_ptr<Gate> _server;
    int* _dbReads;
};

// Reads the texts back in row order; it works because buildItem makes each row a bare QLabel.
QStringList shownRows(AbsListSheetBase* s) {
    QStringList l;
    for (QWidget* w : s->rowWidgets())
        if (auto* label = qobject_cast<QLabel*>(w)) l << label->text();
    return l;
}

} // namespace

TEST(ListSheet, PresetRowsNeverReadTheDatabase) {
    KitWindow win(390, 800);
    int reads = 0;
    // Local rows and a refresh are both on offer, so showing A and B with zero reads proves that
    // preset data bypasses loading.
    auto* sheet = new BookSheet({.title = QString("Books"), .data = QStringList{"A", "B"}}, QStringList{"db"}, true,
                                std::make_shared<Gate>(), &reads);
    openSheet(win.root, [sheet] { return sheet; });
    KitWindow::settle();
    EXPECT_EQ(shownRows(sheet), (QStringList{"A", "B"}));
    EXPECT_FALSE(sheet->loadingView()->isVisible());
    EXPECT_FALSE(sheet->emptyView()->isVisible());
    EXPECT_EQ(reads, 0);

    // An empty list still counts as preset data, unlike an absent one: the empty view shows at
    // once and nothing is loaded.
    auto* empty = new BookSheet({.data = QStringList{}}, std::nullopt, true, std::make_shared<Gate>(), &reads);
    openSheet(win.root, [empty] { return empty; });
    KitWindow::settle();
    EXPECT_TRUE(empty->emptyView()->isVisible());
    EXPECT_FALSE(empty->loadingView()->isVisible());
    EXPECT_FALSE(empty->titleView());
    EXPECT_EQ(reads, 0);
}

TEST(ListSheet, LocalRowsFirstAndAFailedServerKeepsThem) {
    KitWindow win(390, 800);
    int reads = 0;
    auto gate = std::make_shared<Gate>();
    auto* sheet = new BookSheet({}, QStringList{"local"}, true, gate, &reads);
    openSheet(win.root, [sheet] { return sheet; });
    EXPECT_TRUE(testenv::waitUntil([&] { return reads == 1; }));
    KitWindow::settle();
    EXPECT_EQ(shownRows(sheet), QStringList{"local"});
    // The gate is still shut, so the local rows are on screen while the server call is pending.
    EXPECT_TRUE(sheet->loading());
    gate->open(std::nullopt); // the server call failed
    EXPECT_TRUE(testenv::waitUntil([&] { return !sheet->loading(); }));
    EXPECT_EQ(shownRows(sheet), QStringList{"local"});

    auto gate2 = std::make_shared<Gate>();
    auto* second = new BookSheet({}, std::nullopt, true, gate2, &reads);
    openSheet(win.root, [second] { return second; });
    // The counter is shared with the first sheet, hence 2 for this one's first read.
    EXPECT_TRUE(testenv::waitUntil([&] { return reads == 2; }));
    KitWindow::settle();
    // With nothing stored locally, the empty and loading views show together until the answer
    // arrives.
    EXPECT_TRUE(second->emptyView()->isVisible());
    EXPECT_TRUE(second->loadingView()->isVisible());
    gate2->open(QStringList{"s1", "s2"});
    EXPECT_TRUE(testenv::waitUntil([&] { return !second->loading(); }));
    KitWindow::settle();
    EXPECT_EQ(shownRows(second), (QStringList{"s1", "s2"}));
    EXPECT_FALSE(second->emptyView()->isVisible());
    EXPECT_FALSE(second->loadingView()->isVisible());
}

TEST(ListSheet, NoServerWhenNotNeeded) {
    KitWindow win(390, 800);
    int reads = 0;
    auto gate = std::make_shared<Gate>();
    auto* sheet = new BookSheet({}, QStringList{"x"}, false, gate, &reads);
    openSheet(win.root, [sheet] { return sheet; });
    // The gate is never opened: had the sheet asked the server, loading() would stay true and this
    // wait would fail.
    EXPECT_TRUE(testenv::waitUntil([&] { return reads == 1 && !sheet->loading(); }));
    EXPECT_EQ(shownRows(sheet), QStringList{"x"});
}

TEST(ListSheet, AnAnswerAfterCloseIsDropped) {
    KitWindow win(390, 800);
    int reads = 0;
    auto gate = std::make_shared<Gate>();
    QPointer<BookSheet> sheet = new BookSheet({}, QStringList{"local"}, true, gate, &reads);
    BookSheet* raw = sheet;
    const int id = openSheet(win.root, [raw] { return raw; });
    EXPECT_TRUE(testenv::waitUntil([&] { return reads == 1; }));
    win.nav->closeRoute(id);
    // A deferred delete is not run by merely processing events at this level, so it is forced
    // here; the sheet must be gone before the gate opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(sheet.isNull());
    gate->open(QStringList{"late"}); // must touch nothing of the closed sheet
    KitWindow::settle();
    SUCCEED();
}

TEST(SimpleOptionListSheet, RowsSubtitlesAndSelection) {
    KitWindow win(1200, 700);
    QList<int> picked;
    AbsListSheetWidget<QString> w;
    w.data = QStringList{"One", "Two", "Three"};
    w.shrinkWrap = true;
    w.onSelect = [&](const QString&, int i) { picked << i; };
    // One subtitle for three options: only row 0 gets one, and the shorter list must not break the
    // later rows.
    auto* sheet = new SimpleOptionListSheet(w, {.options = {"One", "Two", "Three"}, .subtitles = QStringList{"first"}});
    openSheet(win.root, [sheet] { return sheet; });
    KitWindow::settle();
    const auto rows = sheet->rowWidgets();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0]->findChild<QLabel*>("optionSubtitle"));
    EXPECT_FALSE(rows[1]->findChild<QLabel*>("optionSubtitle"));
    EXPECT_FALSE(rows[2]->findChild<QWidget*>("optionCheck"));
    QTest::mouseClick(rows[1], Qt::LeftButton);
    EXPECT_EQ(picked, QList<int>{1});
    // The rows lie on the sheet's own colour, not the window's.
    auto* list = sheet->findChild<QScrollArea*>("listSheetList");
    ASSERT_TRUE(list && list->widget());
    // QScrollArea::setWidget turns autoFillBackground on, so the sheet has to switch it off after
    // handing over the list's content.
    EXPECT_FALSE(list->widget()->autoFillBackground());
}
