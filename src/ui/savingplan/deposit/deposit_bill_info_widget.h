#pragma once

#include "bean/currency_values.h"
#include "bean/saving_plan.h"

#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

class ImagePanelWidget;
class OptionItem;
class QLabel;
class QVBoxLayout;
class SavingPlanDepositPresenter;

// The optional transfer bill of a deposit: a button that switches it on, then a group with the
// book, the debit and credit accounts, tags and pictures. The choices stay while it is off.
class DepositBillInfoWidget : public QWidget {
    Q_OBJECT
public:
    DepositBillInfoWidget(SavingPlanDepositPresenter* state,
                          std::function<void(const CurrencyValues&)> onCurrencyChanged, QWidget* parent = nullptr);

    // True when the deposit may be sent with this amount; else it has said why or opened the
    // conversion dialog.
    bool checkBillInfo(double amount);
    // Puts the pictures' storage keys into the bill info (only uploaded ones; none without any).
    void collectImages();

    void switchAddBill();
    void showGuide();
    void chooseBook();
    void chooseAsset(bool isOut);
    // Applies a pick as the account picker hands it.
    void takeAsset(bool isOut, const std::optional<Asset>& asset);

    OptionItem* row(const QString& name) const;
    QString valueOf(const QString& name) const;
    void repaintRows();

private:
    OptionItem* addRow(QVBoxLayout* v, const QString& name, const QString& title, std::function<void()> onTap);
    void hideKeyboard();
    SavingPlanDepositPresenter* _state;
    std::function<void(const CurrencyValues&)> _onCurrencyChanged;
    QWidget* _addButton = nullptr;
    QWidget* _group = nullptr;
    QHash<QString, OptionItem*> _rows;
    QHash<QString, QLabel*> _values;
    ImagePanelWidget* _images = nullptr;
};
