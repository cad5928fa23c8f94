/*
 * Builds the sheets behind the statistics page: bill lists by category, date, member or account,
 * and the sub-category list of one category. open() hands a bill sheet the page's current filters,
 * and the sheet's loadFromDB turns them into a query. The shared base then rebuilds the title
 * whenever the items change, since count, sort action and subtitle depend on them. The
 * sub-category sheet has its rows from the start and never fetches others. Press handlers hold
 * their sheet through a QPointer, so a press after the sheet is gone does nothing.
 */
#include "ui/statistics/stat_bill_list_sheets.h"

#include "bean/bean_env.h"
#include "bean/filter/book_filters.h"
#include "database/bill_dao.h"
#include "generated/s.h"
#include "logic/doors/stat_doors.h"
#include "ui/icons/icon_set.h"
#include "ui/statistics/bill_stat_provider.h"
#include "ui/statistics/stat_bill_sheets_logic.h"
#include "ui/statistics/stat_list_view.h"
#include "ui/statistics/widget/asset_init_value_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/cupertino_segmented_control_item_widget.h"
#include "ui/widget/divider_line.h"
#include "ui/widget/sliding_segmented_control.h"
#include "utils/currency_helper.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace stat_bill_sheets {

// Kinds 0 and 1 want exactly that bill type; any other kind takes what those two leave. Kind -1
// keeps a bill of type 2 and drops one of type 1.
bool memberKindKeeps(int kind, int billType) {
    if (kind == 0 || kind == 1) return billType == kind;
    return billType != 0 && billType != 1;
}

// A missing currency filter and one with an empty code both come out as nullopt, so the queries
// see a single form of "no currency".
std::optional<QString> currencyOf(const bill_list_filter::Filters& f) {
    return f.currency && !f.currency->currency.isEmpty() ? std::optional<QString>(f.currency->currency) : std::nullopt;
}

bill_list_filter::Filters currentFilters() {
    using namespace stat_providers;
    // Books and members are copied into new filter objects, so the sheet does not share the page's
    // own. Notification is off because filling a copy is not a change of the filter.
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
    // The lambda owns the builder and the prepared settings, as both locals end with this call;
    // each build gets its own copy of the settings.
    AbsBillListByFilterState::open(context, [build = std::move(build), s] { return build(s); });
}

// A sheet takes the focus when it opens, so Escape and Tab work in it at once.
void takeFocus(QWidget* sheet) {
    // A sheet that already has a focus policy keeps it.
    if (sheet->focusPolicy() == Qt::NoFocus) sheet->setFocusPolicy(Qt::StrongFocus);
    // Once it is shown: a hidden widget takes no focus.
    QTimer::singleShot(0, sheet, [sheet] { sheet->setFocus(Qt::PopupFocusReason); });
}

// The glyph is drawn into a pixmap with the hint colour of this moment; a later theme change shows
// only in an icon made anew.
QIcon glyphIcon(const QString& glyph) {
    return QIcon(QPixmap::fromImage(IconSet::render(glyph, metrics::size::icon, AppTheme::current().hintColor, 2)));
}

// Every statistics sheet has a title row, even when the opener gave no title.
AbsBillListByFilterSheet withTitle(AbsBillListByFilterSheet s) {
    if (!s.sheet.title) s.sheet.title = QString();
    return s;
}

} // namespace stat_bill_sheets

using namespace stat_bill_sheets;

// ---- the common title

StatBillListSheet::StatBillListSheet(AbsBillListByFilterSheet s, int countFrom, bool sortable, QWidget* parent)
    : AbsBillListByFilterState(withTitle(s), parent), _countFrom(countFrom), _sortable(sortable),
      _openerTitle(s.sheet.title.value_or(QString())), _openerSub(s.sheet.subTitle) {}

// Counts the items held now, so the text changes as bills load. With a threshold of 6, five bills
// show the plain title and six show the count.
QString StatBillListSheet::shownTitle() const {
    return stat_bill_sheets_logic::countTitle(_openerTitle, int(items().size()), _countFrom);
}

// Both arguments are left aside: refreshTitle works from the opener's texts saved in the
// constructor and from subTitleNow. The host made here stays, and only its content is replaced
// later.
QWidget* StatBillListSheet::buildTitle(const QString&, const std::optional<QString>&) {
    _titleHost = new QWidget;
    _titleHost->setObjectName(QStringLiteral("statSheetTitle"));
    _titleCol = new QVBoxLayout(_titleHost);
    _titleCol->setContentsMargins(0, 0, 0, 0);
    _titleCol->setSpacing(0);
    refreshTitle();
    return _titleHost;
}

// Empties the title column and fills it again: first the row with title, subtitle and actions,
// then whatever the subclass puts below it.
void StatBillListSheet::refreshTitle() {
    // Items can change before buildTitle has made the column; there is nothing to refresh then.
    if (!_titleCol) return;
    // The focused action keeps the focus across the rebuild.
    QWidget* focused = _titleHost->focusWidget();
    const QString focusedName = focused && _titleHost->isAncestorOf(focused) ? focused->accessibleName() : QString();
    while (QLayoutItem* item = _titleCol->takeAt(0)) {
        // Out of the sheet at once; deleted later, as its own press may be running.
        if (QWidget* w = item->widget()) {
            w->hide();
            // Without a parent, the old widget is also out of reach of the findChildren search
            // below, which must see only the new ones.
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt passes ownership of the layout item to the caller; deleting the item does not
        // delete its widget.
        delete item;
    }
    const S& s = S::of();
    QList<ActionItem> actions;
    if (_sortable && stat_bill_sheets_logic::sortOffered(int(items().size()))) {
        QPointer<StatBillListSheet> self(this);
        ActionItem sort;
        // Text and label name the order in use now, not the one a press would bring.
        sort.text = _byAmount ? s.money() : s.time();
        sort.icon = glyphIcon(QStringLiteral("sort"));
        sort.semanticLabel = _byAmount ? s.semantics_sort_by_money() : s.semantics_sort_by_time();
        sort.onPressed = [self] {
            if (self) self->toggleSort();
        };
        QWidget* button = buildListSheetActionButton(sort);
        button->setObjectName(QStringLiteral("statSheetSort"));
        button->setAccessibleName(*sort.semanticLabel);
        // The finished button goes in as a view, so the object name and accessible name set above
        // belong to the widget that is shown.
        actions << ActionItem{.view = button};
    }
    // Asked for on each rebuild, so an action follows the state of its door at that time.
    actions << ownActions();
    _titleCol->addWidget(new SheetTitleWidget({.title = shownTitle(), .subTitle = subTitleNow(), .actions = actions}));
    if (QWidget* below = buildBelowTitle()) _titleCol->addWidget(below);
    if (!focusedName.isEmpty())
        for (QWidget* w : _titleHost->findChildren<QWidget*>())
            if (w->accessibleName() == focusedName && w->focusPolicy() != Qt::NoFocus) {
                w->setFocus();
                break;
            }
}

// Takes ownership of the callback and builds the button beforehand, for the same reason as the
// sort action: its names can then be set here.
std::optional<ActionItem> StatBillListSheet::statisticsAction(std::function<void()> open) {
    if (!open) return std::nullopt;
    ActionItem a;
    a.text = S::of().stat_title();
    a.icon = glyphIcon(QStringLiteral("data_usage"));
    a.onPressed = std::move(open);
    QWidget* button = buildListSheetActionButton(a);
    button->setObjectName(QStringLiteral("statSheetStatistics"));
    button->setAccessibleName(*a.text);
    return ActionItem{.view = button};
}

// Sorts a copy of the items and hands it back as if newly loaded. The call names AbsListSheetState
// on purpose: going through this class's own onGetData would call applyOrder again without end
// while the amount order is on.
void StatBillListSheet::applyOrder() {
    QList<Bill> shown = items();
    if (_byAmount)
        Bill::sortByMoney(shown);
    else
        Bill::sortByTime(shown);
    AbsListSheetState<Bill>::onGetData(shown);
}

void StatBillListSheet::toggleSort() {
    // The flag turns first, because both the sorting and the title read it.
    _byAmount = !_byAmount;
    applyOrder();
    refreshTitle();
}

void StatBillListSheet::onGetData(const std::optional<QList<Bill>>& list) {
    // The base must take the list first, since applyOrder sorts what items() holds. In time order
    // the rows stay as the base received them, and a null list is not sorted at all.
    AbsBillListByFilterState::onGetData(list);
    // A reload keeps the chosen order.
    if (_byAmount && list) applyOrder();
}

// The count in the title, the offer to sort and an account's flows all derive from the items, so
// the whole title is built again.
void StatBillListSheet::onItemsChanged() { refreshTitle(); }

void StatBillListSheet::onStart() {
    AbsBillListByFilterState::onStart();
    takeFocus(this);
}

// ---- category

BillListByCategorySheet::BillListByCategorySheet(AbsBillListByFilterSheet s, std::optional<BookConfig> config,
                                                 Category category, bool includeSub, QWidget* parent)
    : StatBillListSheet(std::move(s), 6, true, parent), _config(std::move(config)), _category(std::move(category)),
      _includeSub(includeSub) {
    setObjectName(QStringLiteral("billListByCategory"));
}

QCoro::Task<std::optional<QList<Bill>>> BillListByCategorySheet::loadFromDB() {
    // The book's config has a say in where the period begins and ends; without one a null pointer
    // is passed.
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(filters().date, _config ? &*_config : nullptr);
    // Missing ids are sent as -1. value() yields 0 for a range end that is not there, where
    // indexing would be invalid.
    co_return BillDao().listByCategory(BeanEnv::loginUserId(), _category.bookId.value_or(-1), _category.id.value_or(-1),
                                       range.value(0), range.value(1), _includeSub,
                                       {.currency = stat_bill_sheets::currencyOf(filters())});
}

QList<ActionItem> BillListByCategorySheet::ownActions() {
    // The door is looked up here to decide on the button and again on the press, as it may have
    // been emptied in between. The category is captured by value, so the handler does not read it
    // from the sheet.
    const auto& door = statDoors().category;
    if (!door) return {};
    QPointer<BillListByCategorySheet> self(this);
    const Category c = _category;
    if (auto a = statisticsAction([self, c] {
            if (self && statDoors().category) statDoors().category(self, c);
        }))
        return {*a};
    return {};
}

// ---- date

BillListByDate::BillListByDate(AbsBillListByFilterSheet s, QWidget* parent)
    : StatBillListSheet(std::move(s), 5, true, parent) {
    setObjectName(QStringLiteral("billListByDate"));
}

QCoro::Task<std::optional<QList<Bill>>> BillListByDate::loadFromDB() { co_return query({}, true); }

// ---- member

BillListByMemberSheet::BillListByMemberSheet(AbsBillListByFilterSheet s, BookMember member, int kind, QWidget* parent)
    : StatBillListSheet(std::move(s), 5, true, parent), _member(std::move(member)), _kind(kind) {
    setObjectName(QStringLiteral("billListByMember"));
}

QCoro::Task<std::optional<QList<Bill>>> BillListByMemberSheet::loadFromDB() {
    const auto& f = filters();
    // Without a book filter there are no books to search, so the result is an empty list rather
    // than null.
    if (!f.books) co_return QList<Bill>();
    const std::optional<BookConfig> config = f.books->getBookConfig();
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(f.date, config ? &*config : nullptr);
    // The query covers all the filter's books at once, while the period comes from the single
    // config above.
    QList<qint64> bookIds;
    for (const Book& b : f.books->books)
        bookIds << b.bookid;
    // The filter callback gets its own copy, so one load judges all its bills by the kind it
    // started with, even if setKind changes the member meanwhile.
    const int kind = _kind;
    co_return BillDao().listByMember(BeanEnv::loginUserId(), _member.id, bookIds, range.value(0), range.value(1),
                                     stat_bill_sheets::currencyOf(f),
                                     [kind](Bill& b) { return stat_bill_sheets::memberKindKeeps(kind, b.type); });
}

void BillListByMemberSheet::setKind(int kind) {
    // Choosing the current segment again neither scrolls nor reloads.
    if (kind == _kind) return;
    _kind = kind;
    // The new kind brings a different list, in which the old scroll position has no meaning.
    if (QAbstractItemView* view = rowsView()) view->scrollToTop();
    reloadFromLocal();
}

QList<ActionItem> BillListByMemberSheet::ownActions() {
    if (!statDoors().member) return {};
    QPointer<BillListByMemberSheet> self(this);
    const BookMember m = _member;
    if (auto a = statisticsAction([self, m] {
            if (self && statDoors().member) statDoors().member(self, m);
        }))
        return {*a};
    return {};
}

// Runs on each title rebuild, so the control is new every time and takes its selected segment from
// _kind.
QWidget* BillListByMemberSheet::buildBelowTitle() {
    const S& s = S::of();
    // Same order as the segments below, because the position is the only link between them:
    // segment 2, the other types, gives kind -1. A position outside the list falls back to 0,
    // expense.
    const QList<int> kinds{0, 1, -1};
    QList<CupertinoSegItem*> segs{new CupertinoSegItem({.text = s.spend(), .small = true}),
                                  new CupertinoSegItem({.text = s.income(), .small = true}),
                                  new CupertinoSegItem({.text = s.bill_type_other(), .small = true})};
    QPointer<BillListByMemberSheet> self(this);
    auto* control = new SlidingSegmentedControl(segs, int(kinds.indexOf(_kind)), [self, kinds](int i) {
        if (self) self->setKind(kinds.value(i, 0));
    });
    control->setObjectName(QStringLiteral("memberKindSegments"));
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::l, metrics::space::s);
    // Equal stretches on both sides keep the control centred.
    row->addStretch(1);
    row->addWidget(control);
    row->addStretch(1);
    return box;
}

// ---- account

BillListByAsset::BillListByAsset(AbsBillListByFilterSheet s, std::shared_ptr<const Asset> asset, bool showInitialAmount,
                                 QWidget* parent)
    : StatBillListSheet(std::move(s), 5, false, parent), _asset(std::move(asset)), _showInitial(showInitialAmount) {
    setObjectName(QStringLiteral("billListByAsset"));
}

QCoro::Task<std::optional<QList<Bill>>> BillListByAsset::loadFromDB() {
    // With no account, or one with a negative id, the sheet is empty and the database is not
    // asked.
    if (!_asset || _asset->id < 0) co_return QList<Bill>();
    const DateFilter& d = filters().date;
    // The query leaves its start second out: ask from one second before the period.
    co_return BillDao().listByAsset(BeanEnv::loginUserId(), _asset->id,
                                    {.startTimeInSec = stat_bill_sheets_logic::assetStartSecond(d.getStartDayInSec()),
                                     .endTimeInSec = d.getEndDayInSec()});
}

// Replaces the opener's subtitle. It is computed from the items at each title rebuild, so the
// flows follow the bills as they load.
std::optional<QString> BillListByAsset::subTitleNow() const {
    // The opening amount counts only when it is also shown below the title, so that the figures on
    // the sheet agree.
    const auto flows = stat_bill_sheets_logic::assetFlows(items(), _asset, _showInitial);
    const QString sign = CurrencyHelper::getAssetSign(_asset != nullptr, _asset ? _asset->currency : std::nullopt);
    const S& s = S::of();
    return s.inflow() + QLatin1Char(':') + date_utils::formatMoney(flows.inflow, {.currencySign = sign}) +
           QStringLiteral(", ") + s.outflow() + QLatin1Char(':') +
           date_utils::formatMoney(flows.outflow, {.currencySign = sign});
}

QWidget* BillListByAsset::buildBelowTitle() {
    // A null here means no widget, and refreshTitle then adds nothing under the title row.
    if (!_showInitial) return nullptr;
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new DividerLine(QStringLiteral("assetInitDivider")));
    col->addWidget(new AssetInitValueWidget(_asset));
    return box;
}

// ---- sub-categories

CategoryStatWidget::CategoryStatWidget(Options o, QWidget* parent) : PressableWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("categoryStatRow"));
    // The width may grow with the sheet, while the fixed vertical policy holds the row to the
    // height from sizeHint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setRing({.radius = metrics::radius::m, .inset = QMarginsF(rowpaint::kCardInset, 0, rowpaint::kCardInset, 0)});
    // The row is painted as a whole and has no child labels, so title and amount are given to
    // screen readers through the name.
    setAccessibleName(_o.stat.title() + QLatin1Char(' ') +
                      date_utils::formatMoney(_o.value, {.currencySign = _o.sign}));
    AppTheme::watch(this, [this] { update(); });
}

QSize CategoryStatWidget::sizeHint() const { return {320, stat_row_paint::kCategoryHeight}; }

void CategoryStatWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Focus is read at paint time, unlike the rest, which was fixed when the row was made.
    stat_row_paint::paintCategory(p, rect(),
                                  {.stat = _o.stat,
                                   .side = _o.side,
                                   .colorIndex = _o.colorIndex,
                                   .value = _o.value,
                                   .total = _o.total,
                                   .sign = _o.sign,
                                   .first = _o.first,
                                   .last = _o.last,
                                   .focused = hasFocus()},
                                  this);
}

namespace stat_bill_sheets {

// The rows are known when the sheet opens, so it is sized to them at once.
AbsListSheetWidget<CategoryStat> subSheetWidget(const CategoryStat& parent) {
    AbsListSheetWidget<CategoryStat> w;
    // A parent without a category or name leaves only the suffix; one named "Food" gives
    // "Food-子类统计".
    w.title = (parent.category ? parent.category->name.value_or(QString()) : QString()) + QStringLiteral("-子类统计");
    w.shrinkWrap = true;
    QList<CategoryStat> rows;
    for (const auto& r : stat_bill_sheets_logic::subCategoryRows(parent))
        rows << r.stat;
    w.data = rows;
    return w;
}

} // namespace stat_bill_sheets

SubCateStatListSheet::SubCateStatListSheet(CategoryStat parentStat, int colorOffset, RowAction action,
                                           std::optional<QString> currency, QWidget* parent)
    : AbsListSheetState<CategoryStat>(subSheetWidget(parentStat), parent), _parent(std::move(parentStat)),
      _colorOffset(colorOffset), _action(std::move(action)), _currency(std::move(currency)) {
    setObjectName(QStringLiteral("subCateStatList"));
    // Same function and same input as for the sheet's data, so _amounts[i] belongs to row i. The
    // amounts are kept apart because the parent's own row shows its selfValue, which the
    // CategoryStat alone does not tell from its total.
    for (const auto& r : stat_bill_sheets_logic::subCategoryRows(_parent))
        _amounts << r.amount;
}

// Returns the rows set at construction; with needRefresh false and loadFromAPI empty, the list
// stays as it was opened.
QCoro::Task<std::optional<QList<CategoryStat>>> SubCateStatListSheet::loadFromDB() { co_return widget().data; }

QCoro::Task<bool> SubCateStatListSheet::needRefresh(std::optional<QList<CategoryStat>>) { co_return false; }

QCoro::Task<std::optional<QList<CategoryStat>>> SubCateStatListSheet::loadFromAPI() { co_return std::nullopt; }

// The index ties a row to its amount, colour and rounded ends, so the items must stay in the order
// given at construction.
QWidget* SubCateStatListSheet::buildItem(const CategoryStat& item, int index) {
    // A missing category counts as type 0, and below every type but 1 is painted as side 0.
    const int side = _parent.category ? _parent.category->type : 0;
    auto* w = new CategoryStatWidget({.stat = item,
                                      .side = side == 1 ? 1 : 0,
                                      .colorIndex = index + _colorOffset,
                                      .value = _amounts.value(index),
                                      .total = _parent.getValue(),
                                      .sign = CurrencyHelper::getCurrencySign(_currency),
                                      .first = index == 0,
                                      .last = index == items().size() - 1});
    QPointer<SubCateStatListSheet> self(this);
    // The same number the row is painted with, passed on to the action: with an offset of 3, the
    // second row has index 1 and colour 4.
    const int color = index + _colorOffset;
    connect(w, &QAbstractButton::clicked, this, [self, item, color] {
        if (self && self->_action) self->_action(item, color);
    });
    return w;
}

QList<ActionItem> SubCateStatListSheet::buildActions() {
    // The category is checked before it is dereferenced for the copy below.
    if (!statDoors().category || !_parent.category) return {};
    QPointer<SubCateStatListSheet> self(this);
    const Category c = *_parent.category;
    ActionItem a;
    a.text = S::of().stat_title();
    a.icon = glyphIcon(QStringLiteral("data_usage"));
    a.onPressed = [self, c] {
        if (self && statDoors().category) statDoors().category(self, c);
    };
    return {a};
}

void SubCateStatListSheet::onStart() {
    AbsListSheetState<CategoryStat>::onStart();
    takeFocus(this);
}
