#pragma once

#include "bean/asset.h"
#include "bean/bill.h"
#include "bean/book.h"
#include "bean/category.h"
#include "bean/currency_values.h"
#include "bean/tag.h"
#include "core/upload/file_item.h"
#include "utils/money.h"
#include "utils/state/state.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <optional>

// What opens the bill entry: a new bill (with a type, a day, an account or a transfer-in account),
// an edit or a copy of a bill, or a bill that automatic recording has prefilled.
struct SubmitBillArgs {
    std::optional<QDateTime> billTime;
    std::optional<Bill> editBill;
    std::optional<qint64> initAssetId;
    int initType = 0;
    bool isCopy = false;
    std::optional<qint64> transferInAssetId;
    bool fromAuto = false;
    std::function<void(const Bill&)> afterSave; // automatic recording only
};

// One chosen account per type key: spend and reimbursable spend share key 0, transfer and
// repayment share key 2 (the transfer-out account), income has key 1.
class ChooseAssetNotifier : public StateProvider<QMap<int, Asset>> {
public:
    static int keyOf(int type) { return type == 5 ? 0 : type == 3 ? 2 : type; }
    std::optional<Asset> get(int type) const;
    // Publishes a fresh map, so every watcher rebuilds.
    void change(int type, const std::optional<Asset>& asset);
};

// The chosen category of the entry, one per book and category type ("<book>_<type>").
class ChooseCategoryNotifier : public StateProvider<QHash<QString, Category>> {
public:
    static QString keyOf(qint64 bookId, int type) { return QString::number(bookId) + u'_' + QString::number(type); }
    std::optional<Category> get(qint64 bookId, int type) const;
    // False for none and for the category already chosen under its own book and type.
    bool select(const std::optional<Category>& category);
};

// Keyed by category type (0 spend, also for reimbursable spend; 1 income); a member lives while
// an entry page holds it.
StateFamily<int, ChooseCategoryNotifier>& chooseCategoryProvider();

// What the presenter asks of the page.
class ISubmitBillView {
public:
    virtual ~ISubmitBillView() = default;
    // Writes a text into the keypad without a change action.
    virtual void updateCalculateValue(const QString& text) = 0;
    virtual void setRemarkText(const QString& text) = 0;
    // Slides the fee or coupon input in or out.
    virtual void showFeeLayout(bool show) = 0;
    // Opens the currency conversion with the source currency; false when the page cannot.
    virtual bool openCurrencyConvert(const std::optional<QString>& sourceCurrency) = 0;
    virtual void closePage() = 0;
    // Everything the page shows may have changed (after a reset or a switch of options).
    virtual void rebuild() = 0;
};

// The state and the rules of the bill entry page: modes, start-up, tabs, type changes, the
// chosen accounts, the keypad's texts, fee and coupon, and the save with its balance changes.
class SubmitBillPresenter {
public:
    struct Deps {
        // Starts a push of unsynced bills; never awaited.
        std::function<void()> startPush;
    };

    SubmitBillPresenter(ISubmitBillView* view, SubmitBillArgs args, Deps deps = {});
    ~SubmitBillPresenter();

    // Start-up steps 1-8; afterFirstFrame() does step 9.
    void start();
    void afterFirstFrame();

    // Modes.
    bool isEdit() const { return _bill && !_args.isCopy && !_args.fromAuto; }
    bool isCopy() const { return _bill && _args.isCopy; }
    bool isFromAuto() const { return _bill && _args.fromAuto; }
    bool addAnotherEnabled() const { return !_args.editBill; }
    const SubmitBillArgs& args() const { return _args; }

    // Options read at start-up.
    bool showAsset() const;
    bool imageOpen() const { return _imageOpen; }
    bool billTimeOpen() const { return _billTimeOpen; }
    bool flagOpen() const { return _flagOpen; }
    bool couponOpen() const { return _couponOpen; }

    const QStringList& tabTitles() const { return _tabTitles; }
    int startIndex() const { return _startIndex; }
    // The bill types of the pages, in tab order.
    QList<int> pageTypes() const;
    qint64 pageCategoryId() const;

    // State.
    int getBillType() const { return _billType->value(); }
    std::optional<Asset> getChooseAsset() const { return _outAsset->get(getBillType()); }
    const std::optional<Asset>& inAsset() const { return _inAsset->value(); }
    double getTotalMoney() const;
    const Book& getCurrentBook() const { return _selectBook->value(); }
    const QString& moneyText() const { return _money->value(); }
    const QString& feeText() const { return _fee->value(); }
    const QString& couponText() const { return _coupon->value(); }
    bool feeOpen() const { return _feeCheck->value(); }
    bool couponOpenNow() const { return _couponCheck->value(); }
    QDateTime chosenTime() const { return _date->value(); }
    int billFlag() const { return _billFlag->value(); }
    const QList<Tag>& tags() const { return _billTags->value(); }
    const std::optional<CurrencyValues>& currencyValues() const { return _currency->value(); }
    const QString& remark() const { return _remark; }
    // The page's images (shared with the image strip) and the keys a save stores: none without
    // images, else the key of every image that has one, in order.
    const QList<FileItemPtr>& images() const { return _images; }
    std::optional<QStringList> getFinalImages() const;
    bool imagePanelOpen() const { return _imageCheck->value(); }
    bool currencySet() const { return _currencySet; }
    bool assetChosen() const { return _assetChosen; }
    bool saveLocked() const { return _closing; }
    std::shared_ptr<ChooseCategoryNotifier> categoryNotifier(int categoryType) const;

    // Providers the page's parts watch.
    StateProvider<int>& billTypeProvider() { return *_billType; }
    ChooseAssetNotifier& outAssetProvider() { return *_outAsset; }
    StateProvider<std::optional<Asset>>& inAssetProvider() { return *_inAsset; }
    StateProvider<QString>& moneyProvider() { return *_money; }
    StateProvider<Book>& selectBookProvider() { return *_selectBook; }
    StateProvider<QList<Tag>>& billTagsProvider() { return *_billTags; }
    StateProvider<QString>& feeValueProvider() { return *_fee; }
    StateProvider<QString>& couponValueProvider() { return *_coupon; }
    StateProvider<bool>& feeCheckProvider() { return *_feeCheck; }
    StateProvider<bool>& couponCheckProvider() { return *_couponCheck; }
    StateProvider<std::optional<CurrencyValues>>& currencyValueProvider() { return *_currency; }
    StateProvider<QDateTime>& dateNotifier() { return *_date; }
    StateProvider<bool>& imageCheckNotifier() { return *_imageCheck; }
    StateProvider<int>& billFlagNotifier() { return *_billFlag; }

    // Changes from the page's parts.
    void onBillTypeChanged(int type);
    void onPageChanged(int index);
    void onRepaymentChanged(bool repayment) { onBillTypeChanged(repayment ? 3 : 2); }
    void onBaoXiaoSelected(bool selected) { onBillTypeChanged(selected ? 5 : 0); }
    void onSetAsset(int type, const std::optional<Asset>& asset, bool isInit = false);
    // The account chip: false (with the toast) when the edited bill's account cannot change.
    bool mayChooseAsset() const;
    // An account (or none) picked in the account picker.
    void onAssetPicked(const std::optional<Asset>& asset);
    // The category grid chose a category (or none): the account last used with it follows.
    void onCategoryChosen(const std::optional<Category>& category);
    void onKeypadChange(double value, const QString& text);
    void setRemark(const QString& text) { _remark = text; }
    void setChosenTime(const QDateTime& t) { _date->set(t); }
    void setBook(const Book& book);
    void setTags(const QList<Tag>& tags) {
        _billTags->update([&](QList<Tag>& v) { v = tags; });
    }
    // The image chip: closing the panel takes the strip's items when every one is prepared (else
    // the toast and the panel stays; a missing strip is not prepared); opening closes the fee and
    // coupon inputs. False when refused.
    bool switchImage(bool stripPrepared, const QList<FileItemPtr>& stripItems);
    // Closes an open panel by the same rule; true when it is closed now.
    bool hideImagePanel(bool stripPrepared, const QList<FileItemPtr>& stripItems);
    void setCurrencyValues(const std::optional<CurrencyValues>& values);
    // The currency chip: the code it shows (the conversion's source, else the base currency), and
    // what its tap does (toasts for a transfer without accounts or in the base currency only).
    QString currencyChipCode() const;
    enum class CurrencyTap { None, ShowExisting, ChooseSource, ConvertTransfer };
    CurrencyTap currencyTap() const;
    // The values the conversion dialog opens with for a source currency (the present conversion
    // when it is shown again).
    CurrencyValues currencyValuesFor(const std::optional<QString>& sourceCurrency) const;
    // The dialog confirmed: the conversion, the amount, fee or coupon texts and the keypad follow.
    void onCurrencyConfirmed(const CurrencyValues& values);
    // The flag dialog's answer: the feature stays on, and the bits.
    void onBillFlagResult(bool on, int flags);

    // Fee and coupon inputs.
    void switchFee();
    void switchCoupon();
    void closeFee();
    void closeCoupon();
    void hideTransfeeLayout() {
        closeCoupon();
        closeFee();
    }
    // The hint line under the open fee or coupon input.
    QString feeOrCouponHint() const;

    // The save.
    double getFeeOrCoupon() const;
    std::optional<CurrencyExtra> getCurrencyExtra() const;
    bool canChangeAsset() const;
    // The keypad's Save (another false) and Add Another (true); true when the bill was stored.
    bool onSave(bool another);

private:
    void _setupTabs();
    void _loadInitAsset();
    void _loadInitBook();
    void _switchInput(StateProvider<bool>& open, StateProvider<bool>& other, const QString& text);
    void _closeInput(StateProvider<bool>& open);
    bool _checkCurrency();
    bool _checkFeeLimits(Money v, Money total);
    bool _onSaveSpendOrIncome(int type, bool another);
    bool _onSaveTransfer(bool another);
    void _handleBillData(Bill& bill, const std::optional<CurrencyExtra>& curr, Money v, Money total);
    bool _writeBill(const Bill& bill, bool edit);
    void _afterSaveBill(bool another, bool edit, const Bill& bill);
    void _resetAllState();
    QString _loginUserId() const;

    ISubmitBillView* _view;
    SubmitBillArgs _args;
    Deps _deps;
    std::optional<Bill> _bill;
    qint64 _bookId = -1;
    std::optional<Asset> _initAsset;
    QDateTime _billTime;
    QStringList _tabTitles;
    int _startIndex = 0;
    bool _assetOpen = false;
    bool _imageOpen = false;
    bool _billTimeOpen = false;
    bool _flagOpen = false;
    bool _couponOpen = false;
    bool _assetChosen = false;
    bool _currencySet = false;
    bool _closing = false;
    QString _remark;
    QList<FileItemPtr> _images;
    double _initMoney = 0.0;
    double _initFeeOrCoupon = 0.0;

    std::shared_ptr<StateProvider<int>> _billType;
    std::shared_ptr<ChooseAssetNotifier> _outAsset;
    std::shared_ptr<StateProvider<std::optional<Asset>>> _inAsset;
    std::shared_ptr<StateProvider<QString>> _money;
    std::shared_ptr<StateProvider<Book>> _selectBook;
    std::shared_ptr<StateProvider<QList<Tag>>> _billTags;
    std::shared_ptr<StateProvider<QString>> _fee;
    std::shared_ptr<StateProvider<QString>> _coupon;
    std::shared_ptr<StateProvider<bool>> _feeCheck;
    std::shared_ptr<StateProvider<bool>> _couponCheck;
    std::shared_ptr<StateProvider<std::optional<CurrencyValues>>> _currency;
    std::shared_ptr<StateProvider<QDateTime>> _date;
    std::shared_ptr<StateProvider<bool>> _imageCheck;
    std::shared_ptr<StateProvider<int>> _billFlag;
    std::shared_ptr<ChooseCategoryNotifier> _spendCategory;
    std::shared_ptr<ChooseCategoryNotifier> _incomeCategory;
};

// Texts of the entry rows.
namespace submit_bill_texts {
// The date chip: Today, -1Day, -2Days, MM-dd this year, else yyyy-MM-dd; with the time option a
// blank and HH:mm follow.
QString printDate(const QDateTime& t, bool withTime, const QDateTime& now);
// The hint under the fee (isFee) or coupon input.
QString getFeeOrCouponHint(bool isFee, const QString& inputText, int type, const QString& amountText);
} // namespace submit_bill_texts
