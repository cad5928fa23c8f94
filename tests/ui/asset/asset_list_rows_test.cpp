// The rows of the asset list against a stored fixture: kinds, names, amounts, header states and
// each account's swipe actions, in the order they show.
#include "asset_list_fixture.h"

#include "database/installment_dao.h"
#include "logic/state/home_state_provider.h"
#include "support/row_fixture.h"
#include "support/screen_shots.h"
#include "ui/asset/preview/asset_list_page.h"
#include "ui/base/base.h"
#include "ui/home_page/home_startup_logic.h"
#include "ui/kit_fixture.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/list/item_swipe_controller.h"
#include "utils/kv.h"

#include <QtCore/QTimer>
#include <QtGui/QAccessible>
#include <QtGui/QContextMenuEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>

namespace asset_list_rows_test {

QString kindName(AssetListRow::Kind k) {
    switch (k) {
    case AssetListRow::Kind::Header: return QStringLiteral("header");
    case AssetListRow::Kind::Account: return QStringLiteral("account");
    case AssetListRow::Kind::Grace: return QStringLiteral("grace");
    case AssetListRow::Kind::Installment: return QStringLiteral("installment");
    }
    return {};
}

// A row as a line: kind | name | amount, then a header's state or an account's actions.
QStringList rowLines(const AssetListPage* page) {
    QStringList lines;
    for (const AssetListRow& r : page->shownRows()) {
        QString line = kindName(r.kind) + QStringLiteral(" | ") + r.name + QStringLiteral(" | ") + r.amount;
        if (r.kind == AssetListRow::Kind::Header)
            line += r.open ? QStringLiteral(" | open") : QStringLiteral(" | shut");
        if (r.kind == AssetListRow::Kind::Account) line += QStringLiteral(" || ") + r.actions.join(QLatin1Char(','));
        lines << line;
    }
    return lines;
}

void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A drag on the row from its right part leftwards by dx, in steps, as a hand would.
void dragLeft(QWidget* viewport, const QRect& row, int dx) {
    const QPoint from(row.right() - 20, row.center().y());
    sendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        sendMouse(viewport, QEvent::MouseMove, from - QPoint(dx * step / 4, 0), Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, from - QPoint(dx, 0), Qt::NoButton);
}

// A touchpad's sideways scroll over the row, ending its gesture.
void scrollLeft(QWidget* viewport, const QRect& row, int dx) {
    const QPointF at = row.center();
    for (Qt::ScrollPhase phase : {Qt::ScrollBegin, Qt::ScrollUpdate, Qt::ScrollEnd}) {
        const QPoint delta(phase == Qt::ScrollUpdate ? -dx : 0, 0);
        QWheelEvent e(at, viewport->mapToGlobal(at), delta, delta * 4, Qt::NoButton, Qt::NoModifier, phase, false);
        QApplication::sendEvent(viewport, &e);
    }
}

// How near a colour is to another, summed over its channels.
int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

void click(QWidget* viewport, QPoint at) {
    sendMouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

} // namespace asset_list_rows_test

using namespace asset_list_rows_test;

class AssetListRows : public AssetListTest {
protected:
    void SetUp() override {
        AssetListTest::SetUp();
        Clock::setFixed(QDateTime(QDate(2026, 2, 15), QTime(12, 0)));
        KV::saveSysBool(HomeStartupLogic::upgradeLogKey(), true);
    }
    void TearDown() override {
        home_providers::resetForTest();
        AssetListTest::TearDown();
    }

    // The trial accounts (cash, bank, a credit card with dates, a debt) and the family group; the
    // installment plan on the first card comes with the page.
    void seedAll() { card = seedWithFamilyGroup().card; }

    // The page once the server's list has come, with a plan on the first card read from the
    // local table (the server's list carries none), and every row drawn.
    AssetListPage* openPage(KitWindow& w) {
        auto* page = new AssetListPage;
        gotoPage(w.root, page);
        EXPECT_TRUE(testenv::waitUntil([&] { return session->server().arrivedCount("asset/list") >= 1; }));
        EXPECT_TRUE(screenshots::waitForQuiet());
        Installment p = Installment::newInstance();
        p.id = 71;
        p.userid = uid;
        p.assetid = card;
        p.status = Installment::InProgress;
        p.incount = 1;
        p.money = 1200;
        p.fee = 12.5;
        InstallmentDao().replaceAllOfUser(uid, {p});
        page->presenter()->refreshLocal();
        EXPECT_TRUE(testenv::waitUntil([&] { return !page->shownRows().isEmpty(); }));
        KitWindow::settle();
        return page;
    }

    qint64 card = -1;

    // The doors the rows open, each noting what it was asked for.
    void spyOnDoors() {
        saved = assetDoors();
        assetDoors().details = [this](QWidget*, const Asset& a) { opened << "details " + a.name; };
        assetDoors().edit = [this](QWidget*, const Asset& a) { opened << "edit " + a.name; };
        assetDoors().sort = [this](QWidget*, const AssetSortArgs& args) {
            opened << QString("sort %1").arg(args.type);
        };
    }
    void restoreDoors() { assetDoors() = saved; }

    AssetDoors saved;
    QStringList opened;
};

TEST_F(AssetListRows, TheListShowsTheRowsOfTheFixture) {
    seedAll();
    struct Case {
        bool amounts;
        QString shut; // a group collapsed
        const char* fixture;
    };
    const Case cases[] = {{true, {}, "asset_rows.txt"},
                          {false, {}, "asset_rows_hidden.txt"},
                          {true, QStringLiteral("Family"), "asset_rows_collapsed.txt"}};
    for (const Case& c : cases) {
        home_providers::assetAmountVisibleProvider().set(c.amounts);
        KitWindow w(1200, 700);
        AssetListPage* page = openPage(w);
        const QList<AssetItem>& items = page->presenter()->stat().items;
        for (int i = 0; i < items.size(); ++i)
            if (items[i].isHeader() && items[i].getName() == c.shut) page->presenter()->toggle(i);
        KitWindow::settle();
        testsupport::compareWithRowFixture(rowLines(page), c.fixture);
    }
}

// Enter, Space and a click on an account's row open its details.
TEST_F(AssetListRows, AnAccountOpensItsDetailsByEnterSpaceAndClick) {
    seedAll();
    spyOnDoors();
    KitWindow w(1200, 700);
    AssetListPage* page = openPage(w);
    QApplication::setActiveWindow(w.window.get());
    QAbstractItemView* view = page->listView();
    const std::function<void()> ways[] = {
        [&] { QTest::keyClick(view, Qt::Key_Return); },
        [&] { QTest::keyClick(view, Qt::Key_Space); },
        [&] { click(view->viewport(), view->visualRect(accountIndex(page, "Savings")).center()); },
    };
    for (const auto& way : ways) {
        opened.clear();
        view->setFocus(Qt::TabFocusReason);
        view->setCurrentIndex(accountIndex(page, "Savings"));
        way();
        EXPECT_EQ(opened, QStringList{"details Savings"});
    }
    restoreDoors();
}

// A sideways drag or scroll uncovers the actions, painted at the row's right, and a click on one
// runs it; the menu key offers the same actions as a menu.
TEST_F(AssetListRows, ASwipeActionRunsByDragScrollAndTheMenuKey) {
    seedAll();
    spyOnDoors();
    KitWindow w(1200, 700);
    AssetListPage* page = openPage(w);
    QApplication::setActiveWindow(w.window.get());
    QAbstractItemView* view = page->listView();
    const S& s = S::of();
    enum class Way { Drag, Scroll, MenuKey };
    struct Case {
        Way way;
        QString action;
        QString door;
    };
    const Case cases[] = {{Way::Drag, s.common_edit(), "edit Cash"},
                          {Way::Scroll, s.common_sort(), QString("sort %1").arg(int(Asset::Cash))},
                          {Way::MenuKey, s.common_edit(), "edit Cash"}};
    for (const Case& c : cases) {
        opened.clear();
        const QModelIndex cash = accountIndex(page, "Cash");
        const QRect row = view->visualRect(cash);
        if (c.way == Way::MenuKey) {
            view->setFocus(Qt::TabFocusReason);
            view->setCurrentIndex(cash);
            bool menuSeen = false;
            QTimer::singleShot(50, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu) return;
                menuSeen = true;
                for (QAction* a : menu->actions())
                    if (a->text() == c.action) a->trigger();
                menu->close();
            });
            QContextMenuEvent key(QContextMenuEvent::Keyboard, row.center(),
                                  view->viewport()->mapToGlobal(row.center()));
            QApplication::sendEvent(view, &key);
            EXPECT_TRUE(menuSeen);
        } else {
            if (c.way == Way::Drag)
                dragLeft(view->viewport(), row, row.width() / 2);
            else
                scrollLeft(view->viewport(), row, row.width() / 2);
            ASSERT_TRUE(page->swipe()->isOpen());
            EXPECT_EQ(page->swipe()->openKey(), cash.data(AssetListModel::KeyRole));
            EXPECT_TRUE(opened.isEmpty()) << "a drag is no click";
            const QList<SwipeAction> actions = page->swipe()->openActions();
            const QList<QRect> buttons = page->swipe()->actionRects();
            ASSERT_EQ(actions.size(), buttons.size());
            int at = -1;
            for (int i = 0; i < actions.size(); ++i)
                if (actions[i].text == c.action) at = i;
            ASSERT_GE(at, 0);
            EXPECT_TRUE(row.contains(buttons[at])) << "the buttons lie in the row";
            click(view->viewport(), buttons[at].center());
            EXPECT_FALSE(page->swipe()->isOpen()) << "the row closes as its action runs";
        }
        EXPECT_EQ(opened, QStringList{c.door});
    }

    // A tap on an open row closes it and opens nothing.
    opened.clear();
    const QRect row = view->visualRect(accountIndex(page, "Cash"));
    dragLeft(view->viewport(), row, row.width() / 2);
    ASSERT_TRUE(page->swipe()->isOpen());
    click(view->viewport(), QPoint(row.left() + 40, row.center().y()));
    EXPECT_FALSE(page->swipe()->isOpen());
    EXPECT_TRUE(opened.isEmpty());

    // A rebuild closes an open row; the next tap is a tap.
    dragLeft(view->viewport(), row, row.width() / 2);
    ASSERT_TRUE(page->swipe()->isOpen());
    page->presenter()->refreshLocal();
    EXPECT_FALSE(page->swipe()->isOpen());
    click(view->viewport(), view->visualRect(accountIndex(page, "Savings")).center());
    EXPECT_EQ(opened, QStringList{"details Savings"});
    restoreDoors();
}

// Enter and Space on a group header close and open its rows; the keyboard stays on the header.
TEST_F(AssetListRows, AHeaderOpensAndClosesItsGroupByKeyboard) {
    seedAll();
    KitWindow w(1200, 700);
    AssetListPage* page = openPage(w);
    QApplication::setActiveWindow(w.window.get());
    QAbstractItemView* view = page->listView();
    auto familyHeader = [&] {
        const QList<AssetListItem>& items = page->model()->items();
        for (int r = 0; r < items.size(); ++r)
            if (items[r].kind == AssetListItem::Kind::Header && items[r].name == "Family") return page->rowIndex(r);
        return QModelIndex();
    };
    view->setFocus(Qt::TabFocusReason);
    view->setCurrentIndex(familyHeader());
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        const bool wasOpen = accountIndex(page, "Savings").isValid();
        QTest::keyClick(view, key);
        EXPECT_NE(accountIndex(page, "Savings").isValid(), wasOpen) << key;
        EXPECT_EQ(view->currentIndex(), familyHeader()) << key;
        EXPECT_TRUE(view->hasFocus());
    }
}

// The list reads as a list of its rows: the cards, then each header with its state and each
// account by its name, badges and amount.
TEST_F(AssetListRows, TheAccessibleRowsReadAsTheAccounts) {
    seedAll();
    KitWindow w(1200, 700);
    AssetListPage* page = openPage(w);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(page->listView());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* row = list->child(i);
        if (row->role() != QAccessible::ListItem) continue;
        QString name = row->text(QAccessible::Name);
        const QAccessible::State st = row->state();
        if (st.expandable) name += st.expanded ? " [open]" : " [shut]";
        names << name;
    }
    const QStringList expected{"Family, -1200.00 [open]",
                               "Family card, -1200.00, Repay within 5 days, Available: 0.00",
                               "Savings, Not counted, 3000.50",
                               "Credit Card, -1594.70 [open]",
                               "Grace period for purchases today, Credit card, 39 days",
                               "Installment, 1200.00",
                               "Credit card, -1594.70, Repay within 10 days, Available: 18405.30",
                               "Cash, 35047.00 [open]",
                               "Cash, 482.00",
                               "Bank of China, 34565.00"};
    EXPECT_EQ(names.join("\n").toStdString(), expected.join("\n").toStdString());
}

// The keyboard's row wears the focus ring while the list has the focus, and only then.
TEST_F(AssetListRows, TheKeyboardsRowShowsTheRing) {
    seedAll();
    KitWindow w(1200, 700);
    AssetListPage* page = openPage(w);
    QApplication::setActiveWindow(w.window.get());
    QAbstractItemView* view = page->listView();
    const QModelIndex cash = accountIndex(page, "Cash");
    const ThemeData& t = AppTheme::current();
    // Just inside Cash's card, halfway down its left edge, wherever the list has scrolled it.
    auto shown = [&] {
        const QRect box = view->visualRect(cash).adjusted(metrics::space::l, 0, -metrics::space::l, 0);
        return view->viewport()->grab().toImage().pixelColor(QPoint(box.left() + 1, box.center().y()));
    };
    view->setFocus(Qt::TabFocusReason);
    view->setCurrentIndex(cash);
    KitWindow::settle();
    EXPECT_LT(distance(shown(), t.scheme.secondary), distance(shown(), t.cardColor));
    view->setCurrentIndex(accountIndex(page, "Bank of China"));
    KitWindow::settle();
    EXPECT_EQ(shown(), t.cardColor) << "the ring moves with the keyboard";
    view->setCurrentIndex(cash);
    page->setFocus(Qt::TabFocusReason);
    KitWindow::settle();
    EXPECT_EQ(shown(), t.cardColor) << "no ring without the focus";
}

// A tap on the bar brings the list, header cards and rows alike, back to its top.
TEST_F(AssetListRows, TheBarsTapScrollsTheWholePageToTheTop) {
    seedAll();
    KitWindow w(390, 800);
    AssetListPage* page = openPage(w);
    QScrollBar* bar = page->listView()->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_GT(bar->value(), 0);
    QTest::mouseClick(page->appBar()->titleView(), Qt::LeftButton);
    EXPECT_TRUE(testenv::waitUntil([&] { return bar->value() == 0; }));
}
