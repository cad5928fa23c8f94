/*
 * Builds the category and member pies and the two cards that hold them. A side is an index, 0 for
 * expense and 1 for income, and the same number picks the figures, the total and the switch
 * segment. The category card is built once for the side it is given and reports taps to its owner.
 * The member card keeps its own side and rebuilds its whole content when that changes.
 */
#include "ui/parts/statistics/stat_pie_charts.h"

#include "generated/s.h"
#include "logic/statistics/stat_pie_logic.h"
#include "responsive/responsive.h"
#include "ui/base/clear_layout.h"
#include "ui/base/decorations.h"
#include "ui/parts/statistics/common_stat_header_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/chart/chart_ratio_box.h"
#include "ui/widget/chart/pie_chart_view.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zv_listtile_long_trailing.h"
#include "utils/currency_helper.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

namespace stat_pie_charts_impl {

constexpr int kMemberGap = 12;

// The position in this list is the side index, so the order must stay expense, income. The texts
// are fetched on each call.
QStringList sideLabels() { return {S::of().spend(), S::of().income()}; }

// Accepts the pie itself or a widget that contains it at any depth; a null box gives null.
chart::PieChartView* pieIn(QWidget* box) {
    if (auto* v = qobject_cast<chart::PieChartView*>(box)) return v;
    return box ? box->findChild<chart::PieChartView*>() : nullptr;
}

} // namespace stat_pie_charts_impl

using namespace stat_pie_charts_impl;

QWidget* CategoryPieChartWrapperState::buildCategoryPieChart(QWidget* context, const QList<CategoryStat>& stats,
                                                             int side, double total, const Options& o) {
    auto* view = new chart::PieChartView;
    view->setObjectName(QStringLiteral("categoryPie"));
    // A missing, zero or negative ratio becomes 0, which leaves the choice to the box.
    auto* box = new chart::ChartAspectBox(view, o.chartRatio && *o.chartRatio > 0 ? *o.chartRatio : 0);
    // Filled after the wrapping, because the setter looks for the pie inside the box. First fill
    // and later updates thus take the same path.
    setCategoryPieData(box, context, stats, side, total, o);
    return box;
}

// Changes the figures only; the box keeps the ratio it was made with. Without a context the pie is
// laid out as not mobile.
bool CategoryPieChartWrapperState::setCategoryPieData(QWidget* box, QWidget* context, const QList<CategoryStat>& stats,
                                                      int side, double total, const Options& o) {
    chart::PieChartView* view = pieIn(box);
    if (!view) return false;
    view->setData(stat_pie::buildCategoryPie(stats, side, total,
                                             {.showValueLabel = o.showValueLabel,
                                              .withTotal = o.withTotal,
                                              .mobile = context && Responsive::isMobile(context)}));
    return true;
}

QWidget* buildMemberPieChart(QWidget*, const QList<MemberStat>& members, int side, double total) {
    auto* view = new chart::PieChartView;
    view->setObjectName(QStringLiteral("memberPie"));
    view->setData(stat_pie::buildMemberPie(members, side, total));
    return new chart::ChartAspectBox(view, 0);
}

// ---- CategoryPieChartWrapper

CategoryPieChartWrapper::CategoryPieChartWrapper(bool switchOffered, int side, const TimeRangeStatistics& result,
                                                 std::function<void(int)> onSide, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("categoryPieCard"));
    // Anything but 1 counts as expense, so 2 or -1 shows side 0.
    const int shown = side == 1 ? 1 : 0;
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, metrics::space::m);
    col->setSpacing(0);
    col->addWidget(new CommonStatHeaderWidget(S::of().category_stat_title()));
    // The parent, when there is one, serves as the context for the mobile check.
    QWidget* chartBox = CategoryPieChartWrapperState::buildCategoryPieChart(
        parent ? parent : this, stat_pie::categoriesOf(result, shown), shown, stat_pie::sideTotal(result, shown),
        {.withTotal = true});
    _pie = pieIn(chartBox);
    if (_pie) _pie->setAccessibleName(S::of().category_stat_title());
    col->addWidget(chartBox);
    // The switch is created even when it is not offered, with no labels and hidden, so
    // switchButton() is not null.
    _switch = new SwitchButtonBase(switchOffered ? sideLabels() : QStringList(), shown, std::move(onSide));
    _switch->setObjectName(QStringLiteral("categoryPieSwitch"));
    _switch->setVisible(switchOffered);
    col->addSpacing(metrics::space::s);
    col->addWidget(_switch, 0, Qt::AlignHCenter);
    // The card background is painted by hand from the theme, so a theme change needs a repaint.
    AppTheme::watch(this, [this] { update(); });
}

// Only the top corners are rounded, since the category rows continue the card below.
void CategoryPieChartWrapper::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    buildCardBgRoundTop(this).paint(p, QRectF(rect()));
}

// ---- MemberPieChartWrapper

MemberPieChartWrapper::MemberPieChartWrapper(const TimeRangeStatistics& result, OnMember onMember, QWidget* parent)
    : QWidget(parent), _onMember(std::move(onMember)) {
    setObjectName(QStringLiteral("memberPieCard"));
    // Just these two fields are copied. Code in rebuild that needs another field of the statistics
    // must have it copied here too.
    _result.statSet = result.statSet;
    _result.memberStats = result.memberStats;
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    // Needs _column, which rebuild clears and fills.
    rebuild();
    AppTheme::watch(this, [this] { update(); });
}

void MemberPieChartWrapper::onSwitchType(int side) {
    // The same clamp as in the category card. _side is also used as an index into the segments.
    _side = side == 1 ? 1 : 0;
    rebuild();
}

void MemberPieChartWrapper::rebuild() {
    // Must be read before the layout is cleared, because the focused widget may be one of those
    // removed.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    kit::clearLayout(_column);
    // The old row pointers go together with the rows; _pie and _switch are set again below.
    _rows.clear();
    const S& s = S::of();
    _column->addWidget(new CommonStatHeaderWidget(s.title_member_stat()));
    _column->addSpacing(kMemberGap);
    // Statistics without a member list are treated as an empty list.
    QWidget* chartBox = buildMemberPieChart(this, _result.memberStats.value_or(QList<MemberStat>()), _side,
                                            stat_pie::sideTotal(_result, _side));
    _pie = pieIn(chartBox);
    if (_pie) _pie->setAccessibleName(s.title_member_stat());
    _column->addWidget(chartBox);
    _column->addSpacing(kMemberGap);
    _switch = new SwitchButtonBase(sideLabels(), _side, [this](int index) {
        // The switch that was tapped goes with the rebuild: change after the tap has returned.
        QMetaObject::invokeMethod(
            this, [this, index] { onSwitchType(index); }, Qt::QueuedConnection);
    });
    _switch->setObjectName(QStringLiteral("memberPieSwitch"));
    _column->addWidget(_switch, 0, Qt::AlignHCenter);
    _column->addSpacing(kMemberGap);
    const QList<stat_pie::MemberRow> rows =
        stat_pie::memberRows(_result, _side, CurrencyHelper::getCommonCurrencySign());
    for (int i = 0; i < rows.size(); ++i) {
        const stat_pie::MemberRow& r = rows[i];
        ListTileWithLongTrailing::Options o;
        o.title = r.name;
        o.trailingText = r.value;
        // The tap handler outlives this function's row list, so it holds its own copy of the
        // member.
        const MemberStat member = r.member;
        o.onTap = [this, member] {
            // _side is read at the time of the tap; it matches the row because a change of side
            // rebuilds the rows.
            if (_onMember) _onMember(member, _side);
        };
        // The last row closes the card, so it alone gets the bottom shape. With three rows that is
        // index 2.
        if (i == rows.size() - 1) o.shape = buildOptionBgBottom();
        auto* row = new ListTileWithLongTrailing(std::move(o));
        row->setObjectName(QStringLiteral("memberRow"));
        row->setAccessibleName(r.name);
        row->setAccessibleDescription(r.value);
        _rows << row;
        _column->addWidget(row);
    }
    // With no rows to close the card, a gap under the switch does it.
    if (rows.isEmpty()) _column->addSpacing(metrics::space::m);
    // Focus that was anywhere in the card, on a row too, moves to the segment of the current side,
    // so keyboard users stay in the card.
    if (hadFocus && !_switch->segments().isEmpty()) _switch->segments().value(_side)->setFocus();
}

void MemberPieChartWrapper::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    buildCardBg(this, {.bgColor = AppTheme::current().cardColor}).paint(p, QRectF(rect()));
}
