#pragma once

#include "bean/asset.h"
#include "bean/bill.h"
#include "bean/currency_values.h"
#include "bean/installment.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// What the early repayment form asks of its page.
class IInstallmentPrePayView {
public:
    virtual ~IInstallmentPrePayView() = default;
    // The conversion of the repayment (type 2), source amount and fee locked.
    virtual void openCurrencyDialog(const Asset& source, const CurrencyValues& values,
                                    std::function<void(const CurrencyValues&)> onConfirm) = 0;
    virtual void openPreview(const QList<Bill>& bills, const nlohmann::ordered_json& request) = 0;
};

// The early repayment of a running plan: the paying account, the amount with its charges, the
// date, a remark and pictures; the conversions when a currency is foreign; the two bills the
// server will make, shown before they are sent.
class InstallmentPrePayPresenter : public QObject {
    Q_OBJECT
public:
    InstallmentPrePayPresenter(Installment plan, IInstallmentPrePayView* view, QObject* parent = nullptr);

    const Installment& plan() const { return _plan; }
    // The plan's card from the local accounts (none when it is not stored here).
    void loadPlanAsset();
    const std::optional<Asset>& planAsset() const { return _planAsset; }
    const std::optional<Asset>& sourceAsset() const { return _sourceAsset; }
    // Another paying account drops the conversions made for the former one.
    void setSource(const Asset& asset);
    // Changed amounts drop the conversions, which were made for the former ones.
    void setAmounts(const QString& amount, const QString& charges);
    double transferMoney() const;
    double transferFee() const;
    QString remark;
    qint64 payTime = 0; // seconds
    QStringList imageKeys;
    bool imagesPrepared = true;

    const std::optional<CurrencyValues>& transferValues() const { return _transferValues; }
    const std::optional<CurrencyValues>& spendValues() const { return _spendValues; }

    // "Next step": the checks in order, a conversion when one is missing, else the preview.
    void startPreview();
    // The conversion the dialog confirmed; the spend's values follow for a foreign card.
    void convertCurrency(const CurrencyValues& values);

    // The request and the two bills of the preview.
    nlohmann::ordered_json buildRequest() const;
    QList<Bill> buildPreviewBills() const;

private:
    CurrencyValues dialogValues() const;

    Installment _plan;
    IInstallmentPrePayView* _view;
    std::optional<Asset> _planAsset;
    std::optional<Asset> _sourceAsset;
    QString _amount;
    QString _charges;
    std::optional<CurrencyValues> _transferValues;
    std::optional<CurrencyValues> _spendValues;
};

// Save of the preview: sends the request once, stores the answer, tells the pages.
class InstallmentPrePayPreviewPresenter : public QObject {
    Q_OBJECT
public:
    explicit InstallmentPrePayPreviewPresenter(nlohmann::ordered_json request, QObject* parent = nullptr);
    bool busy() const { return _busy; }
    // True when the server took it (the pages close); a second call while one runs does nothing.
    QCoro::Task<bool> save();

private:
    nlohmann::ordered_json _request;
    bool _busy = false;
    // The one repayment this preview sends, the same when it is tried again.
    QString _operationId;
};
