#pragma once

#include "ui/base/base_state.h"

#include <QCoroTask>
#include <QtCore/QStringList>

class ReorderableListView;
class ZVAppBar;
class QVBoxLayout;

// A page for "drag to order, then save": the bar with its title, the tip, the rows (one per key,
// each with its handle) in one card. "Save" shows once the order changed; it sends the order and
// closes the page when the order is taken. A refused save keeps the page open on the user's order
// with Save still offered; the order taken before stays the saved one, and the refusal is said
// (by the request itself, or by refusedText).
class SortPage : public BasePage {
    Q_OBJECT
public:
    struct Options {
        QString title;
        bool inDialog = false; // a close button in the bar
        bool tapScrollToTop = false;
        int loadDelayMs = 0; // more than 0: a placeholder until then
        QString refusedText; // said on a refusal; empty when the request says it itself
        QString taskName = QStringLiteral("sort page");
    };

    bool loaded() const { return _loaded; }
    bool changed() const { return _changed; }
    bool saving() const { return _saving; }
    // The order on screen, and the last one saved (or loaded).
    QStringList order() const { return _keys; }
    QStringList savedOrder() const { return _saved; }
    ReorderableListView* listView() const { return _view; }
    ZVAppBar* appBar() const { return _bar; }
    // Takes the order a drag ends with.
    void onReorder(const QStringList& order);
    QCoro::Task<void> save();

protected:
    SortPage(Options o, QWidget* parent);
    void onStart() override;
    virtual QStringList loadKeys() = 0;
    // One row: the caller's row holds one ZVTapRow with a SortHandleWidget.
    virtual QWidget* buildRow(const QString& key) = 0;
    // True when the order was taken.
    virtual QCoro::Task<bool> send(QStringList order) = 0;

private:
    void load();
    void focusList();
    void updateActions();
    Options _o;
    bool _loaded = false;
    bool _changed = false;
    bool _saving = false;
    QStringList _keys;
    QStringList _saved;
    QVBoxLayout* _col = nullptr;
    ZVAppBar* _bar = nullptr;
    QWidget* _placeholder = nullptr;
    ReorderableListView* _view = nullptr;
};
