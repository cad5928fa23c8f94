/*
 * Draws the desktop year card as a grid of painted month cells under a period header, plus a
 * variant with the header alone. The card watches the home data provider; every change runs
 * reload, which rebuilds the sums by month and asks the grid to repaint. The grid holds no figures
 * of its own: painting and the accessible names both fetch their texts through the card's
 * cellTexts, so what is seen and what is read aloud agree. Cell geometry is computed from the
 * current width on demand, so a resize leaves nothing to invalidate.
 */
#include "ui/home_page/dashboard/calendar_dashboard_month.h"

#include "bean/billlist/home_page_data_list.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "logic/state/home_state_provider.h"
#include "ui/base/accessibility.h"
#include "ui/home_page/calendar/dashboard_calendar_header_view.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/list/row_painter.h"
#include "utils/date_utils.h"

#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace calendar_dashboard_month_impl {

constexpr int kColumns = 6;
constexpr int kSpacing = 8;
// Width divided by height, so the cells are slightly taller than wide.
constexpr double kAspect = 0.9;
constexpr TextFormat kAmountFormat{TextRole::Caption, TextColor::Main};

// The twelve month cells; a screen reader reads each as its month, expense and income.
class MonthGrid : public QWidget, public kit::PaintedCells {
public:
    explicit MonthGrid(CalendarDashBoardMonth* card) : QWidget(card), _card(card) {
        setObjectName(QStringLiteral("calendarCardMonths"));
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Without this flag in the size policy the layout would not ask for heightForWidth, and
        // the cells would lose their proportions.
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
        AppTheme::watch(this, [this] { update(); });
    }
    bool hasHeightForWidth() const override { return true; }
    // Two rows and the gap between them. At a width of 640 a cell is (640 - 40) / 6 = 100 wide and
    // 111.1 high, which gives 230 after truncation.
    int heightForWidth(int w) const override { return int(2 * cellHeight(w) + kSpacing); }
    QSize sizeHint() const override { return {420, heightForWidth(420)}; }
    QSize minimumSizeHint() const override { return {kColumns * 40, heightForWidth(kColumns * 40)}; }

    static double cellWidth(int w) { return (w - (kColumns - 1) * kSpacing) / double(kColumns); }
    static double cellHeight(int w) { return cellWidth(w) / kAspect; }
    // k counts from 0 for January, row by row. July is k = 6, so column 0 of the second row.
    QRectF cellRect(int k) const {
        const double cw = cellWidth(width());
        const double ch = cellHeight(width());
        return {(k % kColumns) * (cw + kSpacing), (k / kColumns) * (ch + kSpacing), cw, ch};
    }

    int accessibleCellCount() const override { return 12; }
    QRect accessibleCellRect(int cell) const override { return cellRect(cell).toAlignedRect(); }
    QString accessibleCellName(int cell) const override {
        const S& s = S::of();
        const int year = home_providers::homeTimeProvider().value().year;
        // Cells count from 0 but cellTexts takes months from 1, hence the shift.
        const QStringList texts = _card->cellTexts(cell + 1);
        return ComposedTexts::spokenParts(
            {DateTimeExtension::formattedMonth(QDate(year > 0 ? year : 2000, cell + 1, 1).startOfDay()),
             ComposedTexts::statLine(s.spend(), texts.value(0)), ComposedTexts::statLine(s.income(), texts.value(1))});
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = t.hintColor;
        tint.setAlphaF(0.08);
        const int year = home_providers::homeTimeProvider().value().year;
        const QFontMetrics nameFm(fontOf(textformat::body.bold()));
        const QFontMetrics amountFm(fontOf(kAmountFormat));
        for (int k = 0; k < 12; ++k) {
            const QRectF cell = cellRect(k);
            p.setPen(Qt::NoPen);
            p.setBrush(tint);
            p.drawRoundedRect(cell, metrics::radius::s, metrics::radius::s);
            const QStringList texts = _card->cellTexts(k + 1);
            // The month name, a small gap and two amount lines are centred as one block. In a cell
            // lower than the block, y starts above the cell's top edge.
            const int block = nameFm.height() + 2 * amountFm.height() + metrics::space::xs;
            int y = int(cell.top() + (cell.height() - block) / 2);
            // Leaves two pixels free on either side of the text.
            const int x = int(cell.left()) + 2;
            const int w = int(cell.width()) - 4;
            paintText(p, QRect(x, y, w, nameFm.height()),
                      DateTimeExtension::formattedMonthShort(QDate(year > 0 ? year : 2000, k + 1, 1).startOfDay()),
                      textformat::body.bold(), Qt::AlignCenter);
            y += nameFm.height() + metrics::space::xs;
            paintAmountText(p, QRect(x, y, w, amountFm.height()), texts.value(0), kAmountFormat,
                            rowpaint::amountColor(0), Qt::AlignCenter);
            y += amountFm.height();
            paintAmountText(p, QRect(x, y, w, amountFm.height()), texts.value(1), kAmountFormat,
                            rowpaint::amountColor(1), Qt::AlignCenter);
        }
    }

private:
    // Not owned. The card is also the grid's parent widget and deletes it, so the pointer holds
    // for the grid's lifetime.
    CalendarDashBoardMonth* _card;
};

// Installs the layout on the card itself, which then owns the header through it. The year card
// fetches this layout again with layout() to add its grid, so this has to run first.
QWidget* cardColumn(QWidget* card) {
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(metrics::space::m);
    col->addWidget(new DashBoardCalendarHeaderView);
    return card;
}

} // namespace calendar_dashboard_month_impl

CalendarDashBoardMonth::CalendarDashBoardMonth(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("calendarDashBoardMonth"));
    calendar_dashboard_month_impl::cardColumn(this);
    // The grid has to exist before reload runs, since reload calls update on it without a null
    // check.
    _grid = new calendar_dashboard_month_impl::MonthGrid(this);
    layout()->addWidget(_grid);
    _data = home_providers::homeDataProvider().watch(this, [this] { reload(); });
    reload();
}

CalendarDashBoardMonth::~CalendarDashBoardMonth() = default;

void CalendarDashBoardMonth::reload() {
    // The member is declared as a plain QObject pointer. The static cast is unchecked and holds
    // because the constructor assigns it from homeDataProvider and nothing else sets it.
    const auto data = std::static_pointer_cast<home_providers::HomeData>(_data)->value();
    // While the provider has no data the map is emptied, so the figures of an earlier period do
    // not linger.
    _months = data ? dashboard_calendar::monthsOf(*data) : QMap<int, dashboard_calendar::Sums>{};
    _grid->update();
}

QStringList CalendarDashBoardMonth::cellTexts(int month) const {
    // A month without a group yields default sums, so both texts come out as "0.0".
    const dashboard_calendar::Sums s = _months.value(month);
    return {dashboard_calendar::plainNumber(s.spend), dashboard_calendar::plainNumber(s.income)};
}

CalendarDashBoardAll::CalendarDashBoardAll(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("calendarDashBoardAll"));
    calendar_dashboard_month_impl::cardColumn(this);
}
