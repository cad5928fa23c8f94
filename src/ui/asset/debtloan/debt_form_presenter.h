#pragma once

#include "bean/asset.h"
#include "bean/bill.h"
#include "ui/asset/debtloan/debt_bill_save_logic.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <functional>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// What the borrow-more and repayment forms ask of their page.
class IDebtFormView {
public:
    virtual ~IDebtFormView() = default;
    virtual void rebuild() = 0;
    virtual void toast(const QString& text) = 0;
    virtual void focusAmount() = 0;
    // Whether every attached image has its storage key, and those keys.
    virtual bool imagesReady() const = 0;
    virtual QStringList imageKeys() const = 0;
    // The push ended: true closes the form, false keeps it.
    virtual void onFinished(bool pushed) = 0;
};

// What the two forms hold while open.
struct DebtFormState {
    std::optional<Asset> asset;   // the debt or loan
    std::optional<Asset> account; // the payment account
    DebtBillBook book;
    qint64 time = 0; // seconds
    QString amountText;
    QString interestText;
    QString remark;
    bool busy = false;
};

// Shared by the two forms: the start values, the push after the local save and its events.
class DebtFormPresenterBase : public QObject {
    Q_OBJECT
public:
    struct Deps {
        std::function<QCoro::Task<bool>()> startPush; // empty: the synchroniser's push
    };
    DebtFormState& state() { return _s; }
    const DebtFormState& state() const { return _s; }
    void setAccount(const std::optional<Asset>& account);

protected:
    DebtFormPresenterBase(IDebtFormView* view, Deps deps, QObject* parent);
    // Tells the lists what moved, then pushes and reports to the page.
    QCoro::Task<void> afterSave(DebtSaveResult saved);

    IDebtFormView* _view;
    Deps _deps;
    DebtFormState _s;
};

// Borrow more on a debt (type 6) or lend more on a loan (type 7), or edit such a bill. After a
// failed push the bill is kept: Save again saves the same bill as an edit.
class AppendDebtPresenterImpl : public DebtFormPresenterBase {
    Q_OBJECT
public:
    AppendDebtPresenterImpl(IDebtFormView* view, std::optional<Asset> asset, std::optional<Bill> bill, Deps deps = {},
                            QObject* parent = nullptr);

    bool editMode() const { return _bill.has_value(); }
    bool isDebt() const;
    QString title() const;
    // Edit mode, after the first frame: the bill's debt and account from the store.
    void loadInitChoosedAsset();
    QCoro::Task<void> onSave();

    static constexpr int kAmountMax = 12;

private:
    std::optional<Bill> _bill;
    std::optional<qint64> _savedId; // the bill a failed push left waiting
};

// Repay a debt (type 9) or receive on a loan (type 4), with an optional interest bill. After a
// failed push the bills are kept: Save again saves them again under their ids.
class PayDebtPresenterImpl : public DebtFormPresenterBase {
    Q_OBJECT
public:
    PayDebtPresenterImpl(IDebtFormView* view, Asset asset, Deps deps = {}, QObject* parent = nullptr);

    bool isDebt() const;
    QString title() const;
    QCoro::Task<void> onSave();

private:
    QList<Bill> _saved;
};
