#pragma once

#include "bean/asset.h"
#include "bean/bill.h"
#include "bean/currency_values.h"
#include "bean/tag.h"
#include "core/bills/pending_bookings.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <functional>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// What the refund presenter asks of its page.
class IRefundSubmitView {
public:
    virtual ~IRefundSubmitView() = default;
    // Something shown changed (source bill, account, date, tags, busy state).
    virtual void rebuild() = 0;
    virtual void closePage() = 0;
    virtual void focusAmount() = 0;
    virtual void dropFocus() = 0;
    virtual void setAmountText(const QString& text) = 0;
    // The image strip: whether every image is uploaded, and its keys (none when it holds none).
    virtual bool imagesPrepared() const = 0;
    virtual std::optional<QStringList> imageKeys() const = 0;
    // The conversion dialog over these values; onConfirm gets the dialog's completed copy.
    virtual void openCurrencyDialog(const std::optional<Asset>& account, const CurrencyValues& values,
                                    std::function<void(const CurrencyValues&)> onConfirm) = 0;
};

namespace refund_submit_logic {

// Why a bill cannot be refunded (signed out, another user's bill, a type without refunds), or
// none. The sign-in check shows its own message (the first element is then empty).
std::optional<QString> newRefundRefusal(const Bill& bill);
// Why a bill cannot be edited as a refund, or none.
std::optional<QString> editRefundRefusal(const Bill& bill);
// The source bill's amount less what was refunded, never below 0.
double remainingRefundable(const std::optional<Bill>& source);
// The date the refund starts at: now, or the source bill's time when it is later.
QDateTime startTime(const Bill& source, const QDateTime& now);
// The date row: "yyyy-MM-dd", with times of day " HH:mm" after it.
QString printTime(const QDateTime& t, bool withTime);

} // namespace refund_submit_logic

// The refund page: a new refund of a spend, or an edit of a refund bill (type 20). The server
// makes the refund; the answer's bills are stored and the refunded amount is booked into the
// chosen account here, in one transaction.
class RefundSubmitPresenter : public QObject {
    Q_OBJECT
public:
    struct Args {
        std::optional<Bill> source; // a new refund of this bill
        std::optional<Bill> refund; // an edit of this refund bill
    };
    // Lookups of the account and the source bill run this long after start.
    static constexpr int kLookupDelayMs = 250;

    RefundSubmitPresenter(IRefundSubmitView* view, Args args, QObject* parent = nullptr);
    ~RefundSubmitPresenter() override;

    // Sets the start values and schedules the lookups.
    void start();
    // The lookups themselves (what the timer runs).
    void runLookups();

    bool isEdit() const { return _refund.has_value(); }
    const std::optional<Bill>& sourceBill() const { return _source; }
    const std::optional<Asset>& asset() const { return _asset; }
    const QDateTime& time() const { return _time; }
    const QList<Tag>& tags() const { return _tags; }
    bool billTimeOpen() const { return _billTimeOpen; }
    bool saving() const { return _saving; }
    // The amount and remark texts the page starts with.
    const QString& startAmountText() const { return _startAmount; }
    const QString& startRemark() const { return _startRemark; }
    // The image keys the strip starts with; it starts open when there is one.
    const QStringList& startImages() const { return _startImages; }
    // The amount field's hint: what is left to refund, as money.
    QString amountHint() const;
    // The earliest date the picker offers: the source bill's time.
    std::optional<QDateTime> minDate() const;

    void setAmountText(const QString& text) { _amountText = text; }
    void setRemark(const QString& text) { _remark = text; }
    void setAsset(const std::optional<Asset>& a);
    void setTime(const QDateTime& t);
    void setTags(const QList<Tag>& tags);

    // The trimmed amount, or what is left to refund when the field is empty.
    double getRefundMoney() const;
    // True when the currencies agree; otherwise opens the conversion dialog and gives false.
    bool checkCurrency();
    // The values the conversion dialog starts with.
    CurrencyValues dialogValues() const;
    void onCurrencyConfirmed(const CurrencyValues& values);

    // The save; true when the refund was made and stored (the page then closes). A tap while a
    // save runs does nothing.
    QCoro::Task<bool> onSave();

    // What the refund does to the accounts while its bill is not stored: the chosen account gains
    // the amount in its currency; an edit takes the former amount back from the former account.
    static QList<pending_bookings::AccountChange> accountChanges(const std::optional<Bill>& former,
                                                                 const std::optional<Asset>& account,
                                                                 const CurrencyExtra* values, double amount);

private:
    IRefundSubmitView* _view;
    std::optional<Bill> _source;
    std::optional<Bill> _refund;
    std::optional<Asset> _asset;
    qint64 _lookupAssetId = -1;
    qint64 _lookupSourceId = -1;
    QDateTime _time;
    std::optional<CurrencyValues> _values;
    QString _amountText;
    QString _remark;
    QString _startAmount;
    QString _startRemark;
    QStringList _startImages;
    QList<Tag> _tags;
    bool _saving = false;
    // One id per refund this page makes: a save repeated after a lost answer gets the first result.
    QString _operationId;
    bool _billTimeOpen = false;
};
