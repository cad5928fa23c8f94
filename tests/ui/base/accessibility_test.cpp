/*
 * Checks what a screen reader would be told about lists, sheets, toasts, tabs and scroll areas.
 * The fixture installs the accessibility layer and puts a spy in place that copies events into one
 * global list. Tests build widgets in a window, act on them, and then read either that list or the
 * live accessible interfaces. Where a test looks at the events of one action, it empties the list
 * just before that action.
 */
#include "ui/base/accessibility.h"
#include "ui/base/toast.h"
#include "ui/kit_fixture.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/refreshlist/refresh_list_view.h"

#include <QtCore/QStringListModel>
#include <QtGui/QAccessible>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QVBoxLayout>
#include <vector>

namespace accessibility_test_impl {

// What assistive technology was told: the event, and the role and name of what it concerns.
struct Heard {
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
};
// Global because the spy is a plain function with no object to write to. The fixture empties it
// before and after each test.
std::vector<Heard> gHeard;

// Copies role and name at the moment of the event, so an entry stays readable after its widget is
// gone. Show and hide events are dropped, and an event without an interface is kept with NoRole
// and an empty name.
void record(QAccessibleEvent* e) {
    if (e->type() == QAccessible::ObjectShow || e->type() == QAccessible::ObjectHide) return;
    QAccessibleInterface* i = e->accessibleInterface();
    gHeard.push_back({e->type(), i ? i->role() : QAccessible::NoRole, i ? i->text(QAccessible::Name) : QString()});
}

// An active accessibility layer whose events the test hears instead of a platform bridge.
class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::installAccessibility();
        gHeard.clear();
        // The earlier spy is kept and put back in TearDown, before the list is emptied, so that
        // nothing is recorded in between.
        _previous = kit::setAccessibilityEventSpy(&record);
    }
    void TearDown() override {
        kit::setAccessibilityEventSpy(_previous);
        gHeard.clear();
    }
    // Keeps the order of arrival, so back() on the result is the latest event of that type.
    static std::vector<Heard> heard(QAccessible::Event type) {
        std::vector<Heard> out;
        for (const Heard& h : gHeard)
            if (h.type == type) out.push_back(h);
        return out;
    }

private:
    kit::AccessibilityEventSpy _previous = nullptr;
};

// A delegate that names its rows in words of its own, as the bill rows do.
struct SpeakingDelegate : QStyledItemDelegate, kit::RowSpeech {
    // For "lunch" this gives "row lunch, -12.50", a text the model does not contain, so a test can
    // tell the delegate's words from the model's.
    QString spokenText(const QModelIndex& index) const override {
        return QStringLiteral("row ") + index.data().toString() + QStringLiteral(", -12.50");
    }
};

// A list of three rows under one "March" header. The view points at the model and delegate held
// here, so this object must stay in place while the view is in use.
struct PaintedList {
    QStringListModel model{{"lunch", "taxi", "rent"}};
    SpeakingDelegate speaking;
    RefreshListView* view = nullptr;

    PaintedList(KitWindow& w, bool speak) {
        RefreshListView::Options o;
        o.model = &model;
        // Without the speaking delegate the rows are named by the model's own text.
        o.delegate = speak ? &speaking : nullptr;
        o.headerCount = 1;
        o.headerBuilder = [](const QWidget*, int) {
            auto* l = new QLabel(QStringLiteral("March"));
            l->setAccessibleName(QStringLiteral("March"));
            return l;
        };
        view = new RefreshListView(o, w.root);
        view->resize(400, 500);
        view->show();
        KitWindow::settle();
    }
    QAccessibleInterface* list() const { return QAccessible::queryAccessibleInterface(view->listView()); }
};

// Keeps just the children with the given role, in order, so the header does not mix with the row
// names.
std::vector<QString> childNames(QAccessibleInterface* list, QAccessible::Role role) {
    std::vector<QString> names;
    for (int i = 0; i < list->childCount(); ++i)
        if (QAccessibleInterface* c = list->child(i); c && c->role() == role)
            names.push_back(c->text(QAccessible::Name));
    return names;
}

} // namespace accessibility_test_impl

using namespace accessibility_test_impl;

// Runs the same checks with and without the speaking delegate: number, names, parent, index and
// position of the rows must hold either way.
TEST_F(AccessibilityTest, APaintedListExposesItsRowsAsNamedListItemsAfterItsHeaders) {
    struct Case {
        bool speak;
        std::vector<QString> names;
    };
    for (const Case& c : {Case{false, {"lunch", "taxi", "rent"}},
                          Case{true, {"row lunch, -12.50", "row taxi, -12.50", "row rent, -12.50"}}}) {
        KitWindow w;
        PaintedList l(w, c.speak);
        QAccessibleInterface* list = l.list();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->role(), QAccessible::List);
        // The header widget, then the three rows; the hidden empty row and the blank footer are left out.
        ASSERT_EQ(list->childCount(), 4);
        EXPECT_EQ(list->child(0)->text(QAccessible::Name), "March");
        EXPECT_EQ(childNames(list, QAccessible::ListItem), c.names) << c.speak;
        // Child 0 is the header and child 1 is "lunch", so child 2 is "taxi".
        QAccessibleInterface* second = list->child(2);
        EXPECT_EQ(list->indexOfChild(second), 2);
        EXPECT_EQ(second->parent(), list);
        EXPECT_EQ(list->child(2), second) << "one interface per row";
        // Both rect() and childAt() use screen coordinates, so the centre of the row can be passed
        // back as it is and must lead to the same row.
        const QRect r = second->rect();
        EXPECT_FALSE(r.isEmpty());
        EXPECT_EQ(list->childAt(r.center().x(), r.center().y()), second);
    }
}

// Three numberings meet here. "taxi" is row 3 in the view's model, child 2 for accessibility and
// item 1 for the click handler, because the hidden empty row and the header count in some of them
// and not in others.
TEST_F(AccessibilityTest, MovingTheCurrentRowByKeysAnnouncesFocusAndSelectionOfThatRow) {
    KitWindow w;
    PaintedList l(w, false);
    QAbstractItemView* view = l.view->listView();
    int clicked = -1;
    RefreshListView::Options o = l.view->options();
    o.onItemClick = [&](int row) { clicked = row; };
    l.view->setOptions(o);
    view->setFocus(Qt::TabFocusReason);
    KitWindow::settle();
    view->setCurrentIndex(view->model()->index(2, 0)); // the first item row, under the header
    // Emptied after the starting row is set, so the events checked below come from the Down key,
    // which moves from "lunch" to "taxi".
    gHeard.clear();
    QTest::keyClick(view, Qt::Key_Down);
    const auto focus = heard(QAccessible::Focus);
    ASSERT_FALSE(focus.empty());
    EXPECT_EQ(focus.back().role, QAccessible::ListItem);
    EXPECT_EQ(focus.back().name, "taxi");
    const auto selection = heard(QAccessible::Selection);
    ASSERT_FALSE(selection.empty());
    EXPECT_EQ(selection.back().name, "taxi");

    QAccessibleInterface* taxi = l.list()->child(2);
    EXPECT_TRUE(taxi->state().focused);
    EXPECT_TRUE(taxi->state().selected);
    EXPECT_FALSE(l.list()->child(1)->state().selected);
    EXPECT_EQ(l.list()->focusChild(), taxi);
    // The press action opens the row as a click does.
    ASSERT_TRUE(l.list()->child(3)->actionInterface());
    // Child 3 is "rent", the third item, so the handler receives 2, counted from zero without the
    // header.
    l.list()->child(3)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicked, 2);
}

// Opens a sheet over two buttons, goes round its controls with Tab in both directions, and closes
// it with Escape to see where the focus lands.
TEST_F(AccessibilityTest, ASheetIsADialogNamedByItsTitleThatKeepsTabInsideAndGivesTheFocusBack) {
    KitWindow w;
    // Qt gives keyboard focus only within the active window, so the focus checks depend on this.
    QApplication::setActiveWindow(w.window.get());
    auto* opener = new QPushButton(QStringLiteral("Open"), w.root);
    // Gives Tab somewhere to escape to: if the sheet did not hold the focus, it could land on this
    // button.
    auto* behind = new QPushButton(QStringLiteral("Behind"), w.root);
    opener->show();
    behind->show();
    opener->setFocus();
    KitWindow::settle();

    auto* content = new QWidget;
    auto* lay = new QVBoxLayout(content);
    auto* title = new QLabel(QStringLiteral("Choose a book"));
    title->setObjectName(QStringLiteral("sheetTitle"));
    auto* first = new QLineEdit;
    auto* middle = new QPushButton(QStringLiteral("Middle"));
    auto* last = new QPushButton(QStringLiteral("Done"));
    lay->addWidget(title);
    lay->addWidget(first);
    lay->addWidget(middle);
    lay->addWidget(last);
    const int id = w.nav->pushPopup(content);
    KitWindow::settle();

    // Pushing the popup puts the content inside a route widget, and it is that parent, not the
    // content, that reads as the dialog.
    QWidget* route = content->parentWidget();
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(route);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name), "Choose a book");
    EXPECT_FALSE(heard(QAccessible::DialogStart).empty());

    last->setFocus(Qt::TabFocusReason);
    w.press(Qt::Key_Tab);
    EXPECT_EQ(w.window->focusWidget(), first) << "Tab from the last control goes round to the first";
    // Qt reports Shift+Tab as Key_Backtab. It is sent to the window, which passes it to the widget
    // that has the focus.
    QTest::keyClick(w.window->windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(w.window->focusWidget(), last) << "Shift+Tab from the first goes to the last";
    // Six presses make two full rounds of the three controls.
    for (int i = 0; i < 6; ++i) {
        w.press(Qt::Key_Tab);
        EXPECT_TRUE(route->isAncestorOf(w.window->focusWidget())) << i;
    }

    w.press(Qt::Key_Escape);
    KitWindow::settle();
    EXPECT_FALSE(w.nav->isOpen(id));
    EXPECT_EQ(w.window->focusWidget(), opener) << "the focus goes back to the control that opened it";
}

// The alert is read straight after show(), without settling the window, so it has to be raised
// within that call, and exactly once.
TEST_F(AccessibilityTest, AToastRaisesAnAlertWithItsText) {
    KitWindow w;
    Toast::show(w.root, QStringLiteral("Network error"));
    const auto alerts = heard(QAccessible::Alert);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].role, QAccessible::AlertMessage);
    EXPECT_EQ(alerts[0].name, "Network error");
}

// The interface is fetched once and must report the later change of state, so it reads the widget
// live.
TEST_F(AccessibilityTest, ASelectableWidgetReadsItsRoleAndSelectedState) {
    KitWindow w;
    auto* tab = new PressableWidget(w.root);
    tab->setText(QStringLiteral("Income"));
    kit::setAccessibleRole(tab, QAccessible::PageTab);
    kit::setAccessibleSelected(tab, false);
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(tab);
    EXPECT_EQ(i->role(), QAccessible::PageTab);
    EXPECT_EQ(i->text(QAccessible::Name), "Income");
    EXPECT_TRUE(i->state().selectable);
    EXPECT_FALSE(i->state().selected);
    // Leaves only what the next call raises, so that the single StateChanged event belongs to the
    // change from unselected to selected.
    gHeard.clear();
    kit::setAccessibleSelected(tab, true);
    EXPECT_TRUE(i->state().selected);
    EXPECT_EQ(heard(QAccessible::StateChanged).size(), 1u);
    int pressed = 0;
    QObject::connect(tab, &QAbstractButton::clicked, [&] { ++pressed; });
    ASSERT_TRUE(i->actionInterface());
    // The press action must arrive as an ordinary click, so handlers connected to clicked also
    // serve assistive technology.
    i->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pressed, 1);
}

// A scroll area that takes Tab focus reads as the page it lies in, unless it has a name of its own;
// one that takes no focus is left alone.
TEST_F(AccessibilityTest, AScrollAreaThatTakesFocusReadsAsItsPage) {
    KitWindow w(390, 800);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    // The title of this bar is the name the unnamed scroll area is expected to take.
    column->addWidget(new ZVAppBar({.title = QStringLiteral("Accounts")}));
    auto* plain = new QScrollArea;
    auto* named = new QScrollArea;
    named->setAccessibleName(QStringLiteral("Cards"));
    auto* quiet = new QScrollArea;
    quiet->setFocusPolicy(Qt::NoFocus);
    for (QScrollArea* a : {plain, named, quiet})
        column->addWidget(a);
    // The page is put into the navigator and settled before the names are read, as an area takes
    // its name from the page it lies in.
    w.nav->setRootPage(page);
    KitWindow::settle();
    EXPECT_TRUE(plain->focusPolicy() & Qt::TabFocus) << "Qt's scroll areas take Tab focus";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(plain)->text(QAccessible::Name), QStringLiteral("Accounts"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(named)->text(QAccessible::Name), QStringLiteral("Cards"));
    // Looks at the widget's own property, to show that no name was written to an area that takes
    // no focus.
    EXPECT_TRUE(quiet->accessibleName().isEmpty());
}
