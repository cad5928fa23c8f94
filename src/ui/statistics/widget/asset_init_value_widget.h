#pragma once

#include <QtWidgets/QWidget>

#include <memory>

class Asset;

// An account's opening amount as a row under its bill list: the dot, "Initial Amount" with the
// account's creation date, and the amount in the account's currency.
class AssetInitValueWidget : public QWidget {
    Q_OBJECT
public:
    explicit AssetInitValueWidget(std::shared_ptr<const Asset> asset, QWidget* parent = nullptr);
    QString amountText() const { return _amount; }

private:
    QString _amount;
};
