#pragma once

#include "bean/asset.h"
#include "bean/currency_extra.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <optional>

class IBxPresenter;
class SelectBillNotifier;
class Tag;
namespace QCoro {
template <typename T>
class Task;
}

// What the finish form asks of its widgets.
class IBaoxiaoFinishView {
public:
    virtual ~IBaoxiaoFinishView() = default;
    virtual void showMixedCurrency() = 0;
    // The conversion dialog for the values; its result comes back through setCurrencyValues.
    virtual void openCurrencyDialog(const CurrencyExtra& values, const std::optional<Asset>& account) = 0;
    virtual bool imagesPrepared() const = 0;
    virtual QStringList imageKeys() const = 0;
    virtual void confirm(const QString& message, std::function<void()> yes) = 0;
    virtual void toast(const QString& text) = 0;
    virtual void redraw() = 0;
    // A completed reimbursement: the sheet form closes.
    virtual void finished() = 0;
};

// The state and rules of the reimbursement finish form over the manager's selection.
class BaoxiaoFinishPresenter : public QObject {
    Q_OBJECT
public:
    enum class CurrencyCheck { Mixed, Pass, NeedDialog };
    static constexpr double kMaxAmount = 9999999999.0;

    BaoxiaoFinishPresenter(IBaoxiaoFinishView* view, std::shared_ptr<SelectBillNotifier> selection,
                           std::shared_ptr<IBxPresenter> presenter, QObject* parent = nullptr);
    ~BaoxiaoFinishPresenter() override;

    // Reads the switches and the account of the last reimbursement.
    void start();

    bool assetRowShown() const { return _assetOpen; }
    bool withTimeOfDay() const { return _timeOpen; }
    const std::optional<Asset>& account() const { return _account; }
    const std::optional<CurrencyExtra>& currencyValues() const { return _values; }
    std::optional<double> customAmount() const { return _custom; }
    qint64 time() const { return _time; }
    const QString& remark() const { return _remark; }
    const std::optional<QStringList>& tagIds() const { return _tagIds; }
    bool busy() const { return _busy; }

    // The amount to reimburse: the custom amount, else the selection's open total.
    double finalMoney() const;
    double selectMoney() const;
    // The sign of the first selected bill's source currency; none for an empty selection.
    std::optional<QString> displaySign() const;
    // "+" and what the account receives, when an account and currency values are both set and
    // the account's currency is their target or source code.
    std::optional<QString> receivedLine() const;

    // The custom-amount dialog's text (empty reads 0); false with a toast when too large.
    bool applyCustomAmount(const QString& text);
    // A chosen account; values whose target code is not the account's currency are dropped.
    void chooseAccount(const std::optional<Asset>& account);
    void setTime(qint64 seconds);
    void setRemark(const QString& text) { _remark = text; }
    void setTagIds(const std::optional<QStringList>& ids);
    // Values from the conversion dialog: their source value becomes the custom amount.
    void setCurrencyValues(const CurrencyExtra& values);

    CurrencyCheck currencyDecision() const;
    // The values the conversion dialog starts with.
    CurrencyExtra dialogValues() const;
    // Runs the check: shows the refusal dialog or opens the conversion dialog when it fails.
    bool checkCurrency();

    // "Complete Reimb.": check, images, the question, then the reimbursement.
    void onNext();
    // The reimbursement itself; a second call while one runs is ignored (false).
    QCoro::Task<bool> doBaoXiao();

private:
    IBaoxiaoFinishView* _view;
    std::shared_ptr<SelectBillNotifier> _selection;
    std::shared_ptr<IBxPresenter> _presenter;
    bool _assetOpen = false;
    bool _timeOpen = false;
    std::optional<double> _custom;
    qint64 _time = 0;
    std::optional<Asset> _account;
    std::optional<CurrencyExtra> _values;
    QString _remark;
    std::optional<QStringList> _tagIds;
    bool _busy = false;
};
