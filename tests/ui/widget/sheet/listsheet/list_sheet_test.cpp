/*
 * Checks how list sheets get their rows, from preset data, a local read or a server answer, and
 * how option rows are built, selected, painted and sized. BookSheet counts its local reads and
 * holds its server call until the test opens a Gate, so the sheet can be looked at while the
 * answer is still pending. A test opens the sheet in a KitWindow, lets the event loop run with
 * settle or waitUntil, then compares the rows and the loading and empty views. The option sheet
 * tests also run over several window sizes and themes and set the theme back to "white"
 * afterwards.
 */
#include "support/screenshot_forms.h"
#include "ui/base/base.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"
#include "ui/widget/sheet/sheets.h"

#include <QCoroSignal>
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace list_sheet_test_impl {

// The server's answer, released by the test.
struct Gate : QObject {
    // The value is stored before the name changes, because the name change may resume the waiting
    // coroutine at once and it reads the value straight away. Qt emits objectNameChanged only when
    // the name really differs, so one more "x" is appended each time.
    void open(std::optional<QStringList> v) {
        value = std::move(v);
        setObjectName(objectName() + "x"); // the signal the sheet waits for
    }
    std::optional<QStringList> value;
};

// A sheet whose three loading steps are scripted by the constructor: what the local read returns,
// whether a refresh is wanted, and a gate for the server. In both load results nullopt means there
// is no list, which is not the same as an empty list.
class BookSheet : public AbsListSheetState<QString> {
public:
    BookSheet(AbsListSheetWidget<QString> w, std::optional<QStringList> local, bool refresh,
              std::shared_ptr<Gate> server, int* dbReads)
        : AbsListSheetState(std::move(w)), _local(std::move(local)), _refresh(refresh), _server(std::move(server)),
          _dbReads(dbReads) {}

protected:
    QCoro::Task<std::optional<QList<QString>>> loadFromDB() override {
        // The counter belongs to the test and is reached by pointer, so one count can run on over
        // several sheets.
        ++*_dbReads;
        co_return _local;
    }
    // The rows passed in are ignored; the answer is fixed when the sheet is built.
    QCoro::Task<bool> needRefresh(std::optional<QList<QString>>) override { co_return _refresh; }
    QCoro::Task<std::optional<QList<QString>>> loadFromAPI() override {
        auto server = _server; // the sheet may be gone when the answer comes
        // The coroutine stops here until Gate::open. After it resumes it uses the local shared
        // pointer and no member, so it can finish even when the sheet has been destroyed
        // meanwhile.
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

// Reads the row texts in order. It relies on buildItem returning a bare QLabel as the row; a row
// of another type is left out, which shows up as a shorter list.
QStringList shownRows(AbsListSheetBase* s) {
    QStringList l;
    for (QWidget* w : s->rowWidgets())
        if (auto* label = qobject_cast<QLabel*>(w)) l << label->text();
    return l;
}

} // namespace list_sheet_test_impl

using namespace list_sheet_test_impl;

// Preset data wins over the local read, even when it is an empty list: the local rows "db" must
// not appear, and the counter has to stay at 0 for both sheets.
TEST(ListSheet, PresetRowsNeverReadTheDatabase) {
    KitWindow win(390, 800);
    int reads = 0;
    auto* sheet = new BookSheet({.title = QString("Books"), .data = QStringList{"A", "B"}}, QStringList{"db"}, true,
                                std::make_shared<Gate>(), &reads);
    openSheet(win.root, [sheet] { return sheet; });
    KitWindow::settle();
    EXPECT_EQ(shownRows(sheet), (QStringList{"A", "B"}));
    EXPECT_FALSE(sheet->loadingView()->isVisible());
    EXPECT_FALSE(sheet->emptyView()->isVisible());
    EXPECT_EQ(reads, 0);

    // An empty preset list counts as an answer. Refresh is on and this gate is never opened, so a
    // sheet that waited for the server would be caught by the loading view check below.
    auto* empty = new BookSheet({.data = QStringList{}}, std::nullopt, true, std::make_shared<Gate>(), &reads);
    openSheet(win.root, [empty] { return empty; });
    KitWindow::settle();
    EXPECT_TRUE(empty->emptyView()->isVisible());
    EXPECT_FALSE(empty->loadingView()->isVisible());
    EXPECT_FALSE(empty->titleView());
    EXPECT_EQ(reads, 0);
}

// Covers both orders of arrival: local rows with a server call that fails, then no local rows with
// a server call that succeeds.
TEST(ListSheet, LocalRowsFirstAndAFailedServerKeepsThem) {
    KitWindow win(390, 800);
    int reads = 0;
    auto gate = std::make_shared<Gate>();
    auto* sheet = new BookSheet({}, QStringList{"local"}, true, gate, &reads);
    openSheet(win.root, [sheet] { return sheet; });
    EXPECT_TRUE(testenv::waitUntil([&] { return reads == 1; }));
    KitWindow::settle();
    EXPECT_EQ(shownRows(sheet), QStringList{"local"});
    // The local rows are on show while the server call is still pending, so having rows does not
    // mean loading is over.
    EXPECT_TRUE(sheet->loading());
    gate->open(std::nullopt); // the server call failed
    EXPECT_TRUE(testenv::waitUntil([&] { return !sheet->loading(); }));
    EXPECT_EQ(shownRows(sheet), QStringList{"local"});

    auto gate2 = std::make_shared<Gate>();
    // The counter is shared with the first sheet, so the read by this one brings it to 2.
    auto* second = new BookSheet({}, std::nullopt, true, gate2, &reads);
    openSheet(win.root, [second] { return second; });
    EXPECT_TRUE(testenv::waitUntil([&] { return reads == 2; }));
    KitWindow::settle();
    // With no local rows and the server still silent, the empty view and the loading view are
    // visible together. The answer has to hide both.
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
    // Both conditions are needed: the local read has happened and loading has ended. The gate
    // stays shut throughout, so a sheet that asked the server would keep loading and this wait
    // would fail.
    EXPECT_TRUE(testenv::waitUntil([&] { return reads == 1 && !sheet->loading(); }));
    EXPECT_EQ(shownRows(sheet), QStringList{"x"});
}

TEST(ListSheet, AnAnswerAfterCloseIsDropped) {
    KitWindow win(390, 800);
    int reads = 0;
    auto gate = std::make_shared<Gate>();
    // QPointer turns null when the sheet is destroyed, which is how the test knows the sheet is
    // really gone. The plain pointer beside it is only for the builder.
    QPointer<BookSheet> sheet = new BookSheet({}, QStringList{"local"}, true, gate, &reads);
    BookSheet* raw = sheet;
    const int id = openSheet(win.root, [raw] { return raw; });
    EXPECT_TRUE(testenv::waitUntil([&] { return reads == 1; }));
    win.nav->closeRoute(id);
    // Runs pending deleteLater calls now. Without a null pointer at the assert below, the late
    // answer would reach a live sheet and the test would prove nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(sheet.isNull());
    gate->open(QStringList{"late"}); // must touch nothing of the closed sheet
    // Gives a resumed coroutine time to run. There is no value left to compare; the test passes by
    // getting through this without a crash.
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
    // There are three options but one subtitle, so only row 0 gets a subtitle label. No selected
    // index is given, so no row is expected to carry a check mark.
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
    EXPECT_FALSE(list->widget()->autoFillBackground());
}

// With 500 options the sheet makes no row widgets, and the same content is read from a model
// through roles instead. Code that walks rowWidgets() finds an empty list here.
TEST(SimpleOptionListSheet, ALongListIsPaintedRowsOfAModel) {
    KitWindow win(390, 800);
    QList<int> picked;
    QStringList options;
    for (int i = 0; i < 500; ++i)
        options << QString("Option %1").arg(i);
    AbsListSheetWidget<QString> w;
    w.data = options;
    // Checks on each pick that the item and the index belong together, so a shifted index cannot
    // pass unseen.
    w.onSelect = [&](const QString& item, int i) {
        picked << i;
        EXPECT_EQ(item, options.at(i));
    };
    auto* sheet =
        new SimpleOptionListSheet(w, {.options = options, .subtitles = QStringList{"first"}, .selectedIndex = 3});
    openSheet(win.root, [sheet] { return sheet; });
    KitWindow::settle();
    EXPECT_TRUE(sheet->rowWidgets().isEmpty());
    ASSERT_TRUE(sheet->rowsModel());
    ASSERT_TRUE(sheet->rowsView());
    QAbstractItemModel* m = sheet->rowsModel();
    ASSERT_EQ(m->rowCount(), 500);
    EXPECT_EQ(m->index(7, 0).data().toString(), "Option 7");
    EXPECT_EQ(m->index(0, 0).data(SimpleOptionListSheet::SubtitleRole).toString(), "first");
    EXPECT_TRUE(m->index(3, 0).data(SimpleOptionListSheet::SelectedRole).toBool());
    EXPECT_FALSE(m->index(4, 0).data(SimpleOptionListSheet::SelectedRole).toBool());
    // No widget per row: the view holds only its own few.
    EXPECT_LT(sheet->rowsView()->viewport()->findChildren<QWidget*>().size(), 10);
    EXPECT_FALSE(sheet->emptyView()->isVisible());
    // A click on a painted row picks its option.
    const QRect second = sheet->rowsView()->visualRect(sheet->rowsView()->indexAt(QPoint(10, 5)));
    ASSERT_TRUE(second.isValid());
    const QModelIndex under = sheet->rowsView()->indexAt(QPoint(10, second.bottom() + 5));
    ASSERT_TRUE(under.isValid());
    QTest::mouseClick(sheet->rowsView()->viewport(), Qt::LeftButton, {}, QPoint(10, second.bottom() + 5));
    EXPECT_EQ(picked, QList<int>{1});
}

TEST(SimpleOptionListSheet, ALongListInBothThemesAndForms) {
    const QString dir = screenshots::dir();
    QStringList options, subtitles;
    for (int i = 0; i < 120; ++i) {
        options << QString("Account book %1").arg(i + 1);
        // Every third row has a subtitle: i = 0 gives 2 people, i = 3 gives 5, i = 6 gives 8. The
        // others get an empty string, which keeps the two lists aligned by index.
        subtitles << (i % 3 == 0 ? QString("Shared with %1 people").arg(i % 7 + 2) : QString());
    }
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
        KitWindow win(s.w, s.h);
        AbsListSheetWidget<QString> w;
        w.title = QString("Choose a book");
        w.data = options;
        w.shrinkWrap = true;
        openSheet(win.root, [w, options, subtitles] {
            return new SimpleOptionListSheet(w, {.options = options, .subtitles = subtitles, .selectedIndex = 1});
        });
        KitWindow::settle();
        const QString name = QString("%1/long_list_sheet_%2_%3x%4.png").arg(dir, theme).arg(s.w).arg(s.h);
        // An empty description means that the layout check found nothing to report; the file name
        // in the message tells which size and theme failed.
        EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), name)), "") << name.toStdString();
    });
    // The theme provider is shared by all tests in the process, so the theme is put back for those
    // that follow.
    themeProvider().set("white");
}

// Rows whose subtitles wrap: the sheet grows to hold them all, as a dialog and as a bottom sheet;
// with more rows than the window's limit for its form, it stops there and its last row scrolls
// into sight.
TEST(SimpleOptionListSheet, WrappedRowsGrowTheSheetUpToTheWindowsLimitThenScroll) {
    const QString dir = screenshots::dir();
    const QString longHint = QString("A subtitle long enough to wrap onto a second and a third line in a narrow sheet");
    // Four rows must fit without scrolling in every form; thirty must exceed the limit in every
    // form.
    for (const int count : {4, 30}) {
        screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
            KitWindow win(s.w, s.h);
            QStringList options, subtitles;
            for (int i = 0; i < count; ++i) {
                options << QString("Ledger type %1").arg(i + 1);
                subtitles << longHint;
            }
            AbsListSheetWidget<QString> w;
            w.title = QString("Select Ledger Type");
            w.data = options;
            w.shrinkWrap = true;
            auto* sheet = new SimpleOptionListSheet(w, {.options = options, .subtitles = subtitles});
            openSheet(win.root, [sheet] { return sheet; });
            KitWindow::settle();
            const QString name =
                QString("%1/wrapped_list_sheet_%2_%3_%4x%5.png").arg(dir).arg(count).arg(theme).arg(s.w).arg(s.h);
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), name)), "")
                << name.toStdString();
            QScrollArea* list = sheet->scrollArea();
            ASSERT_TRUE(list);
            QScrollBar* bar = list->verticalScrollBar();
            // A scroll maximum of 0 means the whole list is in view. The return leaves only the
            // lambda, so the remaining forms are still checked.
            if (count == 4) {
                EXPECT_EQ(bar->maximum(), 0) << name.toStdString();
                return;
            }
            ASSERT_GT(bar->maximum(), 0) << name.toStdString();
            bar->setValue(bar->maximum());
            KitWindow::settle();
            QWidget* last = sheet->rowWidgets().last();
            // The row's corner is mapped into viewport coordinates, where a scrolled row has its
            // on-screen position. The whole row has to lie inside, so a last row cut off at the
            // bottom fails.
            const QRect inView(last->mapTo(list->viewport(), QPoint(0, 0)), last->size());
            EXPECT_TRUE(list->viewport()->rect().contains(inView)) << name.toStdString();
        });
    }
    themeProvider().set("white");
}
