#pragma once

#include "bean/asset.h"
#include "bean/asset_type.h"
#include "utils/money.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <functional>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// The options of the bill that books a balance change: its category, flags and remark.
struct AssetDiffParams {
    qint64 cateId = -1;
    int billFlag = 0;
    QString remark;
    nlohmann::ordered_json toJson() const; // "remark" only when not empty
};

// The balance-difference page's answer: "Generate" (with the options), "Do not generate" (none),
// or left without an answer (nothing is saved).
struct AssetDiffAnswer {
    bool answered = false;
    std::optional<AssetDiffParams> params;
};

// What the form of an account holds while it is open.
struct SubmitAssetState {
    AssetType selectedType;
    std::optional<Bank> bank;
    QString name;
    QString balanceText;
    QString remark;
    double storedMoney = 0;
    std::optional<double> installmentTotal; // minus the unpaid plans of a card
    std::optional<double> limit;
    std::optional<Asset> sharedCard;
    int stateDate = -1;
    std::optional<QString> payDate;
    bool stateIn = false;
    bool inCount = true;
    QString currency;
    bool saving = false;
    bool limitSharedByOthers = false;
    std::optional<Asset> editAsset;

    bool editMode() const { return editAsset.has_value(); }
    bool isCredit() const { return selectedType.type.value_or(0) == Asset::Credit; }
    bool needBankOrCoin() const;
};

// What the editor asks of its page.
class ISubmitAssetView {
public:
    virtual ~ISubmitAssetView() = default;
    virtual void rebuild() = 0;
    virtual void toast(const QString& text) = 0;
    virtual void focusName() = 0;
    // Bills wait that could not be pushed: the balance must not change now.
    virtual void showUnsyncedBills() = 0;
    // The balance-difference choice.
    virtual QCoro::Task<AssetDiffAnswer> askDifference(double oldTotal, double newTotal) = 0;
    virtual void closeEditor() = 0;
};

// The account editor: a new account of a chosen type (and bank), or an existing one read afresh
// from the store. Saving checks the form, sends the whole record, and stores what the server
// answers.
class SubmitAssetPresenter : public QObject {
    Q_OBJECT
public:
    static constexpr int kNameMax = 30;
    static constexpr int kRemarkMax = 64;

    SubmitAssetPresenter(ISubmitAssetView* view, std::optional<AssetType> type, std::optional<Bank> bank,
                         std::optional<Asset> editAsset, QObject* parent = nullptr);

    SubmitAssetState& state() { return _s; }
    const SubmitAssetState& state() const { return _s; }

    // After the first frame: the catalogue entry of the type, a card's plans and shares.
    void afterFirstFrame();
    void initAssetType();
    void loadTotalInstall();
    void checkIsSharedLimitWithOthers();

    // The limit row's two paths: an amount clears the shared card, a shared card the amount. A
    // picked card that itself shares another card's limit points at that card.
    // A limit is a plain amount of at most two decimals without a sign (empty: 0); any other
    // text is refused with the amount message and leaves the limit as it was.
    bool setLimitAmount(const QString& text);
    void setSharedCard(const Asset& picked);
    void setType(const AssetType& type, const std::optional<Bank>& bank);

    QString title() const;
    QString typeText() const;

    // The checks of a save, without sending: a toast (and the name focused) when refused, else the
    // amount to store.
    struct Check {
        std::optional<QString> refusal;
        bool focusName = false;
        double amountToStore = 0;
    };
    Check check() const;
    QCoro::Task<void> save();

    // A balance as the form writes it: whole numbers whole, no thousands separators.
    static QString balanceText(double money);

private:
    QCoro::Task<void> submit(Asset record, std::optional<AssetDiffParams> diff, double amountToStore);

    ISubmitAssetView* _view;
    SubmitAssetState _s;
};
