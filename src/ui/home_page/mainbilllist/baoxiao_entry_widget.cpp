/*
 * Paints one tappable row that sums up reimbursements and opens the baoxiao page. The amounts and
 * the filter are fixed at construction; title() and summary() turn them into text, and the size
 * hints, the painting and the accessible name use these two, so they agree. The filter only
 * chooses the title and is not passed to the page.
 */
#include "ui/home_page/mainbilllist/baoxiao_entry_widget.h"

#include "generated/composed_texts.h"
#include "generated/s.h"
#include "logic/doors/home_routes.h"
#include "ui/base/decorations.h"
#include "ui/icons/icon_set.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/list/row_painter.h"
#include "utils/currency_helper.h"
#include "utils/zv_money_formatter.h"

#include <QtGui/QPainter>

namespace baoxiao_entry_widget_impl {
constexpr int kHeight = 48;
const TextFormat kEntryTitle = textformat::body.bold();
const TextFormat kSummary = textformat::bodySmall;
} // namespace baoxiao_entry_widget_impl

using namespace baoxiao_entry_widget_impl;

BaoXiaoEntryWidget::BaoXiaoEntryWidget(double total, double open, const DateFilter& filter, QWidget* parent)
    : PressableWidget(parent), _total(total), _open(open), _filter(filter) {
    setObjectName(QStringLiteral("baoxiaoEntry"));
    setAccessibleName(title() + QStringLiteral(" ") + summary());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { home_routes::openPage(this, QStringLiteral("baoxiao")); });
    AppTheme::watch(this, [this] { update(); });
}

QString BaoXiaoEntryWidget::title() const {
    // Anything but a month, a year included, takes the general title.
    return _filter.isMonthFilter() ? S::of().baoxiao_title_month() : S::of().baoxiao_title_all();
}

QString BaoXiaoEntryWidget::summary() const {
    const QString sign = CurrencyHelper::getCommonCurrencySign();
    const auto money = [&](double v) { return date_utils::formatMoney(v, {.currencySign = sign}); };
    // With nothing open the first part is left out: open 0 and total 120 pass nullopt and the
    // formatted 120.
    return ComposedTexts::reimbursementSummary(_open > 0 ? std::optional<QString>(money(_open)) : std::nullopt,
                                               money(_total));
}

QSize BaoXiaoEntryWidget::sizeHint() const {
    return {textWidth(kEntryTitle, title()) + textWidth(kSummary, summary()) + metrics::size::icon +
                4 * metrics::space::m,
            kHeight + 2 * metrics::space::s};
}

QSize BaoXiaoEntryWidget::minimumSizeHint() const {
    // Leaves out the summary's width, so a narrow list may shrink the row down to title and arrow.
    return {textWidth(kEntryTitle, title()) + metrics::size::icon + 4 * metrics::space::m,
            kHeight + 2 * metrics::space::s};
}

void BaoXiaoEntryWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Takes off the same s above and below that the size hints add to kHeight, which leaves a card
    // 48 high.
    const QRect card = rect().adjusted(metrics::space::m, metrics::space::s, -metrics::space::m, -metrics::space::s);
    buildCardBg(this, {.bgColor = AppTheme::current().cardColor}).paint(p, QRectF(card));
    const QRect inner = card.adjusted(metrics::space::m, 0, -metrics::space::s, 0);
    const int titleW = paintText(p, inner, title(), kEntryTitle);
    const QRect arrow(inner.right() - metrics::size::icon, inner.center().y() - metrics::size::icon / 2,
                      metrics::size::icon, metrics::size::icon);
    IconSet::paint(p, arrow, QStringLiteral("chevron_right"), AppTheme::current().hintColor);
    // The summary gets the room between title and arrow less an m gap on each side: with
    // inner.left() 0, a title of 80, the arrow at 300 and an m of 12, it spans 92 to 288, 196
    // wide.
    paintText(p,
              QRect(inner.left() + titleW + metrics::space::m, inner.top(),
                    arrow.left() - inner.left() - titleW - 2 * metrics::space::m, inner.height()),
              summary(), kSummary, Qt::AlignRight | Qt::AlignVCenter);
    if (hasFocus()) rowpaint::focusRing(p, QRectF(card), metrics::radius::m);
}
