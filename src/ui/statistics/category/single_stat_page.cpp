#include "ui/statistics/category/single_stat_page.h"

#include "bean/bean_env.h"
#include "bean/billlist/abs_range_bill_list.h"
#include "bean/billlist/bill_list_model.h"
#include "core/crash/detach.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/decorations.h"
#include "ui/bill/bill_doors.h"
#include "ui/bill/bill_item.h"
#include "ui/statistics/stat_doors.h"
#include "ui/tags/manage/tag_manage_page.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/monthslider/month_slider.h"
#include "ui/widget/stat/stat_top_items_cell_widget.h"
#include "ui/widget/text/themed_label.h"
#include "utils/clock.h"
#include "utils/events.h"
#include "widgets/refresh_list_view.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace single_stat {

AutoDisposeProvider<StateProvider<DateFilter>>& categoryDateProvider() {
    static AutoDisposeProvider<StateProvider<DateFilter>> p([] {
        return std::make_shared<StateProvider<DateFilter>>(DateFilter::newYearFilter(Clock::now().date().year()));
    });
    return p;
}

} // namespace single_stat

namespace single_stat_page_impl {

// The figures' card: the cells, or "No bill data" when the period has none.
class StatCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        buildCardBg(this, {.bgColor = AppTheme::current().cardColor})
            .paint(p, QRectF(rect()).adjusted(metrics::space::m, 0, -metrics::space::m, 0));
    }
};

} // namespace single_stat_page_impl

using namespace single_stat_page_impl;

SingleStatPage::SingleStatPage(single_stat::Item item, QWidget* parent)
    : BasePage(parent), _item(std::move(item)), _model(std::make_unique<BillListModel>()) {
    setObjectName(QStringLiteral("singleStatPage"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    _period = single_stat::categoryDateProvider().watch(this, [this] { refreshData(); });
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
    titleCol->addWidget(_title);
    titleCol->addWidget(_second);
    col->addWidget(new ZVAppBar({.titleWidget = titles, .withDivider = false, .tapScrollToTop = true}));

    const DateFilter period = _period->value();
    _slider = new MonthSlider(_period, {.initialYear = period.year, .initialMonth = period.month});
    col->addWidget(_slider);

    _delegate = new BillItemDelegate(this);
    RefreshListView::Options o;
    o.model = _model.get();
    o.delegate = _delegate;
    o.headerCount = 1;
    o.headerBuilder = [this](const QWidget*, int) { return buildHeader(); };
    o.padding = QMargins(0, metrics::space::m, 0, metrics::space::xxl);
    o.onItemClick = [this](int row) { _delegate->onItemClick(this, *_model, row); };
    _list = new RefreshListView(std::move(o));
    _list->listView()->setObjectName(ZVAppBar::kPrimaryScrollName);
    col->addWidget(_list, 1);
    AppTheme::watch(this, [this] {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, AppTheme::current().canvasColor);
        setPalette(pal);
    });
}

SingleStatPage::~SingleStatPage() = default;

void SingleStatPage::start(const QWidget* context, const Category& category) {
    gotoPage(context, new SingleStatPage(single_stat::ofCategory(category)));
}

void SingleStatPage::startBookMember(const QWidget* context, const BookMember& member) {
    gotoPage(context, new SingleStatPage(single_stat::ofMember(member)));
}

void SingleStatPage::startTag(const QWidget* context, const Tag& tag) {
    gotoPage(context, new SingleStatPage(single_stat::ofTag(tag)));
}

void SingleStatPage::install() {
    statDoors().category = [](const QWidget* context, const Category& c) { start(context, c); };
    statDoors().member = [](const QWidget* context, const BookMember& m) { startBookMember(context, m); };
    billDoors().tagStat = [](const QWidget* context, const Tag& t) { startTag(context, t); };
    tag_screens::setOpenStatOfTag([](const QWidget* context, const Tag& t) { startTag(context, t); });
    // From a bill: its category (read again when the bill carries only the id) and its member.
    billDoors().categoryStat = [](const QWidget* context, const Bill& bill) {
        std::optional<Category> c;
        if (bill.category) c = *bill.category;
        if (!c && bill.cateid) c = CategoryDao().findById(*bill.cateid);
        if (c) start(context, *c);
    };
    billDoors().memberStat = [](const QWidget* context, const Bill& bill) {
        BookMember member(bill.bookId, bill.userName(), bill.userid);
        for (const BookMember& m : BookMemberDao().listByBook(bill.bookId))
            if (m.id == bill.userid) member = m;
        startBookMember(context, member);
    };
}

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

QString SingleStatPage::titleText() const { return _title->text(); }
QString SingleStatPage::secondLineText() const { return _second->isHidden() ? QString() : _second->text(); }

void SingleStatPage::refreshData() {
    ++_loads;
    const DateFilter period = _period->value();
    QList<Bill> bills = single_stat::loadBills(BeanEnv::loginUserId(), _item, period);
    // The grouping follows the period: by day for a month, else by month.
    auto model = std::make_unique<BillListModel>(single_stat::groupedList(period));
    model->refresh(bills);
    _cells = single_stat::headerCells(_item, model->list().statSet, single_stat::countsOf(bills), period);
    const std::optional<QString> second = single_stat::secondLine(period);
    _second->setText(second.value_or(QString()));
    _second->setVisible(second.has_value());
    RefreshListView::Options o = _list->options();
    o.model = model.get();
    _list->setOptions(std::move(o));
    _model = std::move(model);
}

QWidget* SingleStatPage::buildHeader() {
    auto* card = new StatCard;
    card->setObjectName(QStringLiteral("singleStatCard"));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(metrics::space::m + metrics::space::s, metrics::space::m,
                            metrics::space::m + metrics::space::s, metrics::space::m);
    if (_cells.isEmpty()) {
        auto* empty = themedLabel(S::of().no_bill_data(), textformat::body.in(TextColor::Hint));
        empty->setObjectName(QStringLiteral("singleStatEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(metrics::size::row * 3);
        col->addWidget(empty);
        return card;
    }
    auto* grid = new StatTopItemsGrid;
    grid->setObjectName(QStringLiteral("singleStatGrid"));
    QList<QWidget*> widgets;
    QPointer<SingleStatPage> self(this);
    for (const single_stat::Cell& cell : _cells) {
        std::function<void()> onTap;
        if (!cell.tips.isEmpty()) {
            const QString tips = cell.tips;
            onTap = [self, tips] {
                if (!self) return;
                const S& s = S::of();
                detach(platform_utils::showDialogReact(
                           self, s.common_tips(), tips,
                           {.barrierDismissible = true, .confirmText = s.common_close(), .withCancel = false}),
                       QStringLiteral("average explanation"));
            };
        }
        auto* w = new StatTopItemsCellWidget(cell.title, cell.value, onTap);
        w->setAccessibleName(cell.title + QLatin1Char(' ') + cell.value);
        widgets << w;
    }
    grid->setCells(widgets);
    const bool desktop = Responsive::isDesktop(this);
    grid->setColumns(desktop ? 4 : 3, desktop ? 3.0 : 2.0);
    col->addWidget(grid);
    return card;
}
