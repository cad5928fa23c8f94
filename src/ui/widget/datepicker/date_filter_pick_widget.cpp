/*
 * Shows a period title between two arrows and turns clicks into proposed new periods. An arrow
 * click goes through the optional veto, then through the pure step calculation, and the result is
 * handed to onChange; a title click opens the month picker, whose choice goes to onChange too.
 * Neither path changes the shown period: that happens when the owner calls setFilter(), which
 * refreshes the title and the arrows.
 */
#include "ui/widget/datepicker/date_filter_pick_widget.h"

#include "ui/assets/icon_set.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/choose_month_sheet.h"
#include "ui/widget/datepicker/month_switch_arrow_button.h"
#include "ui/widget/list/row_painter.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>

namespace date_filter_pick_widget_impl {

const TextFormat kTitleFormat = textformat::title.withWeight(600);
constexpr int kHeight = 36;

// The period title with its down arrow.
class TitleButton : public QAbstractButton {
public:
    TitleButton() {
        setObjectName(QStringLiteral("dateFilterPickTitle"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        AppTheme::watch(this, [this] { update(); });
    }
    // Depends on the text, so whoever changes the title must also call updateGeometry(), as
    // refresh() does.
    QSize sizeHint() const override {
        return {textWidth(kTitleFormat, text()) + metrics::size::icon + 2 * metrics::space::s, kHeight};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int w = textWidth(kTitleFormat, text()) + metrics::size::icon;
        // Centres the text and arrow as one block. At exactly the hinted width the centred offset
        // equals the side padding; in a narrower button the padding wins and the block starts
        // there.
        const int x = std::max(metrics::space::s, (width() - w) / 2);
        // The text rectangle stops one icon width short of the right edge, so a long title keeps
        // room for the arrow, which is placed right after the painted width.
        const int tw = paintText(p, QRect(x, 0, width() - x - metrics::size::icon, height()), text(), kTitleFormat);
        IconSet::paint(p,
                       QRectF(x + tw, (height() - metrics::size::icon) / 2.0, metrics::size::icon, metrics::size::icon),
                       QStringLiteral("arrow_drop_down"), colorOf(kTitleFormat));
        if (hasFocus()) rowpaint::focusRing(p, QRectF(rect()), metrics::radius::s);
    }
};

} // namespace date_filter_pick_widget_impl

DateFilterPickWidget::DateFilterPickWidget(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("dateFilterPickWidget"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space::s);
    _prev = new MonthSwitchArrowButton({.left = true, .onTap = [this] { _onAdd(true); }});
    _prev->setObjectName(QStringLiteral("dateFilterPickPrevious"));
    _next = new MonthSwitchArrowButton({.left = false, .onTap = [this] { _onAdd(false); }});
    _next->setObjectName(QStringLiteral("dateFilterPickNext"));
    _title = new date_filter_pick_widget_impl::TitleButton;
    connect(_title, &QAbstractButton::clicked, this, [this] { _chooseMonth(); });
    // With expand, equal stretches on both sides keep the arrows and title together in the middle
    // of the bar.
    if (_o.expand) row->addStretch(1);
    row->addWidget(_prev);
    row->addWidget(_title);
    row->addWidget(_next);
    if (_o.expand) row->addStretch(1);
    // Runs last because it uses both arrows and the title button.
    refresh();
}

// Does not call onChange, so an owner may call this from inside its onChange handler without
// starting a loop.
void DateFilterPickWidget::setFilter(const DateFilter& filter) {
    _o.filter = filter;
    refresh();
}

QString DateFilterPickWidget::title() const {
    // A builder may return no value to decline a period, which then gets the standard title.
    if (_o.titleBuilder)
        if (std::optional<QString> t = _o.titleBuilder(_o.filter)) return *t;
    return _o.filter.getTitleForStat();
}

void DateFilterPickWidget::refresh() {
    _title->setText(title());
    _title->setAccessibleName(title());
    _title->updateGeometry();
    _prev->setVisible(_supportQuickSwitch());
    _next->setVisible(_supportQuickSwitch());
    _title->update();
}

std::optional<DateFilter> DateFilterPickWidget::stepped(const DateFilter& f, bool previous,
                                                        const std::optional<QDate>& maxDate) {
    if (f.isYearFilter()) {
        // A whole year moves by one: 2024 goes to 2025, unless maxDate lies in 2024 or earlier.
        const int target = f.year + (previous ? -1 : 1);
        if (target < 0) return std::nullopt;
        if (maxDate && target > maxDate->year()) return std::nullopt;
        return DateFilter::newYearFilter(target);
    }
    // A period that is neither a year nor a month has no neighbour to step to.
    if (!f.isMonthFilter()) return std::nullopt;
    int year = f.year;
    int month = f.month + (previous ? -1 : 1);
    // Carries over the year boundary: January 2024 back gives month 0, so December 2023; December
    // 2024 forward gives month 13, so January 2025.
    if (month < 1) {
        month = 12;
        --year;
    } else if (month > 12) {
        month = 1;
        ++year;
    }
    // Compares the first of the month, so the month holding maxDate can still be reached. With
    // maxDate 15 March 2024, 1 March passes and 1 April is refused.
    if (maxDate && QDate(year, month, 1) > *maxDate) return std::nullopt;
    DateFilter out = f;
    out.setMonthFilter(year, month);
    return out;
}

void DateFilterPickWidget::_onAdd(bool previous) {
    // The veto is asked before the step is worked out, so it also runs when the step then turns
    // out to be impossible. Without a veto the switch goes ahead.
    if (_o.beforeSwitch && !_o.beforeSwitch(previous)) return;
    if (std::optional<DateFilter> f = stepped(_o.filter, previous, _o.maxDate))
        if (_o.onChange) _o.onChange(*f);
}

void DateFilterPickWidget::_chooseMonth() {
    // The picker opens on a month or a year; for other periods it starts from a default month
    // filter.
    const DateFilter initial =
        _o.filter.isMonthFilter() || _o.filter.isYearFilter() ? _o.filter : DateFilter::newMonthFilter();
    MonthPickerOptions mo;
    if (_o.maxDate) mo.maxYear = _o.maxDate->year();
    showMonthPicker(
        this, initial,
        [this](const DateFilter& picked) {
            if (_o.onChange) _o.onChange(picked);
        },
        mo);
}
