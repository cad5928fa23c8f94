#pragma once

#include "bean/tag.h"
#include "logic/currency/currency_manage_presenter.h"
#include "ui/base/base_state.h"
#include "ui/parts/currency/currency_convertor_logic.h"

#include <QCoroTask>
#include <QtCore/QAbstractListModel>
#include <QtWidgets/QStyledItemDelegate>
#include <memory>
#include <optional>

class QLineEdit;
class QListView;
class ZVRefreshAppBarButton;
class ZVRefreshIndicator;

// The base-currency row: the current code, a tap to change it, and the guide link.
class BaseCurrencyWidget : public QWidget {
    Q_OBJECT
public:
    explicit BaseCurrencyWidget(bool inManager, QWidget* parent = nullptr);
    QString shownCode() const;
    void openChooser();
    // After a pick: nothing for the current code, else the question, then the change.
    void onPicked(const Currency& c);

private:
    void refresh();
    bool _inManager;
    QWidget* _row = nullptr;
    std::shared_ptr<QObject> _base;
    class QLabel* _code = nullptr;
};

// The currency rows of the manager.
class CurrencyListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { CurrencyRole = Qt::UserRole + 1, PriceRole };
    using QAbstractListModel::QAbstractListModel;
    void setRows(QList<Currency> rows, std::shared_ptr<CurrencyPriceMap> map);
    void updateRow(int row, const Currency& c);
    const QList<Currency>& rows() const { return _rows; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Currency> _rows;
    std::shared_ptr<CurrencyPriceMap> _map;
};

// Paints a manager row: logo, name and code, price, and the switch.
class CurrencyManageItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override;
};

// Which currencies are offered when recording money, their rates and the base currency.
class CurrencyManagePage : public BasePage, public ICurrencyManageView {
    Q_OBJECT
public:
    explicit CurrencyManagePage(bool inSheet, QWidget* parent = nullptr);
    ~CurrencyManagePage() override;
    static void show(const QWidget* context);

    void onGetCurrencyList(const std::optional<QList<Currency>>& list, bool finished) override;
    void onSearch(const QList<Currency>& list) override;

    QCoro::Task<void> _startRefresh();
    void _doSearch(const QString& text);
    void _toggleSelected(int row);

    CurrencyManagePresenterImpl& presenter() { return _presenter; }
    CurrencyListModel* model() const { return _model; }
    QLineEdit* searchField() const { return _search; }

protected:
    void onStart() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    CurrencyManagePresenterImpl _presenter;
    QList<Currency> _full;
    std::shared_ptr<CurrencyPriceMap> _map;
    bool _firstRefresh = true;
    CurrencyListModel* _model = nullptr;
    QListView* _list = nullptr;
    QLineEdit* _search = nullptr;
    ZVRefreshAppBarButton* _refreshButton = nullptr;
    ZVRefreshIndicator* _refresh = nullptr;
    std::shared_ptr<QObject> _base;
};
