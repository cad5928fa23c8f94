/*
 * Draws the desktop budget panel and keeps it in step with the budget data and the home's bills. A
 * change of homeBudgetDataProvider or a call of setHomeData leads to rebuild, which derives the
 * figures and either updates the present cards or lays out new ones. The cards share one base that
 * paints the title and bar by hand, while their items are child widgets in a layout below. A click
 * on a card selects the budgets pane.
 */
#include "ui/home_page/budget/home_budget_widget_pc.h"

#include "core/book_manager.h"
#include "generated/s.h"
#include "logic/budget/home_budget_provider.h"
#include "logic/state/home_state_provider.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/home_page/budget/home_budget_card_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/text/themed_label.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace home_budget_widget_pc_impl {

// These formats serve both for measuring and for painting, so sizes and drawn text change
// together.
constexpr TextFormat kItemLabel = textformat::bodySmall;
constexpr TextFormat kItemValue = textformat::body;
constexpr TextFormat kCardTitle = textformat::body;
constexpr int kSquare = 8;
constexpr int kBar = 10;
constexpr int kExcessColour = 5; // the reimbursable colour

int heightOf(const TextFormat& f) { return QFontMetrics(fontOf(f)).height(); }
QString money(Money m) { return date_utils::formatMoney(m.value()); }

void selectBudgetsPane() { home_providers::leftSideIndexProvider().set(QStringLiteral("budgets")); }

} // namespace home_budget_widget_pc_impl

using namespace home_budget_widget_pc_impl;

SubBudgetItemWidget::SubBudgetItemWidget(int colourType, const QString& label, const QString& value, QWidget* parent)
    : QWidget(parent), _colourType(colourType), _label(label), _value(value) {
    // Mouse events pass through to the card underneath, so a press on an item counts as a press on
    // the card.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SubBudgetItemWidget::setContent(int colourType, const QString& label, const QString& value) {
    // Equal content returns early, which spares a new layout and a repaint when a rebuild brings
    // the same figures.
    if (colourType == _colourType && label == _label && value == _value) return;
    _colourType = colourType;
    _label = label;
    _value = value;
    // The size hint depends on the texts, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize SubBudgetItemWidget::sizeHint() const {
    // The width is the wider of the two lines: square, gap and label above, or the amount below.
    const int w = std::max(kSquare + metrics::space::xs + textWidth(kItemLabel, _label), textWidth(kItemValue, _value));
    return {w, heightOf(kItemLabel) + metrics::space::xs + heightOf(kItemValue)};
}

QSize SubBudgetItemWidget::minimumSizeHint() const {
    return {kSquare + metrics::space::xs + metrics::space::xl, sizeHint().height()};
}

void SubBudgetItemWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int lh = heightOf(kItemLabel);
    QPainterPath square;
    square.addRoundedRect(QRectF(0, (lh - kSquare) / 2.0, kSquare, kSquare), 2, 2);
    p.fillPath(square, getBillColor(this, _colourType));
    paintText(p, QRect(kSquare + metrics::space::xs, 0, width() - kSquare - metrics::space::xs, lh), _label,
              kItemLabel);
    paintText(p, QRect(0, lh + metrics::space::xs, width(), heightOf(kItemValue)), _value, kItemValue);
}

BudgetBarCardForPC::BudgetBarCardForPC(const QString& title, double fill, int colourType, QWidget* parent)
    : PressableWidget(parent), _title(title), _fill(std::clamp(fill, 0.0, 1.0)), _colour(colourType) {
    setRing({.radius = metrics::radius::m});
    setAccessibleName(title);
    auto* col = new QVBoxLayout(this);
    const int m = metrics::space::m;
    // The top margin keeps the items clear of the title and bar, which paintContent draws straight
    // onto the card. It adds up the same parts as barTop there plus the bar and a gap, so both
    // places must change together.
    col->setContentsMargins(m, m + heightOf(kCardTitle) + m + kBar + m, m, m);
    _items = new QHBoxLayout;
    _items->setContentsMargins(0, 0, 0, 0);
    col->addLayout(_items);
    connect(this, &QAbstractButton::clicked, this, [] { selectBudgetsPane(); });
}

void BudgetBarCardForPC::addItem(SubBudgetItemWidget* item) {
    // A stretch goes before each item but the first, which spreads them from the left edge to the
    // right.
    if (_items->count() > 0) _items->addStretch(1);
    _items->addWidget(item);
    _itemWidgets << item;
}

void BudgetBarCardForPC::setBar(double fill, int colourType) {
    // Clamping comes before the comparison because _fill holds a clamped value: 1.3 on a full bar
    // of the same colour is no change.
    fill = std::clamp(fill, 0.0, 1.0);
    if (fill == _fill && colourType == _colour) return;
    _fill = fill;
    _colour = colourType;
    update();
}

void BudgetBarCardForPC::paintContent(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset centres the 1 px outline on whole pixels, so it is not smeared over
    // two.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    rowpaint::card(p, box, rowpaint::groupCorners(true, true, metrics::radius::m));
    QPainterPath outline;
    outline.addRoundedRect(box, metrics::radius::m, metrics::radius::m);
    p.setPen(QPen(AppTheme::current().dividerColor, 1));
    p.drawPath(outline);
    const QColor overlay = stateOverlay();
    // The state overlay is laid over the card's ground before the title and bar, so it does not
    // tint them.
    if (overlay.alpha() > 0) p.fillPath(outline, overlay);
    const int m = metrics::space::m;
    const int w = width() - 2 * m;
    paintText(p, QRect(m, m, w, heightOf(kCardTitle)), _title, kCardTitle);
    const int barTop = m + heightOf(kCardTitle) + m;
    const QColor bar = getBillColor(this, _colour);
    QColor track = bar;
    // The track is the bar's own colour at a tenth of its opacity, so it changes colour along with
    // the bar.
    track.setAlphaF(0.1);
    QPainterPath trackPath;
    trackPath.addRoundedRect(QRectF(m, barTop, w, kBar), 2, 2);
    p.fillPath(trackPath, track);
    // An empty bar shows its track alone.
    if (_fill > 0) {
        QPainterPath fillPath;
        fillPath.addRoundedRect(QRectF(m, barTop, w * _fill, kBar), 2, 2);
        p.fillPath(fillPath, bar);
    }
}

namespace home_budget_widget_pc_impl {
// Applies the ratio, colour and fill rules of home_budget_card::figuresOf to two bare amounts, so
// a change to those rules is needed in both. A limit of 200 with 50 used gives 0.75, and with 300
// used 1.5 and a full bar. hasTotal and average stay at their defaults, so the result serves for
// the bar and not as a full set of figures.
home_budget_card::Figures totalFigures(Money limit, Money used) {
    home_budget_card::Figures f;
    f.limit = limit;
    f.used = used;
    f.left = limit - used;
    if (limit > Money()) f.ratio = f.left >= Money() ? f.left.dividedBy(limit) : used.dividedBy(limit);
    f.colour = f.ratio > 1 ? home_budget_card::kSpendColour : home_budget_card::kIncomeColour;
    f.fill = std::clamp(f.ratio, 0.0, 1.0);
    return f;
}
} // namespace home_budget_widget_pc_impl

using namespace home_budget_widget_pc_impl;

BudgetTotalForPC::BudgetTotalForPC(Money limit, Money used, QWidget* parent)
    : BudgetBarCardForPC(S::of().budget_total(), 0, home_budget_card::kIncomeColour, parent) {
    setObjectName(QStringLiteral("budgetTotalForPC"));
    // The empty items must exist before setFigures, which reaches them by index; item() gives null
    // for an index that is not there.
    for (int i = 0; i < 3; ++i)
        addItem(new SubBudgetItemWidget(0, QString(), QString()));
    setFigures(limit, used);
}

void BudgetTotalForPC::setFigures(Money limit, Money used) {
    const S& s = S::of();
    const home_budget_card::Figures f = totalFigures(limit, used);
    setBar(f.fill, f.colour);
    const Money left = limit - used;
    item(0)->setContent(home_budget_card::kSpendColour, s.budget_used(), money(used));
    // The label tells left from exceeded, so the amount is shown without its sign.
    item(1)->setContent(kExcessColour, left < Money() ? s.budget_money_overflow() : s.common_money_left(),
                        money(left.abs()));
    item(2)->setContent(home_budget_card::kIncomeColour, s.total(), money(limit));
}

BudgetTodayForPC::BudgetTodayForPC(Money leftToday, Money average, QWidget* parent)
    : BudgetBarCardForPC(S::of().budget_today(), 0, home_budget_card::kIncomeColour, parent) {
    setObjectName(QStringLiteral("budgetTodayForPC"));
    // As in the total card, the items have to be there before setFigures fills them.
    for (int i = 0; i < 2; ++i)
        addItem(new SubBudgetItemWidget(0, QString(), QString()));
    setFigures(leftToday, average);
}

void BudgetTodayForPC::setFigures(Money leftToday, Money average) {
    const S& s = S::of();
    // The test prevents a division by a zero average. With 30 left of an average of 50 the bar is
    // filled to 0.6. The colour is fixed, as this bar shows only what is left and has no exceeded
    // state.
    setBar(leftToday > Money() && average > Money() ? leftToday.dividedBy(average) : 0.0,
           home_budget_card::kIncomeColour);
    item(0)->setContent(kExcessColour, s.budget_today_left(), money(std::max(Money(), leftToday)));
    item(1)->setContent(home_budget_card::kIncomeColour, s.budget_left_average_prefix(), money(average));
}

HomeBudgetWidgetPC::HomeBudgetWidgetPC(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("homeBudgetWidgetPC"));
    _col = new QVBoxLayout(this);
    _col->setContentsMargins(0, 0, 0, 0);
    _col->setSpacing(0);
    // The two signals have separate parts: a refresh mark only starts a load, while a change of
    // the data provider replaces _set and redraws.
    connect(&homeBudgetRefreshProvider(), &StateNode::changed, this, &HomeBudgetWidgetPC::reload);
    connect(&homeBudgetDataProvider(), &StateNode::changed, this, [this] {
        _set = homeBudgetDataProvider().value();
        rebuild();
    });
    // No set is held yet, so this first call folds the panel to height 0.
    rebuild();
    // The first load waits for the event loop, and is dropped if the panel is destroyed before
    // then.
    QTimer::singleShot(0, this, &HomeBudgetWidgetPC::reload);
}

// Starts the load without waiting for it. The panel itself is not touched here; new figures reach
// it through the data provider's signal.
void HomeBudgetWidgetPC::reload() { detach(home_budget_entry::load(), QStringLiteral("home budget panel")); }

// The shared pointer keeps the bills alive for later rebuilds. Null is accepted and counts as no
// spending today.
void HomeBudgetWidgetPC::setHomeData(std::shared_ptr<const HomePageDataList> data) {
    _data = std::move(data);
    rebuild();
}

// The time is read afresh on each call, so the daily average and today's spending follow the date
// of the latest rebuild, not that of the cards' creation.
void HomeBudgetWidgetPC::rebuild() {
    const Book& book = BookManager::instance().currentBook();
    const QDateTime now = Clock::now();
    const home_budget_card::Figures f =
        _set ? home_budget_card::figuresOf(*_set, book, now) : home_budget_card::Figures{};
    // The same cards take new figures in place.
    if (f.hasTotal && _total && bool(f.average) == (_today != nullptr) &&
        home_budget_card::customRangeLine(*_set, book) == _range) {
        if (_today) {
            const home_budget_card::Today today =
                home_budget_card::todayOf(*f.average, home_budget_card::todaySpend(_data.get(), now.date()));
            _today->setFigures(today.leftToday, today.average);
        }
        _total->setFigures(f.limit, f.used);
        return;
    }
    kit::clearLayout(_col);
    // The members are reset along with the layout. A _total left set would send a later call down
    // the in-place path, to a card that is no longer laid out.
    _today = nullptr;
    _total = nullptr;
    _range.clear();
    if (!f.hasTotal) {
        // This sets both the minimum and the maximum height, so the panel takes no room; both
        // limits are lifted again below before cards are added.
        setFixedHeight(0);
        return;
    }
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    _col->addWidget(themedLabel(S::of().budget_manage_title_short(), textformat::body.bold(), false));
    // The line is remembered even when empty, since the next rebuild compares against it.
    _range = home_budget_card::customRangeLine(*_set, book);
    if (!_range.isEmpty()) _col->addWidget(themedLabel(_range, textformat::bodySmall, false));
    _col->addSpacing(metrics::space::xl);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space::m);
    if (f.average) {
        const home_budget_card::Today today =
            home_budget_card::todayOf(*f.average, home_budget_card::todaySpend(_data.get(), now.date()));
        _today = new BudgetTodayForPC(today.leftToday, today.average);
        // Both cards have stretch 1 and share the row evenly; without a today card the total card
        // takes the full width.
        row->addWidget(_today, 1);
    }
    _total = new BudgetTotalForPC(f.limit, f.used);
    row->addWidget(_total, 1);
    _col->addLayout(row);
    updateGeometry();
}
