#pragma once

#include "ui/cycle/repeattask/submit/bill_money_input_logic.h"

#include <QtCore/QPair>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <optional>

class OptionEditItem;
class QLabel;
class QLineEdit;
class TextEditingController;

// The amount of a recurring bill: the total, a coupon (all but income) and a fee (transfers and
// repayments), the two excluding each other, and the currency where the caller asks for it.
// Confirm hands back (total, signed fee) and closes; a refusal is a toast and keeps it open.
class BillMoneyInputDialog : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int billType = 0;
        double total = 0;
        std::optional<double> signedFee;
        std::function<void(QPair<double, double>)> onConfirm;
        std::optional<QString> currency;
        std::function<void(const QString&)> onCurrencyChange;
        bool showCurrency = false;
    };
    explicit BillMoneyInputDialog(Options o, QWidget* parent = nullptr);
    ~BillMoneyInputDialog() override;
    static BillMoneyInputDialog* show(const QWidget* context, Options o);

    QLineEdit* totalField() const;
    QLineEdit* feeField() const;    // null without a fee field
    QLineEdit* couponField() const; // null without a coupon field
    QWidget* confirmButton() const { return _confirm; }
    void chooseCurrency(const QString& code);
    void onConfirm();
    void openTips();

private:
    void close();

    Options _o;
    bill_money_input::Fields _fields;
    std::shared_ptr<TextEditingController> _total, _fee, _coupon;
    OptionEditItem* _totalItem = nullptr;
    OptionEditItem* _feeItem = nullptr;
    OptionEditItem* _couponItem = nullptr;
    QWidget* _currencyRow = nullptr;
    QLabel* _currencyValue = nullptr;
    QWidget* _confirm = nullptr;
    QString _chosen;
};
