#pragma once

#include "bean/import_pack.h"
#include "ui/base/base_state.h"
#include "ui/widget/listtile/zv_tap_row.h"

#include <QtCore/QList>
#include <functional>

class EmptyListHintWidget;
class QVBoxLayout;
class ZVRefreshIndicator;

// One import of the history: its name, file and time with the bill count, and Delete.
class ImportPackItemWidget : public ZVTapRow {
    Q_OBJECT
public:
    ImportPackItemWidget(const ImportPack& pack, std::function<void(const ImportPack&)> onDelete,
                         QWidget* parent = nullptr);
    const ImportPack& pack() const { return _pack; }
    int lineCount() const { return _lines; }

private:
    ImportPack _pack;
    QWidget* _delete = nullptr;
    int _lines = 0;
};

// Every import the user made, newest as the server orders them; an import is deleted with its
// bills.
class ImportList : public BasePage {
    Q_OBJECT
public:
    explicit ImportList(QWidget* parent = nullptr);
    static void open(const QWidget* context);

    QCoro::Task<void> _onRefresh();
    // Asks twice (the dialog, then the code), then deletes.
    void askDelete(const ImportPack& pack);
    QCoro::Task<void> _onDelete(ImportPack pack);

    QList<ImportPackItemWidget*> cards() const;
    QWidget* emptyHint() const;

protected:
    void onStart() override;

private:
    void rebuild();

    QList<ImportPack> _packs;
    QVBoxLayout* _cards = nullptr;
    ZVRefreshIndicator* _refresh = nullptr;
    EmptyListHintWidget* _empty = nullptr;
};
