#pragma once

#include "support/test_env.h"
#include "ui/kit_fixture.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <functional>

// Keyboard steps of the cycle screens' flow tests: what is shown, Tab to a control, a key on the
// focused control, arrows down a painted list.
namespace cycle_keys {

template <class T>
T* shown(KitWindow& w) {
    for (T* t : w.window->findChildren<T*>())
        if (t->isVisible()) return t;
    return nullptr;
}

// The widgets the last tabTo passed, for a failure's message.
inline QStringList& passed() {
    static QStringList names;
    return names;
}

// The control with the focus in the window (also while another window of the test run is the
// active one).
inline QWidget* current(KitWindow& w) {
    QWidget* f = QApplication::focusWidget();
    if (f && w.window->isAncestorOf(f)) return f;
    return w.window->focusWidget();
}

// Presses Tab until the focus is on a widget that `wanted` accepts (at most `limit` presses).
// Posted events run before each press: rows added to a shown sheet become visible (and so
// reachable by Tab) only in a later turn of the event loop.
inline bool tabTo(KitWindow& w, const std::function<bool(QWidget*)>& wanted, int limit = 150) {
    passed().clear();
    for (int i = 0; i < limit; ++i) {
        KitWindow::settle();
        QWidget* f = current(w);
        if (f && wanted(f)) return true;
        passed() << (f ? f->objectName() + QLatin1Char('/') + QString::fromLatin1(f->metaObject()->className())
                       : QStringLiteral("(none)"));
        QTest::keyClick(f ? f : w.window.get(), Qt::Key_Tab);
    }
    QWidget* f = current(w);
    return f && wanted(f);
}

inline bool tabToWidget(KitWindow& w, const QWidget* target) {
    return tabTo(w, [target](QWidget* f) { return f == target; });
}

// The desktop home's menu row `name` ("leftSide_cards"), reached from the menu's header by Tab;
// null when it never shows or Tab does not reach it (passed() names the way).
inline QWidget* tabToMenuRow(KitWindow& w, const QString& name) {
    QWidget* row = nullptr;
    if (!testenv::waitUntil([&] {
            row = w.window->findChild<QWidget*>(name);
            return row && row->isVisible();
        }))
        return nullptr;
    QWidget* header = w.window->findChild<QWidget*>(QStringLiteral("leftSideHeaderPC"));
    if (!header) return nullptr;
    if (!current(w)) header->setFocus();
    return tabToWidget(w, row) ? row : nullptr;
}

// Tab to the control named `name` inside `within`.
inline bool tabToNamed(KitWindow& w, const QWidget* within, const QString& name) {
    return tabTo(w, [within, name](QWidget* f) { return f->accessibleName() == name && within->isAncestorOf(f); });
}

inline void key(KitWindow& w, Qt::Key k) {
    QWidget* f = current(w);
    ASSERT_TRUE(f);
    QTest::keyClick(f, k);
    KitWindow::settle();
}

// Moves the current row of a painted list down to the row whose text is `text`.
inline bool arrowTo(QAbstractItemView* view, const QString& text, int limit = 200) {
    view->setFocus();
    for (int i = 0; i < limit; ++i) {
        if (view->currentIndex().data(Qt::DisplayRole).toString() == text) return true;
        QTest::keyClick(view, Qt::Key_Down);
    }
    return false;
}

} // namespace cycle_keys
