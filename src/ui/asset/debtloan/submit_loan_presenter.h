#pragma once

#include "bean/asset.h"
#include "ui/asset/debtloan/debt_bill_save_logic.h"

#include <QtCore/QDate>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// What the debt or loan form asks of its page.
class ISubmitLoanView {
public:
    virtual ~ISubmitLoanView() = default;
    virtual void rebuild() = 0;
    virtual void toast(const QString& text) = 0;
    virtual void focusName() = 0;
    virtual void focusAmount() = 0;
    virtual bool imagesReady() const = 0;
    virtual QStringList imageKeys() const = 0;
    // Bills wait that could not be pushed: an edit waits for them.
    virtual void showUnsyncedBills() = 0;
    virtual void onSubmit(bool ok) = 0;
};

struct SubmitLoanState {
    int stype = Asset::Debt;
    std::optional<Asset> editAsset;
    QString name;
    QString amountText;
    QString remark;
    std::optional<Asset> account;
    QDate loanDate;
    std::optional<QDate> endDate;
    bool inCount = true;
    DebtBillBook book;
    bool busy = false;

    bool editMode() const { return editAsset.has_value(); }
    bool isDebt() const { return editAsset ? editAsset->stype == Asset::Debt : stype == Asset::Debt; }
};

// A new debt or loan with its first borrowing or lending, made by the server in one call; or the
// name, dates and counting of an existing one.
class SubmitLoanPresenterImpl : public QObject {
    Q_OBJECT
public:
    static constexpr int kNameMax = 30;
    static constexpr int kAmountMax = 12;

    struct Deps {
        std::function<QCoro::Task<bool>()> pushWaiting; // empty: the many-bill push
    };
    SubmitLoanPresenterImpl(ISubmitLoanView* view, int stype, std::optional<Asset> editAsset, Deps deps = {},
                            QObject* parent = nullptr);

    SubmitLoanState& state() { return _s; }
    const SubmitLoanState& state() const { return _s; }
    QString title() const;
    void setAccount(const std::optional<Asset>& account);

    QCoro::Task<void> onSave();

private:
    QCoro::Task<void> submit(Asset asset, nlohmann::ordered_json extra, std::optional<qint64> accountId);

    ISubmitLoanView* _view;
    Deps _deps;
    SubmitLoanState _s;
};
