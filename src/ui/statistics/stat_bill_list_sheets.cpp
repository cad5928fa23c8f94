#include "ui/statistics/stat_bill_list_sheets.h"

#include "bean/bean_env.h"
#include "bean/filter/book_filters.h"
#include "database/bill_dao.h"
#include "ui/statistics/bill_stat_provider.h"

#include <QtCore/QTimer>
#include <qcoro/qcorotask.h>

namespace stat_bill_sheets {

bool memberKindKeeps(int kind, int billType) {
    if (kind == 0 || kind == 1) return billType == kind;
    return billType != 0 && billType != 1;
}

std::optional<QString> currencyOf(const bill_list_filter::Filters& f) {
    return f.currency && !f.currency->currency.isEmpty() ? std::optional<QString>(f.currency->currency) : std::nullopt;
}

bill_list_filter::Filters currentFilters() {
    using namespace stat_providers;
    auto books = std::make_shared<BookFilter>();
    books->copy(*statBookFilterProvider().get(), {.notify = false});
    auto members = std::make_shared<BookMemberFilter>();
    members->copy(statMemberFilterProvider().get().get(), {.notify = false});
    return {.date = statDateFilterProvider().get()->value(),
            .books = books,
            .members = members,
            .currency = statCurrencyFilterProvider().get()->value()};
}

void open(const QWidget* context, std::function<QWidget*(AbsBillListByFilterSheet)> build, const QString& title) {
    AbsBillListByFilterSheet s{.filters = currentFilters()};
    s.sheet.title = title;
    AbsBillListByFilterState::open(context, [build = std::move(build), s] { return build(s); });
}

// A sheet takes the focus when it opens, so Escape and Tab work in it at once.
void takeFocus(QWidget* sheet) {
    if (sheet->focusPolicy() == Qt::NoFocus) sheet->setFocusPolicy(Qt::StrongFocus);
    // Once it is shown: a hidden widget takes no focus.
    QTimer::singleShot(0, sheet, [sheet] { sheet->setFocus(Qt::PopupFocusReason); });
}

} // namespace stat_bill_sheets

BillListByCategorySheet::BillListByCategorySheet(AbsBillListByFilterSheet s, std::optional<BookConfig> config,
                                                 Category category, bool includeSub, QWidget* parent)
    : AbsBillListByFilterState(std::move(s), parent), _config(std::move(config)), _category(std::move(category)),
      _includeSub(includeSub) {
    setObjectName(QStringLiteral("billListByCategory"));
}

QCoro::Task<std::optional<QList<Bill>>> BillListByCategorySheet::loadFromDB() {
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(filters().date, _config ? &*_config : nullptr);
    co_return BillDao().listByCategory(BeanEnv::loginUserId(), _category.bookId.value_or(-1), _category.id.value_or(-1),
                                       range.value(0), range.value(1), _includeSub,
                                       {.currency = stat_bill_sheets::currencyOf(filters())});
}

BillListByDate::BillListByDate(AbsBillListByFilterSheet s, QWidget* parent)
    : AbsBillListByFilterState(std::move(s), parent) {
    setObjectName(QStringLiteral("billListByDate"));
}

QCoro::Task<std::optional<QList<Bill>>> BillListByDate::loadFromDB() { co_return query({}, true); }

BillListByMemberSheet::BillListByMemberSheet(AbsBillListByFilterSheet s, BookMember member, int kind, QWidget* parent)
    : AbsBillListByFilterState(std::move(s), parent), _member(std::move(member)), _kind(kind) {
    setObjectName(QStringLiteral("billListByMember"));
}

QCoro::Task<std::optional<QList<Bill>>> BillListByMemberSheet::loadFromDB() {
    const auto& f = filters();
    if (!f.books) co_return QList<Bill>();
    const std::optional<BookConfig> config = f.books->getBookConfig();
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(f.date, config ? &*config : nullptr);
    QList<qint64> bookIds;
    for (const Book& b : f.books->books)
        bookIds << b.bookid;
    const int kind = _kind;
    co_return BillDao().listByMember(BeanEnv::loginUserId(), _member.id, bookIds, range.value(0), range.value(1),
                                     stat_bill_sheets::currencyOf(f),
                                     [kind](Bill& b) { return stat_bill_sheets::memberKindKeeps(kind, b.type); });
}

void BillListByCategorySheet::onStart() {
    AbsBillListByFilterState::onStart();
    stat_bill_sheets::takeFocus(this);
}

void BillListByDate::onStart() {
    AbsBillListByFilterState::onStart();
    stat_bill_sheets::takeFocus(this);
}

void BillListByMemberSheet::onStart() {
    AbsBillListByFilterState::onStart();
    stat_bill_sheets::takeFocus(this);
}
