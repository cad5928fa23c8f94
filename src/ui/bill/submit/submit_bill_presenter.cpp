/*
 * Keeps the state of one bill while it is being entered and turns it into a saved bill. start()
 * fills the notifiers from the arguments or an existing bill, and afterFirstFrame(), which needs
 * the amounts start() read, puts them on the keypad. From then on user actions change the
 * notifiers, which hold amounts as text. onSave() checks that state, builds the result on a copy
 * of the bill and writes it through the ledger. A successful save either closes the page or clears
 * the entry for the next bill. The text helpers at the end word the date and the fee or coupon
 * hint.
 */
#include "ui/bill/submit/submit_bill_presenter.h"

#include "bean/json_amounts.h"

#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/bills/ledger.h"
#include "core/book_manager.h"
#include "core/sync/data_syncer_v2.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "ui/bill/submit/calculate_panel_logic.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"
#include "utils/events.h"
#include "utils/log_categories.h"
#include "utils/record_ids.h"
#include "utils/ui_hooks.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QDebug>
#include <cmath>
#include <qcoro/qcorotask.h>

namespace submit_bill_presenter_impl {

// These types are saved with a category and at most one account, through _onSaveSpendOrIncome.
bool isSpendOrIncome(int type) { return type == 0 || type == 1 || type == 5; }
// These types need two different accounts and carry no category choice; they are saved through
// _onSaveTransfer.
bool isTransfer(int type) { return type == 2 || type == 3; }

// No thousands separators, because the text goes into notifiers whose content is later parsed as a
// number by CalculatePanelLogic.
QString plainMoney(double v) { return date_utils::formatMoney(v, {.withThousands = false}); }

// NaN and infinity fail the first test; the limit itself is still accepted, and fabs applies it to
// negative amounts such as a coupon too.
bool readableAmount(double v) { return std::isfinite(v) && std::fabs(v) <= json_utils::kMaxAmount; }

// Every amount of the bill is one its reader takes back.
bool readableBill(const Bill& bill) {
    // The money is tested on its own because _handleBillData may have replaced the typed amount
    // with a converted one.
    if (!readableAmount(bill.money)) return false;
    if (bill.extra && !readableAmount(bill.extra->transfee)) return false;
    // A bill without a conversion yields null here and passes on the two checks above.
    if (const CurrencyExtra* c = bill.getCurrencyExtra())
        return readableAmount(c->srcValue) && readableAmount(c->targetValue) && readableAmount(c->baseValue);
    return true;
}

} // namespace submit_bill_presenter_impl

using namespace submit_bill_presenter_impl;

// ---- notifiers

std::optional<Asset> ChooseAssetNotifier::get(int type) const {
    // A missing entry means that no account is chosen for the type; change() relies on this by
    // removing the entry instead of storing an empty one.
    auto it = value().constFind(keyOf(type));
    if (it == value().constEnd()) return std::nullopt;
    return *it;
}

void ChooseAssetNotifier::change(int type, const std::optional<Asset>& asset) {
    update([&](QMap<int, Asset>& m) {
        if (asset)
            m.insert(keyOf(type), *asset);
        else
            m.remove(keyOf(type));
    });
}

// Choices are kept per book and type, so one book's category is not offered for another book.
std::optional<Category> ChooseCategoryNotifier::get(qint64 bookId, int type) const {
    auto it = value().constFind(keyOf(bookId, type));
    if (it == value().constEnd()) return std::nullopt;
    return *it;
}

// Returns true only if the stored choice changed. An empty category leaves the previous one in
// place, and so does one with the same id in the same slot, which therefore sends no update. A
// category without a book is filed under -1.
bool ChooseCategoryNotifier::select(const std::optional<Category>& category) {
    if (!category) return false;
    const QString key = keyOf(category->bookId.value_or(-1), category->type);
    auto it = value().constFind(key);
    if (it != value().constEnd() && it->id == category->id) return false;
    update([&](QHash<QString, Category>& m) { m.insert(key, *category); });
    return true;
}

// The family is built at the first call and lives until the program ends. The presenter takes key
// 0 for the spend side and key 1 for the income side.
StateFamily<int, ChooseCategoryNotifier>& chooseCategoryProvider() {
    static StateFamily<int, ChooseCategoryNotifier> family(
        [](const int&) { return std::make_shared<ChooseCategoryNotifier>(); });
    return family;
}

// ---- presenter

SubmitBillPresenter::SubmitBillPresenter(ISubmitBillView* view, SubmitBillArgs args, Deps deps)
    : _view(view), _args(std::move(args)), _deps(std::move(deps)), _bill(_args.editBill),
      _billType(std::make_shared<StateProvider<int>>(0)), _outAsset(std::make_shared<ChooseAssetNotifier>()),
      _inAsset(std::make_shared<StateProvider<std::optional<Asset>>>()),
      _money(std::make_shared<StateProvider<QString>>(QStringLiteral("0"))),
      _selectBook(std::make_shared<StateProvider<Book>>(bookManager().currentBook())),
      _billTags(std::make_shared<StateProvider<QList<Tag>>>()),
      _fee(std::make_shared<StateProvider<QString>>(QStringLiteral("0"))),
      _coupon(std::make_shared<StateProvider<QString>>(QStringLiteral("0"))),
      _feeCheck(std::make_shared<StateProvider<bool>>(false)),
      _couponCheck(std::make_shared<StateProvider<bool>>(false)),
      _currency(std::make_shared<StateProvider<std::optional<CurrencyValues>>>()),
      _date(std::make_shared<StateProvider<QDateTime>>()), _imageCheck(std::make_shared<StateProvider<bool>>(false)),
      _billFlag(std::make_shared<StateProvider<int>>(0)), _spendCategory(chooseCategoryProvider().get(0)),
      _incomeCategory(chooseCategoryProvider().get(1)) {
    // A caller may supply its own push. The default is detached, so a save does not wait for the
    // sync to finish.
    if (!_deps.startPush)
        _deps.startPush = [] { detach(dataSyncerV2().startPush(), QStringLiteral("push after a bill save")); };
}

SubmitBillPresenter::~SubmitBillPresenter() = default;

QString SubmitBillPresenter::_loginUserId() const { return AccountManager::instance().getLoginUserId(); }

// _assetOpen is read once in start(), while the sign-in is asked again on each call.
bool SubmitBillPresenter::showAsset() const { return AccountManager::instance().isLogin() && _assetOpen; }

// Everything but 1 falls to the spend side, so type 5 shares its categories with type 0.
std::shared_ptr<ChooseCategoryNotifier> SubmitBillPresenter::categoryNotifier(int categoryType) const {
    return categoryType == 1 ? _incomeCategory : _spendCategory;
}

double SubmitBillPresenter::getTotalMoney() const { return CalculatePanelLogic::calculateValue(_money->value()); }

// The order matters: the type and the feature switches must be set before _setupTabs(), which
// reads both, and _loadInitAsset() needs the final type because _setupTabs() may still change it.
void SubmitBillPresenter::start() {
    int initType = _args.initType;
    std::optional<QDateTime> billTime = _args.billTime;
    _bookId = bookManager().getCurrentBookId();
    // An existing bill overrides the type and book from the arguments, whether it is edited,
    // copied or came in automatically.
    if (_bill) {
        initType = _bill->type;
        _remark = _bill->remark.value_or(QString());
        _initMoney = _bill->getBillTotalMoney();
        // One signed number holds both kinds: above zero it is a fee, below zero a coupon.
        // afterFirstFrame() splits it into the two inputs.
        _initFeeOrCoupon = _bill->extra ? _bill->extra->transfee : 0.0;
        // A copy does not inherit the time of its source; it takes the time from the arguments or,
        // failing that, the current time.
        if (!_args.isCopy) billTime = QDateTime::fromSecsSinceEpoch(_bill->time);
        _bookId = _bill->bookId;
        if (_bill->images)
            for (const QString& key : *_bill->images)
                _images.append(FileItem::fromFileKey(key));
    }
    _billType->update([&](int& v) { v = initType; });
    if (!billTime) billTime = Clock::now();
    _billTime = *billTime;
    _date->set(_billTime);
    _imageCheck->set(false);
    _billFlag->set(_bill && _bill->extra ? _bill->extra->flag : 0);
    if (_view) _view->setRemarkText(_remark);

    _couponOpen = UserApiConfigs::isCouponOpen();
    _flagOpen = UserApiConfigs::isBillFlagOpen();
    _billTimeOpen = UserApiConfigs::isBillTimeOpen();
    const bool signedIn = AccountManager::instance().isLogin();
    // Accounts and images need a signed-in user, whatever the user's own setting says.
    _assetOpen = signedIn && UserApiConfigs::isAssetOpen();
    _imageOpen = signedIn && UserApiConfigs::isBillImageOpen();
    _setupTabs();
    if (signedIn) _loadInitAsset();
    _loadInitBook();
}

// Fills in what start() only remembered. Until then the amount is the "0" from the constructor,
// which onSave() refuses.
void SubmitBillPresenter::afterFirstFrame() {
    if (_bill) {
        _currency->set(CurrencyValues::fromBill(*_bill));
        if (_bill->tagList() && !_bill->tagList()->isEmpty()) setTags(*_bill->tagList());
    }
    // Splits the signed value so that at most one input is non-zero: -3.5 gives a fee of 0 and a
    // coupon of 3.5, while 2 gives a fee of 2 and a coupon of 0.
    _fee->set(_initFeeOrCoupon > 0 ? plainMoney(_initFeeOrCoupon) : QStringLiteral("0"));
    _coupon->set(_initFeeOrCoupon < 0 ? plainMoney(std::fabs(_initFeeOrCoupon)) : QStringLiteral("0"));
    const QString amount = _initMoney > 0 ? plainMoney(_initMoney) : QStringLiteral("0");
    _money->set(amount);
    if (_view) _view->updateCalculateValue(amount);
}

// Must agree with pageTypes(): the tab at an index belongs to the page type at the same index. A
// new or automatic bill gets two or three tabs, while an edit or copy gets only the tab of its own
// kind.
void SubmitBillPresenter::_setupTabs() {
    const int type = _billType->value();
    if (!_bill || _args.fromAuto) {
        _tabTitles = {S::of().spend(), S::of().income()};
        if (showAsset()) _tabTitles << S::of().tranfser();
        // Type 5 starts on the spend tab and keeps its type. Type 3 asks for index 2, which exists
        // only when accounts are shown; with two titles, 2 >= 2 sends it back to index 0 and type
        // 0.
        _startIndex = type == 1 ? 1 : isTransfer(type) ? 2 : 0;
        if (_startIndex >= _tabTitles.size()) {
            // No transfer tab to start on: the page starts as a spend.
            _startIndex = 0;
            _billType->set(0);
        }
        return;
    }
    if (type == 1)
        _tabTitles = {S::of().income()};
    else if (isTransfer(type))
        _tabTitles = {S::of().tranfser_or_credit_huankuan()};
    else
        _tabTitles = {S::of().spend()};
    _startIndex = 0;
}

// Gives the page types in tab order. The third page depends on the number of titles, so
// _setupTabs() must have run first.
QList<int> SubmitBillPresenter::pageTypes() const {
    if (!_bill || _args.fromAuto) {
        QList<int> out{0, 1};
        if (_tabTitles.size() > 2) out << 2;
        return out;
    }
    // Types are reduced to the page that shows them: 5 becomes 0 and 3 becomes 2. The bill's real
    // type stays in _billType.
    const int t = _bill->type;
    return {t == 1 ? 1 : isTransfer(t) ? 2 : 0};
}

// Returns -1 when there is no bill or the bill has no category.
qint64 SubmitBillPresenter::pageCategoryId() const { return _bill && _bill->cateid ? *_bill->cateid : -1; }

// The bill's own account comes first; the one from the arguments is used only for spend and income
// types, since a transfer needs two.
void SubmitBillPresenter::_loadInitAsset() {
    std::optional<Asset> asset;
    const int type = _billType->value();
    if (_bill && _bill->assetid > 0) {
        asset = AssetDao().findById(_bill->assetid);
    } else if (_args.initAssetId && *_args.initAssetId > 0 && (type == 0 || type == 1 || type == 5)) {
        asset = AssetDao().findById(*_args.initAssetId);
    }
    // Leaving here keeps _assetChosen untouched, so onCategoryChosen() may still suggest an
    // account.
    if (!asset) return;
    _initAsset = asset;
    _assetChosen = true;
    onSetAsset(type, asset, true);
}

// Shows the book the bill belongs to, which need not be the current one.
void SubmitBillPresenter::_loadInitBook() {
    const Book& current = bookManager().currentBook();
    if (!AccountManager::instance().isLogin() || current.bookid == _bookId) {
        setBook(current);
        return;
    }
    const QString uid = _loginUserId();
    BookDao dao;
    // If the count is one or less, or the id is not found, _selectBook keeps the current book it
    // was given in the constructor.
    if (dao.totalCount(uid, 1) > 1) {
        if (std::optional<Book> b = dao.findByUserAndId(_bookId, uid)) setBook(*b);
    }
}

void SubmitBillPresenter::setBook(const Book& book) {
    _selectBook->update([&](Book& b) { b = book; });
}

// ---- type, accounts, keypad

void SubmitBillPresenter::onBillTypeChanged(int type) {
    _billType->set(type);
    // Income is entered without the fee and coupon inputs. Closing an open one also puts the
    // keypad back on the amount.
    if (type == 1) {
        closeFee();
        closeCoupon();
    }
}

// Translates a page index into a bill type. An index outside the list is ignored.
void SubmitBillPresenter::onPageChanged(int index) {
    const QList<int> types = pageTypes();
    if (index < 0 || index >= types.size()) return;
    if (types.size() == 1) return; // an edit or copy keeps its own type
    // The type is that of the page, so a bill started as type 5 that goes to the income page and
    // back ends up as type 0.
    onBillTypeChanged(types[index]);
}

// Sets or, with an empty asset, clears the source account for a type. An account of another user
// is refused and nothing changes.
void SubmitBillPresenter::onSetAsset(int type, const std::optional<Asset>& asset, bool isInit) {
    if (asset && asset->userid != _loginUserId()) {
        functions::toast(QStringLiteral("资产错误!!!"));
        return;
    }
    if (isInit) {
        // The first account is entered for all three keys, so every tab starts with it; a later
        // pick changes only the entry of its own type.
        _outAsset->update([&](QMap<int, Asset>& m) {
            for (int key : {0, 1, 2}) {
                if (asset)
                    m.insert(key, *asset);
                else
                    m.remove(key);
            }
        });
    } else {
        _outAsset->change(type, asset);
    }
    // One account cannot be both ends of a transfer. Picking the current target as the source
    // clears the target, which then has to be chosen again.
    if (asset && _inAsset->value() && _inAsset->value()->id == asset->id)
        _inAsset->update([](std::optional<Asset>& v) { v.reset(); });
    // A new source account can alter the conversion. This is skipped on the initial load, because
    // afterFirstFrame() sets the conversion from the bill itself.
    if (!isInit) {
        // Works on a copy, which is stored only if the change touched it, so listeners are not
        // told of an unchanged conversion.
        std::optional<CurrencyValues> values = _currency->value();
        if (CurrencyValues::onSrcAssetChange(asset ? &*asset : nullptr, values)) setCurrencyValues(values);
    }
}

// Once a bill has been reimbursed, in either of the two recorded forms, its account is fixed.
bool SubmitBillPresenter::canChangeAsset() const {
    return !(_bill && (_bill->hasBaoxiaoedOld() || _bill->hasBaoxiaoEdV2()));
}

bool SubmitBillPresenter::mayChooseAsset() const {
    // Only an edit is held back. A copy is a bill of its own and loses its reimbursement data in
    // _handleBillData.
    if (isEdit() && !canChangeAsset()) {
        functions::toast(QStringLiteral("已经报销账单，暂不支持修改资产"));
        return false;
    }
    return true;
}

void SubmitBillPresenter::onAssetPicked(const std::optional<Asset>& asset) {
    // Set even when the user picks no account, so that a later category choice does not fill one
    // in again.
    _assetChosen = true;
    onSetAsset(getBillType(), asset);
}

// Suggests the account last used with the category, for a fresh bill only. An account the user
// picked, a loaded initial account or a confirmed conversion takes precedence.
void SubmitBillPresenter::onCategoryChosen(const std::optional<Category>& category) {
    if (!category || _assetChosen || _currencySet || isEdit() || isCopy() || !showAsset()) return;
    // Despite the method's name, the returned id is used as an account id, not a bill id.
    const qint64 id = BillDao().findLastBillByCategory(_loginUserId(), *category);
    std::optional<Asset> asset = AssetDao().findById(id);
    // A hidden account counts as none, and the call below then clears an earlier suggestion.
    // _assetChosen stays false, so the next category can suggest again.
    if (asset && asset->status == Asset::Hidden) asset.reset();
    onSetAsset(category->type, asset);
}

// The keypad serves three inputs, and the open flags decide which one receives the text. Fee and
// coupon exclude each other, so typing one resets the other to "0".
void SubmitBillPresenter::onKeypadChange(double value, const QString& text) {
    if (_feeCheck->value()) {
        _fee->set(text);
        _coupon->set(QStringLiteral("0"));
    } else if (_couponCheck->value()) {
        _coupon->set(text);
        _fee->set(QStringLiteral("0"));
    } else {
        _money->set(text);
        // Only a change of the amount is carried into an existing conversion; fee and coupon edits
        // leave it alone.
        std::optional<CurrencyValues> values = _currency->value();
        if (CurrencyValues::onSrcValueChange(values, value)) setCurrencyValues(values);
    }
}

void SubmitBillPresenter::setCurrencyValues(const std::optional<CurrencyValues>& values) {
    _currency->update([&](std::optional<CurrencyValues>& v) { v = CurrencyValues::copy(values); });
}

// ---- images

std::optional<QStringList> SubmitBillPresenter::getFinalImages() const {
    // Images without a file key are left out. With none left the result is nullopt rather than an
    // empty list, so the bill records no images at all.
    QStringList keys;
    for (const FileItemPtr& i : _images)
        if (i && !i->fileKey.isEmpty()) keys.append(i->fileKey);
    if (keys.isEmpty()) return std::nullopt;
    return keys;
}

// Toggles the image panel and returns false if it has to stay open. The local open is the state
// before the toggle.
bool SubmitBillPresenter::switchImage(bool stripPrepared, const QList<FileItemPtr>& stripItems) {
    const bool open = _imageCheck->value();
    if (open) {
        // Closing takes over the strip's items, so it waits until the strip is ready; otherwise
        // the images still uploading would be missing from the bill.
        if (!stripPrepared) {
            functions::toast(S::of().bill_image_is_uploading());
            return false;
        }
        _images = stripItems;
    }
    _imageCheck->set(!open);
    if (!open) hideTransfeeLayout();
    return true;
}

// Makes sure the panel is closed. If it already is, the short circuit returns true without
// touching _images, so switchImage() is only called here to close.
bool SubmitBillPresenter::hideImagePanel(bool stripPrepared, const QList<FileItemPtr>& stripItems) {
    return !_imageCheck->value() || switchImage(stripPrepared, stripItems);
}

// ---- currency

QString SubmitBillPresenter::currencyChipCode() const {
    const std::optional<CurrencyValues>& v = _currency->value();
    if (v && v->srcSymbol && !v->srcSymbol->isEmpty()) return *v->srcSymbol;
    return UserApiConfigs::getBaseCurrency();
}

SubmitBillPresenter::CurrencyTap SubmitBillPresenter::currencyTap() const {
    // An existing conversion wins for every type. A transfer without one needs both accounts,
    // since their currencies define it, and two accounts in the base currency leave nothing to
    // convert.
    const std::optional<CurrencyValues>& v = _currency->value();
    if (v && v->srcSymbol && !v->srcSymbol->isEmpty()) return CurrencyTap::ShowExisting;
    if (!isTransfer(getBillType())) return CurrencyTap::ChooseSource;
    const std::optional<Asset> out = getChooseAsset();
    const std::optional<Asset>& in = _inAsset->value();
    if (!out) {
        functions::toast(S::of().error_no_transfer_out_asset());
        return CurrencyTap::None;
    }
    if (!in) {
        functions::toast(S::of().error_no_transfer_in_asset());
        return CurrencyTap::None;
    }
    if (out->isBaseCurrency() && in->isBaseCurrency()) {
        functions::toast(S::of().no_need_currency_convert());
        return CurrencyTap::None;
    }
    return CurrencyTap::ConvertTransfer;
}

// Prefills the conversion from what has been typed so far. sourceCurrency counts only outside
// transfers, where the accounts do not settle it.
CurrencyValues SubmitBillPresenter::currencyValuesFor(const std::optional<QString>& sourceCurrency) const {
    const std::optional<Asset> account = getChooseAsset();
    const double amount = getTotalMoney();
    const double fee = CalculatePanelLogic::calculateValue(_fee->value());
    const double coupon = CalculatePanelLogic::calculateValue(_coupon->value());
    CurrencyValues v;
    if (isTransfer(getBillType())) {
        const std::optional<Asset>& in = _inAsset->value();
        v = CurrencyValues::fromTransfer(account ? &*account : nullptr, in ? &*in : nullptr, amount, fee, coupon);
    } else {
        v = CurrencyValues::fromNonTransfer(sourceCurrency, account ? &*account : nullptr, amount, fee, coupon);
    }
    // A coupon travels as a negative number in the field it shares with the fee: a coupon of 5 is
    // stored as -5.
    if (coupon != 0) v.srcFeeOrCoupon = -coupon;
    return v;
}

// Takes the confirmed conversion back into the inputs, so that the typed amount and the conversion
// agree when the bill is saved.
void SubmitBillPresenter::onCurrencyConfirmed(const CurrencyValues& values) {
    setCurrencyValues(values);
    const auto plain = [](double v) { return date_utils::formatMoney(v, {.keepInt = true, .withThousands = false}); };
    _money->set(plain(values.srcValue));
    // The sign picks the input: 3 goes to the fee, -3 becomes a coupon of 3, and 0 leaves both
    // texts as they are.
    if (values.srcFeeOrCoupon > 0)
        _fee->set(plain(values.srcFeeOrCoupon));
    else if (values.srcFeeOrCoupon < 0)
        _coupon->set(plain(std::fabs(values.srcFeeOrCoupon)));
    // From here on onCategoryChosen() no longer swaps the account, which could invalidate the
    // confirmed conversion.
    _currencySet = true;
    // The keypad keeps editing what it edited: the amount, or the open fee or coupon input.
    if (!_view) return;
    if (_feeCheck->value())
        _view->updateCalculateValue(_fee->value());
    else if (_couponCheck->value())
        _view->updateCalculateValue(_coupon->value());
    else
        _view->updateCalculateValue(plainMoney(values.srcValue));
}

void SubmitBillPresenter::onBillFlagResult(bool on, int flags) {
    // The flags are taken in any case; the page is rebuilt only if the feature itself was switched
    // on or off.
    _billFlag->set(flags);
    if (on != _flagOpen) {
        _flagOpen = on;
        if (_view) _view->rebuild();
    }
}

// ---- fee and coupon

void SubmitBillPresenter::_switchInput(StateProvider<bool>& open, StateProvider<bool>& other, const QString& text) {
    open.set(!open.value());
    if (!open.value()) {
        _closeInput(open);
        return;
    }
    // The keypad takes over the text already entered for this input, so reopening it continues
    // from the earlier value.
    if (_view) {
        _view->updateCalculateValue(text);
        _view->showFeeLayout(true);
    }
    // Cleared directly and not through _closeInput(), which would put the amount back on the
    // keypad and hide the layout just shown.
    other.set(false);
}

void SubmitBillPresenter::_closeInput(StateProvider<bool>& open) {
    // Read before the flag is cleared. onBillTypeChanged() closes both inputs without asking
    // whether they are open, and without this test the keypad would be rewritten for an input that
    // was not in use.
    const bool wasOpen = open.value();
    open.set(false);
    if (!wasOpen || !_view) return;
    _view->updateCalculateValue(_money->value());
    _view->showFeeLayout(false);
}

void SubmitBillPresenter::switchFee() { _switchInput(*_feeCheck, *_couponCheck, _fee->value()); }
void SubmitBillPresenter::switchCoupon() { _switchInput(*_couponCheck, *_feeCheck, _coupon->value()); }
void SubmitBillPresenter::closeFee() { _closeInput(*_feeCheck); }
void SubmitBillPresenter::closeCoupon() { _closeInput(*_couponCheck); }

QString SubmitBillPresenter::feeOrCouponHint() const {
    const bool fee = _feeCheck->value();
    return submit_bill_texts::getFeeOrCouponHint(fee, fee ? _fee->value() : _coupon->value(), getBillType(),
                                                 _money->value());
}

// Joins both inputs into one signed number, with the fee first: fee 2 gives 2, while fee 0 and
// coupon 5 give -5. The limits and the saved bill use this sign.
double SubmitBillPresenter::getFeeOrCoupon() const {
    const double fee = CalculatePanelLogic::calculateValue(_fee->value());
    if (fee > 0) return fee;
    const double coupon = CalculatePanelLogic::calculateValue(_coupon->value());
    return coupon > 0 ? -coupon : 0.0;
}

std::optional<CurrencyExtra> SubmitBillPresenter::getCurrencyExtra() const {
    const std::optional<Asset> account = getChooseAsset();
    return CurrencyValues::getCurrencyExtra(getBillType(), account ? &*account : nullptr, _currency->value(),
                                            UserApiConfigs::getBaseCurrency());
}

// ---- save

bool SubmitBillPresenter::onSave(bool another) {
    // After a save that closes the page, _closing stays true, so a second tap cannot store the
    // bill twice.
    if (_closing) return false;
    const int type = getBillType();
    if (getTotalMoney() <= 0) {
        functions::toastError(isTransfer(type) ? S::of().transfer_out_value_empty() : S::of().alert_no_money());
        return false;
    }
    if (isSpendOrIncome(type)) return _onSaveSpendOrIncome(type, another);
    if (isTransfer(type)) return _onSaveTransfer(another);
    functions::toastError(QStringLiteral("不支持的账单类型"));
    return false;
}

// Returns true if the bill can be saved without a further conversion. Otherwise it asks the view
// to open one and returns false even when that works: this save ends, and onCurrencyConfirmed()
// does not resume it.
bool SubmitBillPresenter::_checkCurrency() {
    const int type = getBillType();
    const std::optional<Asset> out = getChooseAsset();
    const std::optional<Asset>& in = _inAsset->value();
    if (!CurrencyValues::needConvert(type, out ? &*out : nullptr, in ? &*in : nullptr, _currency->value())) return true;
    std::optional<QString> source;
    if (out) source = out->currencyOrBase();
    if (!_view || !_view->openCurrencyConvert(source)) functions::toast(S::of().not_support());
    return false;
}

// v is signed, a fee above zero and a coupon below. Equality passes: with a total of 10, a fee of
// 10 is accepted and 10.01 is refused.
bool SubmitBillPresenter::_checkFeeLimits(Money v, Money total) {
    if (v > Money() && total < v) {
        functions::toast(S::of().bill_fee_can_not_than_total_money());
        return false;
    }
    if (v.isNegative() && total < v.abs()) {
        functions::toast(S::of().bill_coupon_can_not_than_total_money());
        return false;
    }
    return true;
}

// Fills the fields common to both save paths. The callers pass a working copy and afterwards add
// the category or the two accounts, which may override what is set here.
void SubmitBillPresenter::_handleBillData(Bill& bill, const std::optional<CurrencyExtra>& curr, Money v, Money total) {
    const qint64 now = Clock::nowSeconds();
    const int type = getBillType();
    // A new, copied or automatic bill gets its own id, owner and creation time. An edit keeps
    // these three, so the write applies to the same record.
    if (!_bill || isCopy() || isFromAuto()) {
        bill.id = functions::generateId();
        bill.userid = _loginUserId();
        bill.type = type;
        bill.createtime = now;
        // A copy must not share the reimbursement and refund data of its source, so those fields
        // go back to empty and the ids to -1.
        if (isCopy() && bill.extra) {
            BillExtra& e = bill.ensureExtra();
            e.bxs.reset();
            e.rfds.reset();
            e.bxsid = -1;
            e.refundsid = -1;
        }
    } else {
        // An edit may move between types 0 and 5 or take a transfer type; otherwise it keeps the
        // type it was stored with.
        const bool spendKinds = (bill.type == 0 || bill.type == 5) && (type == 0 || type == 5);
        if (spendKinds || isTransfer(type)) bill.type = type;
    }
    bill.updatetime = now;
    bill.bookId = getCurrentBook().bookid;
    const QString remark = _remark.trimmed();
    bill.remark = remark.isEmpty() ? std::nullopt : std::optional<QString>(remark);
    // The bill stores the amount without the fee or coupon: a total of 100 with a fee of 2, or
    // with a coupon of 2, gives 98 both times.
    bill.money = (total - v.abs()).value();
    const std::optional<Asset> account = getChooseAsset();
    // If the conversion ends in the account's own currency, its target value replaces the net
    // amount, so the bill is booked in the currency of the account.
    if (curr && account && curr->targetSymbol && account->currencyOrBase() == *curr->targetSymbol)
        bill.money = curr->targetValue;
    bill.setCurrencyExtra(curr);
    bill.status = Bill::Changed;
    const QDateTime t = _date->value().isValid() ? _date->value() : Clock::now();
    bill.time = t.toSecsSinceEpoch();
    bill.images = getFinalImages();
    bill.setFlag(_billFlag->value());
    bill.setFeeOrCoupon(v.value());
}

bool SubmitBillPresenter::_onSaveSpendOrIncome(int type, bool another) {
    // Type 5 takes its category from the spend side, like type 0.
    const int cateType = type == 1 ? 1 : 0;
    const std::optional<Category> category = categoryNotifier(cateType)->get(getCurrentBook().bookid, cateType);
    if (!category) {
        functions::toastError(S::of().error_no_category());
        return false;
    }
    // Asked only after the category is known to exist, so the conversion page does not open for a
    // bill that would be refused anyway.
    if (!_checkCurrency()) return false;
    const Money total = Money::of(getTotalMoney());
    const Money v = Money::of(getFeeOrCoupon());
    if (!_checkFeeLimits(v, total)) return false;

    // Changes go to a copy, so _bill still holds the stored state if a later check or the write
    // fails.
    Bill bill = _bill ? *_bill : Bill{};
    _handleBillData(bill, getCurrencyExtra(), v, total);
    bill.cateid = category->id;
    bill.category = std::make_shared<const Category>(*category);
    // The category's own book overrides the selected book set by _handleBillData, so this has to
    // come after that call.
    if (category->bookId) bill.bookId = *category->bookId;
    const std::optional<Asset> chosen = getChooseAsset();
    bill.setAsset(chosen ? &*chosen : nullptr);
    bill.setTagList(_billTags->value().isEmpty() ? std::nullopt : std::optional<QList<Tag>>(_billTags->value()));
    // Checked on the finished bill, because a conversion can push a small typed amount over the
    // limit.
    if (!submit_bill_presenter_impl::readableBill(bill)) {
        functions::toastError(S::of().bill_money_too_large());
        return false;
    }

    const bool edit = isEdit();
    if (!_writeBill(bill, edit)) return false;
    // Keeps _bill equal to what is now stored, so that a later read does not see the values from
    // before the edit.
    if (edit) _bill = bill;
    _afterSaveBill(another, edit, bill);
    return true;
}

// Follows the same steps as _onSaveSpendOrIncome, with two accounts in place of the category. The
// cheap checks on the accounts come first, and the same id on both sides is refused.
bool SubmitBillPresenter::_onSaveTransfer(bool another) {
    const std::optional<Asset> out = getChooseAsset();
    if (!out) {
        functions::toast(S::of().error_no_transfer_out_asset());
        return false;
    }
    const std::optional<Asset> in = _inAsset->value();
    if (!in) {
        functions::toast(S::of().error_no_transfer_in_asset());
        return false;
    }
    if (in->id == out->id) {
        functions::toast(S::of().transfer_asset_can_not_same());
        return false;
    }
    if (!_checkCurrency()) return false;
    const Money total = Money::of(getTotalMoney());
    const Money v = Money::of(getFeeOrCoupon());
    if (!_checkFeeLimits(v, total)) return false;

    Bill bill = _bill ? *_bill : Bill{};
    _handleBillData(bill, getCurrencyExtra(), v, total);
    // Must follow _handleBillData, which sets the money and the type but does not know the target
    // account.
    bill.setTransfer(*out, *in);
    bill.setTagList(_billTags->value().isEmpty() ? std::nullopt : std::optional<QList<Tag>>(_billTags->value()));
    if (!submit_bill_presenter_impl::readableBill(bill)) {
        functions::toastError(S::of().bill_money_too_large());
        return false;
    }

    const bool edit = isEdit();
    if (!_writeBill(bill, edit)) return false;
    if (edit) _bill = bill;
    _afterSaveBill(another, edit, bill);
    return true;
}

// The bill and its account moves in one write; the ledger sends the notices and starts the push.
bool SubmitBillPresenter::_writeBill(const Bill& bill, bool edit) {
    // No standard exception leaves this method: each becomes a message and a false result, and the
    // entered data stays on the page for another try. Handlers are tried in order, so the specific
    // one stands before the general one.
    try {
        ledger::Write().put(bill, edit ? ledger::Notice::Edit : ledger::Notice::Add).pushWith(_deps.startPush).commit();
        return true;
    } catch (const ledger::TooLarge&) {
        functions::toastError(S::of().bill_money_too_large());
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "bill not saved:" << e.what();
        functions::toastError(S::of().common_error_failed());
    }
    return false;
}

void SubmitBillPresenter::_afterSaveBill(bool another, bool edit, const Bill& bill) {
    Q_UNUSED(edit);
    // Set before afterSave runs, so that a save started from within that callback is refused.
    _closing = true;
    if (_args.afterSave) _args.afterSave(bill);
    if (another) {
        // The page stays open for the next bill, and saving is allowed again only once the old
        // entry has been cleared.
        _resetAllState();
        _closing = false;
        functions::toast(QStringLiteral("记录成功"));
    } else if (_view) {
        _view->closePage();
    }
}

void SubmitBillPresenter::_resetAllState() {
    // Without a bill to edit, the next save creates a new record. Type, accounts, book and
    // category are not reset here, so the next bill starts with them.
    _bill.reset();
    _initAsset.reset();
    _money->set(QStringLiteral("0"));
    _fee->set(QStringLiteral("0"));
    _coupon->set(QStringLiteral("0"));
    const QDateTime base = _date->value().isValid() ? _date->value() : Clock::now();
    // One second later than the last bill, so two bills entered in a row do not share a time:
    // 12:30:05 is followed by 12:30:06.
    _date->set(base.addSecs(1));
    _remark.clear();
    _images.clear();
    _imageCheck->update([](bool& v) { v = false; });
    setCurrencyValues(std::nullopt);
    setTags({});
    if (_view) {
        _view->setRemarkText(QString());
        _view->updateCalculateValue(QStringLiteral("0"));
        _view->rebuild();
    }
}

// ---- texts

namespace submit_bill_texts {

// Names the three latest days and falls back to a date, with the year only if it differs from that
// of now. With now on 10 March, 8 March at 18:00 gets the third label, 1 March reads 03-01, and a
// day of last year is written with its year.
QString printDate(const QDateTime& t, bool withTime, const QDateTime& now) {
    const QDate today = now.date();
    // startOfDay() yields the real first moment of each day, which steps of 24 hours would miss
    // where the clock changes.
    const QDateTime today0 = today.startOfDay();
    const QDateTime tomorrow0 = today.addDays(1).startOfDay();
    const QDateTime yesterday0 = today.addDays(-1).startOfDay();
    const QDateTime before0 = today.addDays(-2).startOfDay();
    QString text;
    if (t > today0 && t < tomorrow0)
        text = S::of().date_today();
    else if (t > yesterday0 && t < today0)
        text = S::of().date_yesterday();
    else if (t > before0 && t < yesterday0)
        text = S::of().date_qiantian();
    else if (t.date().year() == today.year())
        text = t.toString(QStringLiteral("MM-dd"));
    else
        text = t.toString(QStringLiteral("yyyy-MM-dd"));
    if (withTime) text += u' ' + t.toString(QStringLiteral("HH:mm"));
    return text;
}

// Words the effect of the text being typed, before it is saved. While either number is zero there
// is nothing to work out, so a general hint is shown.
QString getFeeOrCouponHint(bool isFee, const QString& inputText, int type, const QString& amountText) {
    const Money v = CalculatePanelLogic::calculateMoney(inputText);
    const Money t = CalculatePanelLogic::calculateMoney(amountText);
    const Money d = t - v;
    if (isTransfer(type)) {
        if (t.isZero() || v.isZero()) return isFee ? S::of().fee_for_transfer_hint() : S::of().coupon_hint_transfer();
        // Above the amount: the save's own refusal, so the hint never promises a negative side.
        if (d.isNegative())
            return isFee ? S::of().bill_fee_can_not_than_total_money() : S::of().bill_coupon_can_not_than_total_money();
        // The two sides swap places between fee and coupon: an amount of 100 with 2 typed passes
        // 100 and 98 for a fee, but 98 and 100 for a coupon.
        return isFee ? ComposedTexts::transferFeeHint(plainMoney(t.value()), plainMoney(d.value()))
                     : ComposedTexts::transferFeeHint(plainMoney(d.value()), plainMoney(t.value()));
    }
    // Outside transfers only a coupon gets a worked result: 100 with a coupon of 2 shows 98. A fee
    // keeps the general hint.
    if (isFee || t.isZero() || v.isZero()) return S::of().coupon_hint_spend();
    if (d.isNegative()) return S::of().bill_coupon_can_not_than_total_money();
    return ComposedTexts::spendRealHint(plainMoney(d.value()));
}

} // namespace submit_bill_texts
