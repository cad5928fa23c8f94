/*
 * Holds the filter choices while they are edited and turns them into the values for the search.
 * Setters store each choice at once, and an amount is kept both as typed text and as a parsed
 * bound. confirm() is the one place where the two bounds are checked against each other, since a
 * range may be inverted for a moment while it is being typed.
 */
#include "ui/search/more_filter_panel_logic.h"

#include "bean/asset.h"
#include "bean/bill.h"
#include "bean/tag.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "utils/zv_money_formatter.h"

namespace more_filter_panel_logic_impl {

// -1 stands for no bound, which keeps an empty field apart from a typed 0. " 12 " gives 12, and
// blanks alone give -1.
double readBound(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return -1;
    return ZVMoneyFormatter::string2Double(t, 0.0);
}

} // namespace more_filter_panel_logic_impl

QList<int> MoreFilterPanelLogic::typeChips() {
    return {-1,
            Bill::Spend,
            Bill::Income,
            Bill::Transfer,
            Bill::Repayment,
            Bill::Baoxiao,
            Bill::BaoxiaoRecord,
            Bill::Refund,
            search_page_logic::kLoanDebtType};
}

QString MoreFilterPanelLogic::typeTitle(int code) {
    if (code == search_page_logic::kLoanDebtType) return S::of().zhaiwu_loan_debt();
    return Bill::getBillTitle(code);
}

const QList<int>& MoreFilterPanelLogic::imageChips() {
    static const QList<int> chips{-1, 0, 1};
    return chips;
}

const QList<int>& MoreFilterPanelLogic::sourceChips() {
    static const QList<int> chips{-1, 0, 1, 120, 121};
    return chips;
}

bool MoreFilterPanelLogic::showAccountsRow() {
    return AccountManager::instance().isLogin() && UserApiConfigs::isAssetOpen();
}

bool MoreFilterPanelLogic::showTagsRow() { return UserApiConfigs::isTagEnabled(); }

void MoreFilterPanelLogic::setMinText(const QString& text) {
    _minText = text;
    _money.min = more_filter_panel_logic_impl::readBound(text);
}

void MoreFilterPanelLogic::setMaxText(const QString& text) {
    _maxText = text;
    _money.max = more_filter_panel_logic_impl::readBound(text);
}

// Text and bounds must be cleared together, or the panel would write the old text back into its
// fields.
void MoreFilterPanelLogic::clearAmounts() {
    _minText.clear();
    _maxText.clear();
    _money.clear();
}

// Replacing the whole list makes this a single choice: Spend, then Income, leaves only Income. A
// second tap on the same type keeps it selected.
void MoreFilterPanelLogic::tapType(int code) { _types.types = {code}; }

QString MoreFilterPanelLogic::assetsText() const {
    if (!_assets || _assets->assets.isEmpty()) return {};
    if (_assets->assets.size() == 1) return _assets->assets.first() ? _assets->assets.first()->name : QString();
    return ComposedTexts::entryChipWithValue(S::of().asset_title_short(), QString::number(_assets->assets.size()));
}

QList<std::shared_ptr<const Asset>> MoreFilterPanelLogic::chosenAssets() const {
    return _assets ? _assets->assets : QList<std::shared_ptr<const Asset>>{};
}

void MoreFilterPanelLogic::setAssets(const QList<std::shared_ptr<const Asset>>& assets) {
    if (assets.isEmpty()) {
        _assets.reset();
        return;
    }
    // A new filter is filled instead of the old one, so accounts from an earlier pick do not
    // remain.
    AssetsFilter f;
    for (const auto& a : assets)
        f.add(a);
    _assets = f;
}

void MoreFilterPanelLogic::setTags(const QList<Tag>& tags) {
    // Once this has run, the filter exists even for an empty pick, whereas setAssets() removes its
    // filter when nothing is chosen.
    if (!_tags) _tags = TagsFilter();
    _tags->tags.clear();
    _tags->addAll(tags);
}

void MoreFilterPanelLogic::reset() {
    clearAmounts();
    _types = TypesFilter(true);
    _source = SourceFilter();
    _image = ImageFilter();
    _noAsset = false;
    _includeSubCategory = true;
}

search_page_logic::MoreFilterValues MoreFilterPanelLogic::confirm() {
    // Only two set bounds can be inverted: 500 to 100 is dropped, while 100 to 100 stays. A
    // maximum of 0 or -1 skips the check, so 500 with an empty maximum is kept.
    if (_money.min >= 0 && _money.max > 0 && _money.min > _money.max) clearAmounts();
    return {.money = _money,
            .types = _types,
            .source = _source,
            .image = _image,
            .assets = _assets,
            .tags = _tags,
            .noAsset = _noAsset,
            .includeSubCategory = _includeSubCategory};
}
