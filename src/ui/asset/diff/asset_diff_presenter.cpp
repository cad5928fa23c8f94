#include "ui/asset/diff/asset_diff_presenter.h"

#include "core/account_manager.h"
#include "core/api_configs.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "generated/s.h"
#include "ui/parts/billflag/bill_flag_logic.h"
#include "utils/kv.h"
#include "utils/log_categories.h"
#include "utils/zv_money_formatter.h"

QString AssetDiffPresenter::lastCategoryKey(int billType) {
    return QStringLiteral("asset_diff_last_cate_") + QString::number(billType);
}

AssetDiffPresenter::AssetDiffPresenter(double oldMoney, double newMoney)
    : _old(oldMoney), _new(newMoney), _diff(Money::of(newMoney) - Money::of(oldMoney)),
      _flagsOffered(UserApiConfigs::isBillFlagOpen()),
      _guide(KV::getUserBool(QString::fromLatin1(kGuideKey), {.def = true})),
      _flags(int(KV::getUserInt(QString::fromLatin1(kFlagKey), {.def = 0}).value_or(0))),
      _book(Book::newDefaultBook()) {
    // An income is never left out of the budgets.
    if (billType() == 1 && (_flags & BillFlagLogic::kNotBudget)) _flags = 0;
}

int AssetDiffPresenter::billType() const { return _diff > Money() ? 1 : 0; }

QString AssetDiffPresenter::defaultRemark() const {
    return S::of().asset_money_diff_short() + QStringLiteral("(") + date_utils::formatMoney(_old) +
           QStringLiteral(" ~ ") + date_utils::formatMoney(_new) + QStringLiteral(")");
}

QString AssetDiffPresenter::flagText() const {
    const S& s = S::of();
    const bool notCount = _flags & BillFlagLogic::kNotCount;
    const bool notBudget = _flags & BillFlagLogic::kNotBudget;
    if (notCount && notBudget) return s.bill_flag_both();
    if (notCount) return s.bill_flag_not_count_short();
    if (notBudget) return s.bill_flag_not_budget_short();
    return {};
}

void AssetDiffPresenter::loadInitData() {
    const QString uid = AccountManager::instance().getLoginUserId();
    const int type = billType();
    try {
        const qint64 id = KV::getUserInt(lastCategoryKey(type), {.def = -1}).value_or(-1);
        std::optional<Category> c;
        if (id > 0) c = CategoryDao().findById(id);
        if (c) {
            // A category of a book the user no longer has is dropped.
            const std::optional<Book> b = BookDao().findByUserAndId(c->bookId, uid);
            if (b)
                _book = *b;
            else
                c.reset();
        }
        if (!c) c = CategoryDao().findDefaultCategory(uid, _book.bookid, type);
        _category = c;
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "last category not read:" << e.what();
    }
}

void AssetDiffPresenter::setCategory(const Category& c, const std::optional<Book>& book) {
    _category = c;
    if (book) _book = *book;
}

void AssetDiffPresenter::setFlags(bool on, int flags) {
    _flagsOffered = on;
    _flags = on ? flags : 0;
}

void AssetDiffPresenter::closeGuide() {
    _guide = false;
    KV::saveUserBool(QString::fromLatin1(kGuideKey), false);
}

AssetDiffParams AssetDiffPresenter::generate(const QString& remark) {
    AssetDiffParams p;
    p.cateId = _category && _category->id ? *_category->id : -1;
    p.billFlag = _flags;
    p.remark = remark.trimmed();
    if (_category && _category->id) KV::saveUserInt(lastCategoryKey(billType()), *_category->id);
    KV::saveUserInt(QString::fromLatin1(kFlagKey), _flags);
    return p;
}
