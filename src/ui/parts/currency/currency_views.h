#pragma once

#include "bean/tag.h"
#include "ui/parts/currency/currency_convertor_logic.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"

#include <QtWidgets/QStyledItemDelegate>
#include <functional>
#include <memory>
#include <optional>

class CurrencyManagePresenterImpl;

// The button of a chosen currency: its code and an arrow; disabled it ignores taps.
class CurrencyChooseWidget : public PressableWidget {
    Q_OBJECT
public:
    CurrencyChooseWidget(QString code, std::function<void()> onChange, bool enabled, QWidget* parent = nullptr);
    void setCode(const QString& code);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _code;
};

// Painting shared by the currency rows: name with "CODE(sign)", the price against the base.
namespace currency_paint {
QString codeLine(const Currency& c);
QString priceText(double price);
QString unitLine(const QString& code);
// A row: logo box, name and code line, then the price block ending at priceRight.
void paintRow(QPainter& p, const QRect& rect, const Currency& c, std::optional<double> price, int priceRight);
} // namespace currency_paint

// One currency row with an optional price; the whole row taps.
class CurrencySimpleItemWidget : public PressableWidget {
    Q_OBJECT
public:
    CurrencySimpleItemWidget(Currency c, std::function<void()> onTap, std::optional<double> price,
                             QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Currency _c;
    std::function<void()> _onTap;
    std::optional<double> _price;
};

// One line of the conversion details: code, amount with sign, and amount * price ≈ base amount.
class CurrencyConvertItemWidget : public QWidget {
    Q_OBJECT
public:
    CurrencyConvertItemWidget(QString code, double amount, std::shared_ptr<CurrencyPriceMap> map,
                              QWidget* parent = nullptr);
    QString formulaText() const;
    QString amountText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _code;
    double _amount;
    std::shared_ptr<CurrencyPriceMap> _map;
};

// Pick one of the chosen currencies, with their prices.
class SelectedCurrencyListSheet : public AbsListSheetState<Currency> {
    Q_OBJECT
public:
    SelectedCurrencyListSheet(std::function<void(const Currency&)> onSelect, QString title, QWidget* parent = nullptr);
    ~SelectedCurrencyListSheet() override;
    // Opens it; picking closes it, then calls onSelect.
    static void open(const QWidget* context, const QString& title, std::function<void(const Currency&)> onSelect);
    std::optional<Handlers> initEventBus() override;

protected:
    QCoro::Task<std::optional<QList<Currency>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<Currency>>) override;
    QCoro::Task<std::optional<QList<Currency>>> loadFromAPI() override;
    QWidget* buildItem(const Currency& item, int index) override;
    QList<ActionItem> buildActions() override;

private:
    std::unique_ptr<CurrencyManagePresenterImpl> _presenter;
    std::shared_ptr<QObject> _base;
};

// Pick any currency (painted rows).
class ChooseCurrencyListSheet : public AbsListSheetState<Currency> {
    Q_OBJECT
public:
    ChooseCurrencyListSheet(std::function<void(const Currency&)> onSelect, QString title, QWidget* parent = nullptr);
    ~ChooseCurrencyListSheet() override;
    QSize sizeHint() const override;
    static void open(const QWidget* context, const QString& title, std::function<void(const Currency&)> onSelect);

protected:
    QCoro::Task<std::optional<QList<Currency>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<Currency>>) override;
    QCoro::Task<std::optional<QList<Currency>>> loadFromAPI() override;
    QWidget* buildItem(const Currency& item, int index) override;
    QAbstractItemDelegate* buildDelegate() override;
    QVariant rowData(int index, int role) const override;
    void rowClicked(int index) override;

private:
    std::unique_ptr<CurrencyManagePresenterImpl> _presenter;
};

// The conversion details of a multi-currency total.
class CurrencySetDetailSheet : public AbsListSheetState<QString> {
    Q_OBJECT
public:
    CurrencySetDetailSheet(CurrencySums sums, CurrencyPriceMap map, QString title, QString subTitle,
                           QWidget* parent = nullptr);
    static void open(const QWidget* context, CurrencySums sums, CurrencyPriceMap map);

protected:
    QCoro::Task<std::optional<QList<QString>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<QString>>) override { co_return false; }
    QCoro::Task<std::optional<QList<QString>>> loadFromAPI() override { co_return std::nullopt; }
    QWidget* buildItem(const QString& item, int index) override;
    QList<ActionItem> buildActions() override;

private:
    CurrencySums _sums;
    std::shared_ptr<CurrencyPriceMap> _map;
};

// Opens the currency manager (sheet on desktop widths, else a page).
namespace currency_screens {
void showManager(const QWidget* context);
}
