#pragma once

#include "support/test_env.h"
#include "ui/kit_fixture.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <functional>
#include <string>

// Keyboard steps of the flow tests: what is shown, Tab to a control, the round Tab makes, a key on
// the focused control, arrows down a painted list.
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

// The shown, enabled controls inside `within` that Tab may stop on (those that hand their focus to
// another, and plain scroll areas, are left out).
inline QList<QWidget*> tabStops(const QWidget* within) {
    QList<QWidget*> stops;
    for (QWidget* c : within->findChildren<QWidget*>())
        if (c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus) && !c->focusProxy() &&
            !qobject_cast<QScrollArea*>(c))
            stops << c;
    return stops;
}

// The widgets of `all` that `round` misses, named for a failure's message; empty when none.
inline std::string missed(const QList<QWidget*>& all, const QList<QWidget*>& round) {
    QStringList out;
    for (QWidget* c : all)
        if (!round.contains(c))
            out << c->objectName() + QLatin1Char('/') + QString::fromLatin1(c->metaObject()->className()) +
                       QLatin1Char('/') + c->accessibleName();
    return out.join(QStringLiteral(", ")).toStdString();
}

// The widgets Tab (or Shift+Tab when `forward` is false) takes the focus to, in order, from the
// focused one until the walk comes round to a widget it has seen (at most `limit` presses).
inline QList<QWidget*> tabRound(KitWindow& w, bool forward = true, int limit = 150) {
    QList<QWidget*> seen;
    if (QWidget* start = current(w)) seen << start;
    for (int i = 0; i < limit; ++i) {
        KitWindow::settle();
        QWidget* f = current(w);
        QTest::keyClick(f ? f : w.window.get(), Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QWidget* now = current(w);
        if (!now || seen.contains(now)) break;
        seen << now;
    }
    return seen;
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
    // By name: the home may rebuild its menu meanwhile (a late answer of the start refreshes the
    // user), and the row first found is then gone.
    QWidget* reached = nullptr;
    const bool ok = tabTo(w, [&reached, name](QWidget* f) {
        if (f->objectName() != name) return false;
        reached = f;
        return true;
    });
    return ok ? reached : nullptr;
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
