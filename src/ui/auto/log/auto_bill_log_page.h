#pragma once

#include "bean/auto_bill_log.h"
#include "ui/base/base_state.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>

class RefreshListView;

// The rows of the automatic-recording log: time and parameter text.
class AutoBillLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TimeRole = Qt::UserRole + 1, ParamsRole };
    explicit AutoBillLogModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void setRows(QList<AutoBillLog> rows);
    const QList<AutoBillLog>& rows() const { return _rows; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<AutoBillLog> _rows;
    QStringList _params;
};

// The automatic-recording log, newest first: a tap copies a row's parameters, "View Bill" (or
// Shift+Enter on the current row) opens its bill.
class AutoBillLogPage : public BasePage {
    Q_OBJECT
public:
    explicit AutoBillLogPage(QWidget* parent = nullptr);
    static void open(const QWidget* context);

    AutoBillLogModel* model() const { return _model; }
    RefreshListView* list() const { return _list; }
    void copyRow(int row);
    void showBill(int row);
    // The lines a row's parameter text is painted in at that width.
    static QStringList paramLines(const QString& text, int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AutoBillLogModel* _model = nullptr;
    RefreshListView* _list = nullptr;
};
