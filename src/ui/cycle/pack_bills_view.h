#pragma once

#include "bean/bill.h"
#include "ui/widget/refreshlist/refresh_list_view.h"

#include <QtCore/QAbstractListModel>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>

class BillItemDelegate;

// The bills of one plan or task as painted rows, after the caller's own header rows and the
// group head (its title from the count, the group's totals); without bills the caller's empty
// view, if any, follows the headers.
class PackBillsView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int headerCount = 0;
        RefreshListView::RowBuilder headerBuilder;
        std::function<QString(int count)> groupTitle;
        RefreshListView::ViewBuilder emptyView;
    };
    explicit PackBillsView(Options o, QWidget* parent = nullptr);
    ~PackBillsView() override;

    // The bills in the order given (newest first).
    void setBills(QList<Bill> bills);
    // The caller's headers are built again.
    void rebuildHeaders();
    const QList<Bill>& bills() const;
    int billCount() const;
    RefreshListView* list() const { return _list; }
    QWidget* groupHead() const { return _groupHead; }

private:
    class Model;
    QWidget* buildHeader(const QWidget* context, int index);

    Options _o;
    std::unique_ptr<Model> _model;
    BillItemDelegate* _delegate = nullptr;
    RefreshListView* _list = nullptr;
    QWidget* _groupHead = nullptr;
    QString _total;
};
