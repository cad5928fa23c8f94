/*
 * Shows the statistics page of one item and keeps it in step with the shared period and with bill
 * changes. The first start, a new period, a bill event and a retry lead to refreshData, which
 * loads the bills, fills a fresh model, works out the header cells and swaps the model into the
 * list. The list then calls buildHeader, which builds the card from _cells, _shown and _model. The
 * date panel and the dim layer follow _panelOpen through animatePanel, and placeBody positions
 * what lies under the app bar. install connects the program's doors to the start functions.
 */
#include "ui/statistics/category/single_stat_page.h"

#include "bean/bean_env.h"
#include "bean/billlist/abs_range_bill_list.h"
#include "bean/billlist/bill_list_model.h"
#include "bean/filter/book_filters.h"
#include "bean/filter/record_filters.h"
#include "bean/tag.h"
#include "core/global/root_hooks.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "generated/s.h"
#include "logic/doors/bill_doors.h"
#include "logic/doors/bill_entry_parts.h"
#include "logic/doors/stat_doors.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/decorations.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/parts/bill/bill_list_by_filter_sheet.h"
#include "ui/parts/date/month_slider.h"
#include "ui/statistics/category/category_date_filter_panel.h"
#include "ui/statistics/category/single_stat_charts.h"
#include "ui/theme/animation_switch.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/animation_utils.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/stat/stat_top_items_cell_widget.h"
#include "ui/widget/state/async_view.h"
#include "ui/widget/text/themed_label.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"
#include "utils/events.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace single_stat {

AutoDisposeProvider<StateProvider<DateFilter>>& categoryDateProvider() {
    static AutoDisposeProvider<StateProvider<DateFilter>> p([] {
        // The year is read from the clock when this lambda runs, not when the program starts.
        return std::make_shared<StateProvider<DateFilter>>(DateFilter::newYearFilter(Clock::now().date().year()));
    });
    return p;
}

} // namespace single_stat

namespace single_stat_page_impl {

// Opacity of the fully shown layer; the fade scales it down from here.
constexpr double kDimAlpha = 0.2;

// The statistics card: the figures, the charts and the tag note.
class StatCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Only the painted card is inset by m at the left and right, the widget itself keeps the
        // full width. That is why buildHeader uses side margins of m + s: the content then sits s
        // inside the card's edge.
        buildCardBg(this, {.bgColor = AppTheme::current().cardColor})
            .paint(p, QRectF(rect()).adjusted(metrics::space::m, 0, -metrics::space::m, 0));
    }
};

// The black layer over the page while the date panel is open; a tap on it closes the panel.
class SingleStatDimLayer : public QWidget {
public:
    // Starts hidden and is driven by setShown alone. The fade does not change the widget's
    // opacity; each step asks for a repaint, and paintEvent turns the current value into an alpha.
    explicit SingleStatDimLayer(std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), _onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("singleStatDimLayer"));
        _fade = makeAnimationController(SingleStatPage::kPanelMs, this);
        connect(_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
        connect(_fade, &QAbstractAnimation::finished, this, [this] {
            // finished comes at the end of both directions, so _shown tells them apart. Hiding
            // waits for this moment because an earlier hide would cut off the fade-out.
            if (!_shown) hide();
        });
        hide();
    }
    void setShown(bool shown) {
        if (shown == _shown) return;
        _shown = shown;
        // Set at once, not at the end of the fade: while the layer is still fading out, clicks
        // already reach the widgets under it.
        setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
        if (shown) {
            show();
            raise();
        }
        _fade->setDirection(shown ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
        // A running fade is only turned round, so it goes back from the opacity it has reached
        // instead of jumping to an end.
        if (_fade->state() != QAbstractAnimation::Running) kit::startAnimation(_fade);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QVariant v = _fade->currentValue();
        QColor c(Qt::black);
        // A fade value of 0.5 gives an alpha of 0.1. Before the animation has a value, the layer
        // is painted in its target state.
        c.setAlphaF(kDimAlpha * (v.isValid() ? v.toDouble() : (_shown ? 1.0 : 0.0)));
        p.fillRect(rect(), c);
    }
    // Accepting the press keeps it from passing on to the parent widget and makes the matching
    // release arrive here.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent*) override {
        // A release that arrives after closing has begun does nothing.
        if (_shown && _onTap) _onTap();
    }

private:
    std::function<void()> _onTap;
    QVariantAnimation* _fade = nullptr;
    bool _shown = false;
};

} // namespace single_stat_page_impl

using namespace single_stat_page_impl;

// The page begins with an empty model, so the list has something valid to point at before the
// first load. No bills are read here; that waits for onStart.
SingleStatPage::SingleStatPage(single_stat::Item item, QWidget* parent)
    : BasePage(parent), _item(std::move(item)), _model(std::make_unique<BillListModel>()) {
    setObjectName(QStringLiteral("singleStatPage"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    // The callbacks below are stored in other objects and may run when the page is gone. The
    // guarded pointer is null by then, and each callback tests it first.
    QPointer<SingleStatPage> self(this);
    // The period is shared, so a change made from another page also reloads this one.
    _period = single_stat::categoryDateProvider().watch(this, [self] {
        if (self) self->refreshData();
    });
    // The period of the bills on screen. It can differ from _period's value, since it moves on
    // only when a load succeeds.
    _shown = _period->value();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* titles = new QWidget;
    auto* titleCol = new QVBoxLayout(titles);
    titleCol->setContentsMargins(0, 0, 0, 0);
    titleCol->setSpacing(0);
    _title = themedLabel(single_stat::title(_item), textformat::barTitle, false);
    _title->setObjectName(QStringLiteral("singleStatTitle"));
    _second = themedLabel(QString(), textformat::bodySmall, false);
    _second->setObjectName(QStringLiteral("singleStatSecondLine"));
    // Stays hidden until refreshData knows whether the period has a second line.
    _second->hide();
    titleCol->addWidget(_title);
    titleCol->addWidget(_second);
    // The filter action is tinted while the period has no year (a range or all time).
    std::weak_ptr<StateProvider<DateFilter>> period = _period;
    _filterAction = new ZVBarIconButton({.asset = QStringLiteral("ic_appbar_filter.png"),
                                         .color =
                                             [period](const ThemeData& t) {
                                                 // The button holds the period weakly and so does not
                                                 // lengthen its life. Once the period is gone, the
                                                 // normal foreground colour is used.
                                                 const auto p = period.lock();
                                                 return p && single_stat::isCustomFilter(p->value())
                                                            ? t.scheme.secondary
                                                            : t.appBarForeground;
                                             },
                                         .tooltip = S::of().bill_time(),
                                         .onTap =
                                             [self] {
                                                 if (self) self->togglePanel();
                                             }});
    _filterAction->setObjectName(QStringLiteral("singleStatFilterAction"));
    col->addWidget(new ZVAppBar(
        {.titleWidget = titles, .actions = {_filterAction}, .withDivider = false, .tapScrollToTop = true}));

    _body = new QWidget;
    _body->setObjectName(QStringLiteral("singleStatBody"));
    // The body has no layout. Its children overlap, so placeBody sets their geometry each time the
    // filter sees a resize.
    _body->installEventFilter(this);
    col->addWidget(_body, 1);

    _delegate = new BillItemDelegate(this);
    RefreshListView::Options o;
    // A borrowed pointer: the page owns the model and must give the list a new pointer before it
    // deletes the old one.
    o.model = _model.get();
    o.delegate = _delegate;
    o.headerCount = 1;
    o.headerBuilder = [self](const QWidget*, int) -> QWidget* { return self ? self->buildHeader() : nullptr; };
    o.padding = QMargins(0, metrics::space::m, 0, metrics::space::xxl + metrics::space::l);
    o.onItemClick = [self](int row) {
        // The model is looked up at the time of the click, so the row is matched with the latest
        // load and not with the model of the constructor.
        if (self) self->_delegate->onItemClick(self, *self->_model, row);
    };
    _list = new RefreshListView(std::move(o));
    _list->listView()->setObjectName(ZVAppBar::kPrimaryScrollName);
    _load = new AsyncView(_list,
                          {.onRetry =
                               [self] {
                                   if (self) self->refreshData();
                               }},
                          _body);
    _load->setObjectName(QStringLiteral("singleStatLoad"));
    _load->showContent();

    auto* strip = new QWidget(_body);
    strip->setObjectName(QStringLiteral("singleStatSliderStrip"));
    auto* stripCol = new QVBoxLayout(strip);
    stripCol->setContentsMargins(0, 0, 0, 0);
    _slider = new MonthSlider(_period, {.initialYear = _shown.year, .initialMonth = _shown.month});
    stripCol->addWidget(_slider);

    // Created after the strip and the list, so it lies above both as their younger sibling.
    _dim = new SingleStatDimLayer(
        [self] {
            if (!self) return;
            // Focus moves to the page before the panel closes. animatePanel then finds no focus
            // inside the panel and does not hand it to the filter button.
            self->setFocus();
            self->closePanel();
        },
        _body);
    _dim->setProperty("layoutCheckOverlay", true);
    _panelCtr = makeAnimationController(kPanelMs, this);
    _panel = new CategoryDateFilterPanel(
        _period,
        [self] {
            if (self) self->closePanel();
        },
        AnimationUtils::buildDropDownPanelAnim(_panelCtr));
    // The host, not the panel, is the child of the body, so placing and raising go through the
    // host, in the body's coordinates.
    _panel->host()->setParent(_body);
    _panel->host()->hide();
    _panel->host()->setProperty("layoutCheckOverlay", true);

    AppTheme::watch(this, [this] {
        QPalette pal = palette();
        // autoFillBackground paints with the Window colour, so the palette has to follow the
        // theme.
        pal.setColor(QPalette::Window, AppTheme::current().canvasColor);
        setPalette(pal);
    });
}

SingleStatPage::SingleStatPage(const TagsFilter& filter, QWidget* parent)
    : SingleStatPage(single_stat::ofTag(filter.tags.value(0)), parent) {}

SingleStatPage::SingleStatPage(const TagGroupFilter& filter, QWidget* parent)
    : SingleStatPage(single_stat::ofTagGroup(filter.group ? *filter.group : TagGroup()), parent) {}

// Defined here because the header only declares BillListModel, and deleting it through the
// unique_ptr needs the full type.
SingleStatPage::~SingleStatPage() = default;

void SingleStatPage::start(const QWidget* context, const Category& category) {
    gotoPage(context, new SingleStatPage(single_stat::ofCategory(category)));
}

void SingleStatPage::startBookMember(const QWidget* context, const BookMember& member) {
    gotoPage(context, new SingleStatPage(single_stat::ofMember(member)));
}

void SingleStatPage::startAsset(const QWidget* context, const Asset& asset) {
    gotoPage(context, new SingleStatPage(single_stat::ofAsset(asset)));
}

void SingleStatPage::startTag(const QWidget* context, const Tag& tag) {
    gotoPage(context, new SingleStatPage(TagsFilter::newSingle(tag)));
}

void SingleStatPage::startTagGroup(const QWidget* context, const TagGroup& group) {
    // The filter gets its own copy of the group, so the caller's object need not outlive this
    // call.
    gotoPage(context, new SingleStatPage(TagGroupFilter(std::make_shared<const TagGroup>(group))));
}

// Each door is a plain assignment that replaces what was there before. This must run before a door
// is used to reach the page.
void SingleStatPage::install() {
    statDoors().category = [](const QWidget* context, const Category& c) { start(context, c); };
    statDoors().member = [](const QWidget* context, const BookMember& m) { startBookMember(context, m); };
    billDoors().tagStat = [](const QWidget* context, const Tag& t) { startTag(context, t); };
    statDoors().tag = [](const QWidget* context, const Tag& t) { startTag(context, t); };
    statDoors().tagGroup = [](const QWidget* context, const TagGroup& g) { startTagGroup(context, g); };
    BillEntryParts::instance().categoryStats = [](QWidget* context, const Category& c) { start(context, c); };
    // The category manager: the category read again by its id.
    RootHooks::setOpenCategoryStat([](QObject* context, qint64, qint64 cateId, int) {
        const QWidget* w = linkContext(context);
        if (!w) return;
        // An id with no stored category opens nothing, just like a context without a widget.
        if (const std::optional<Category> c = CategoryDao().findById(cateId)) start(w, *c);
    });
    // From a bill: its category (read again when the bill carries only the id) and its member.
    billDoors().categoryStat = [](const QWidget* context, const Bill& bill) {
        // The category object on the bill wins over a database read. With neither an object nor a
        // match for the id, no page opens.
        std::optional<Category> c;
        if (bill.category) c = *bill.category;
        if (!c && bill.cateid) c = CategoryDao().findById(*bill.cateid);
        if (c) start(context, *c);
    };
    billDoors().memberStat = [](const QWidget* context, const Bill& bill) {
        // Built from the bill's own fields as a fallback, so the page also opens for a user who is
        // not among the book's members. A member of the book with the same id replaces it.
        BookMember member(bill.bookId, bill.userName(), bill.userid);
        for (const BookMember& m : BookMemberDao().listByBook(bill.bookId))
            if (m.id == bill.userid) member = m;
        startBookMember(context, member);
    };
}

// The payloads are ignored: whichever bill an event is about, and even if it lies outside the item
// or period, the whole load runs again.
std::optional<BaseState::Handlers> SingleStatPage::initEventBus() {
    QPointer<SingleStatPage> self(this);
    const auto reload = [self] {
        if (self) self->refreshData();
    };
    return Handlers()
        .on(events::billOnSyncSuccess, [reload](const QList<int>&) { reload(); })
        .on(events::billAdd, [reload](const Bill&) { reload(); })
        .on(events::billEdit, [reload](const std::optional<Bill>&) { reload(); })
        .on(events::billDelete, [reload](const std::optional<Bill>&) { reload(); });
}

void SingleStatPage::onStart() {
    refreshData();
    setFocus();
}

bool SingleStatPage::eventFilter(QObject* watched, QEvent* e) {
    if (watched == _body && e->type() == QEvent::Resize) placeBody();
    // The event is passed on after placing, so the body still handles its own resize.
    return BasePage::eventFilter(watched, e);
}

// The strip takes its preferred height at the top and the list gets the rest: in a body 800 high
// with a strip of 48, the list starts at 48 and is 752 high. The max keeps that height from going
// negative in a very low body. The dim layer covers the strip too, and the panel drops from the
// top edge, cut to the body's height if it wants more.
void SingleStatPage::placeBody() {
    const QRect r = _body->rect();
    QWidget* strip = _slider->parentWidget();
    const int sh = strip->sizeHint().height();
    strip->setGeometry(0, 0, r.width(), sh);
    _load->setGeometry(0, sh, r.width(), std::max(0, r.height() - sh));
    _dim->setGeometry(r);
    const int want = _panel->hasHeightForWidth() ? _panel->heightForWidth(r.width()) : _panel->sizeHint().height();
    _panel->host()->setGeometry(0, 0, r.width(), std::min(r.height(), want));
}

QString SingleStatPage::titleText() const { return _title->text(); }
// isHidden reports only an explicit hide, so the text is also right while the page itself is not
// on screen.
QString SingleStatPage::secondLineText() const { return _second->isHidden() ? QString() : _second->text(); }

// Finds the label by the object name that buildHeader gives it.
bool SingleStatPage::emptyShown() const { return findChild<QWidget*>(QStringLiteral("singleStatEmpty")) != nullptr; }

// Reads the bills and builds the new model before it touches anything on screen. When the load
// fails, _shown, _cells and _model therefore keep describing the previous result. The counter goes
// up for failed loads as well.
void SingleStatPage::refreshData() {
    // Loads are numbered: a load finished after a newer one began is dropped.
    const int run = ++_loads;
    const DateFilter period = _period->value();
    QList<Bill> bills;
    try {
        bills = single_stat::loadBills(BeanEnv::loginUserId(), _item, period);
    } catch (const std::exception& e) {
        _load->showError(QString::fromUtf8(e.what()));
        return;
    }
    // Loading runs synchronously, so the numbers differ only if another refresh began inside
    // loadBills, for example run 3 while _loads is already 4.
    if (run != _loads) return;
    _shown = period;
    // The grouping follows the period: by day for a month, else by month.
    auto model = std::make_unique<BillListModel>(single_stat::groupedList(period, _item));
    model->refresh(bills);
    const StatSet& set = model->list().statSet;
    // Needs the totals that refresh has just worked out, so it cannot move above that call. The
    // bill count covers the whole load, while the other two counts come from the statistic set.
    _cells = single_stat::headerCells(
        _item, set, {.bills = int(bills.size()), .expenses = set.spendCount, .incomes = set.incomeCount}, period);
    const std::optional<QString> second = single_stat::secondLine(period);
    _second->setText(second.value_or(QString()));
    _second->setVisible(second.has_value());
    // The repaint lets the button ask for its colour again, as the tint depends on the period.
    _filterAction->update();
    // The header is rebuilt from the new list; the old model lives until the view lets go of it.
    std::unique_ptr<BillListModel> old = std::move(_model);
    _model = std::move(model);
    // The options are copied from the list, so the header builder, delegate, padding and click
    // handler carry over and only the model changes. _shown, _cells and _model must all be new
    // before setOptions, because buildHeader reads them.
    RefreshListView::Options o = _list->options();
    o.model = _model.get();
    _list->setOptions(std::move(o));
    old.reset();
    // Also brings the list back after an earlier failed load.
    _load->showContent();
}

// Builds a new card on each call. The part pointers are cleared first, so the accessors return
// null for parts this build leaves out and never refer to an earlier card.
QWidget* SingleStatPage::buildHeader() {
    auto* card = new StatCard;
    card->setObjectName(QStringLiteral("singleStatCard"));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(metrics::space::m + metrics::space::s, metrics::space::m,
                            metrics::space::m + metrics::space::s, metrics::space::m);
    col->setSpacing(0);
    _grid = nullptr;
    _timeChart = nullptr;
    _pieChart = nullptr;
    _tagNote = nullptr;
    const AbsRangeBillList& list = _model->list();
    // Without rows the card holds only the hint: no figures, no charts and no tag note.
    if (_model->rowCount() == 0) {
        auto* empty = themedLabel(S::of().no_bill_data(), textformat::body.in(TextColor::Hint));
        empty->setObjectName(QStringLiteral("singleStatEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(metrics::size::row * 3);
        col->addWidget(empty);
        return card;
    }
    _grid = new StatTopItemsGrid;
    _grid->setObjectName(QStringLiteral("singleStatGrid"));
    QList<QWidget*> widgets;
    QPointer<SingleStatPage> self(this);
    for (int i = 0; i < _cells.size(); ++i) {
        const single_stat::Cell& cell = _cells[i];
        // Stays empty for a cell with neither an explanation nor a flag sheet, so the cell gets no
        // action.
        std::function<void()> onTap;
        if (!cell.tips.isEmpty() || cell.flagSegment >= 0)
            onTap = [self, i] {
                if (self) self->openCell(i);
            };
        auto* w = new StatTopItemsCellWidget(cell.title, cell.value, onTap);
        w->setAccessibleName(cell.title + QLatin1Char(' ') + cell.value);
        widgets << w;
    }
    _grid->setCells(widgets);
    const bool desktop = Responsive::isDesktop(this);
    const auto [columns, ratio] = ResponsiveExt::getGridItemColumnAndRatio(this);
    _grid->setColumns(columns, ratio);
    col->addWidget(_grid);
    col->addSpacing(metrics::space::xxl);

    // Uses _shown rather than the shared period, so the chart always matches the bills in the
    // list.
    _timeChart = new SingleStatTimeBarChart(_item, _shown, list);
    if (SingleStatCategoryPieChart::shown(list)) _pieChart = new SingleStatCategoryPieChart(_item, list, desktop);
    if (desktop) {
        auto* row = new QHBoxLayout;
        // Equal stretch gives the two charts the same share of the width; without a pie chart the
        // bar chart has the row to itself.
        row->setSpacing(metrics::space::m);
        row->addWidget(_timeChart, 1, Qt::AlignTop);
        if (_pieChart) row->addWidget(_pieChart, 1, Qt::AlignTop);
        col->addLayout(row);
    } else {
        col->addWidget(_timeChart);
        if (_pieChart) {
            col->addSpacing(metrics::space::m);
            col->addWidget(_pieChart);
        }
    }
    // One type with tag figures is enough for the note. groupedList asks for these figures only
    // for a tag group.
    bool tags = false;
    for (const auto& perType : list.tagStats)
        if (!perType.isEmpty()) tags = true;
    if (tags) {
        auto* note = themedLabel(QStringLiteral("Tags Stat"), textformat::bodySmall, false);
        note->setObjectName(QStringLiteral("singleStatTagNote"));
        _tagNote = note;
        col->addSpacing(metrics::space::m);
        col->addWidget(note);
    }
    return card;
}

// An explanation comes first, then a flag sheet; a cell with neither does nothing. An index
// outside the current cells is ignored.
void SingleStatPage::openCell(int index) {
    if (index < 0 || index >= _cells.size()) return;
    // A copy, so the values stay valid if a reload replaces _cells.
    const single_stat::Cell cell = _cells[index];
    const S& s = S::of();
    if (!cell.tips.isEmpty()) {
        // The dialog's task is not waited for, and the method returns while it is open.
        detach(platform_utils::showDialogReact(
                   this, cell.tipsTitle, cell.tips,
                   {.barrierDismissible = true, .confirmText = s.common_confirm(), .withCancel = false}),
               QStringLiteral("average explanation"));
        return;
    }
    if (cell.flagSegment < 0) return;
    // One book without its configuration: the sheet's period is the calendar period.
    AbsBillListByFilterSheet sheet;
    sheet.sheet.title = cell.title;
    // The period of the loaded bills, so the sheet covers the same time as the figure that was
    // tapped.
    sheet.filters.date = _shown;
    BillListByBillFlag::Options o{.notBudget = _model->list().statSet.totalFlagBudget(),
                                  .notCount = _model->list().statSet.totalFlagCount(),
                                  .initialSegment = cell.flagSegment};
    if (_item.kind == single_stat::ItemKind::Member) {
        sheet.filters.books = std::make_shared<BookFilter>(Book(_item.member.bookid, QString()));
        sheet.filters.members = std::make_shared<BookMemberFilter>(_item.member);
    } else {
        // Only a category can arrive here, because headerCells gives a flag segment to no kind but
        // category and member. The fallbacks, -1 and the logged-in user, are the same as in
        // loadBills.
        const Category& c = _item.category;
        sheet.filters.books =
            std::make_shared<BookFilter>(Book(c.bookId.value_or(-1), c.userid.value_or(BeanEnv::loginUserId())));
        o.category = CategoryFilter::newSingle(std::make_shared<const Category>(c));
    }
    // The lambda holds its own copies of sheet and options, so it does not depend on this call's
    // local variables.
    AbsBillListByFilterState::open(this, [sheet, o] { return new BillListByBillFlag(sheet, o); });
}

void SingleStatPage::togglePanel() {
    _panelOpen = !_panelOpen;
    animatePanel();
}

void SingleStatPage::closePanel() {
    // Closing a closed panel must not restart the animation or move the focus.
    if (!_panelOpen) return;
    _panelOpen = false;
    animatePanel();
}

// Brings the panel, the dim layer and the focus in line with _panelOpen, which the caller has
// already changed.
void SingleStatPage::animatePanel() {
    const auto dir = _panelOpen ? QAbstractAnimation::Forward : QAbstractAnimation::Backward;
    _panelCtr->setDirection(dir);
    // As with the dim layer, a running animation is only reversed, so a quick second tap turns the
    // panel back from where it is.
    if (_panelCtr->state() != QAbstractAnimation::Running) kit::startAnimation(_panelCtr);
    placeBody();
    _panel->refresh();
    _panel->setOpen(_panelOpen);
    // The header knows the layer only as a QWidget, since its class is local to this source. The
    // cast holds because the constructor stores nothing else in _dim.
    static_cast<SingleStatDimLayer*>(_dim)->setShown(_panelOpen);
    if (_panelOpen) {
        // setShown has just raised the dim layer, so the panel must be raised after it or it would
        // lie under the dimming.
        _panel->host()->raise();
        if (QWidget* first = _panel->firstControl()) first->setFocus();
    } else if (_panel->isAncestorOf(QApplication::focusWidget())) {
        _filterAction->setFocus();
    }
}
