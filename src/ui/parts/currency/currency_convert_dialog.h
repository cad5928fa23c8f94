#pragma once

#include "bean/asset.h"
#include "bean/currency_values.h"

#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class ActivityIndicator;
class CurrencyChooseWidget;
class CurrencyConvertLogic;

// What an amount in one currency is worth in another: source, fee or coupon, rate and target,
// kept consistent while any is edited. Confirm hands back the dialog's own completed values.
class CurrencyConvertDialog : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int billType = 0;
        std::optional<Asset> account;
        CurrencyValues values;
        std::function<void(const CurrencyValues&)> onConfirm;
    };
    explicit CurrencyConvertDialog(Options o, QWidget* parent = nullptr);
    ~CurrencyConvertDialog() override;

    // Opens it as a modal dialog (no dismissal from outside, margin 24).
    static int open(const QWidget* context, Options o);

    CurrencyConvertLogic& logic() const { return *_logic; }
    void confirm();

private:
    void syncFields();
    void pickSource();
    Options _o;
    CurrencyConvertLogic* _logic = nullptr;
    QLineEdit* _src = nullptr;
    QLineEdit* _fee = nullptr;
    QLineEdit* _rate = nullptr;
    QLineEdit* _target = nullptr;
    QLabel* _targetTitle = nullptr;
    QLabel* _targetCode = nullptr;
    QLabel* _formula = nullptr;
    ActivityIndicator* _spin = nullptr;
    QWidget* _refresh = nullptr;
    CurrencyChooseWidget* _srcChoose = nullptr;
    bool _syncing = false;
};
