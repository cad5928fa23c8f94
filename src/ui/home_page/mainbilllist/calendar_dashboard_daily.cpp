/*
 * Shows one month as a grid of day cells with their amounts, and lets mouse, keyboard and screen
 * reader choose a day. CalendarDashBoardDaily holds the state (_year, _month, _selected, _days),
 * and DayGrid reads it straight from the card to lay out, paint and hit-test. Data comes in
 * through reload(), run by the home data provider, or by periodChanged() when the home has not
 * delivered the new period in time. Input goes the other way, through tapDay() and runDoubleTap(),
 * which repaint the grid and call the constructor's handlers. Days count from 1, and 0 means none.
 */
#include "ui/home_page/mainbilllist/calendar_dashboard_daily.h"

#include "bean/billlist/home_page_data_list.h"
#include "generated/composed_texts.h"
#include "logic/state/home_state_provider.h"
#include "responsive/responsive.h"
#include "ui/base/accessibility.h"
#include "ui/home_page/calendar/dashboard_calendar_header_view.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/list/row_painter.h"
#include "utils/clock.h"
#include "utils/log_categories.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace calendar_dashboard_daily_impl {

constexpr int kWeekdayRow = 28;
constexpr int kTileRadius = 4;
constexpr int kTileGap = 2;
constexpr int kTopGap = 4;

// The small amount lines of a cell (9 high in the source's sizes).
constexpr TextFormat kValueFormat{TextRole::ChartLabel, TextColor::Main};

// Lines of a small cell are spaced by the font's size, not its full line height.
int tightLine(const TextFormat& f) { return int(pixelSizeOf(f.role)) + 2; }

QColor selectedTint() {
    QColor c = AppTheme::current().scheme.secondary;
    c.setAlphaF(0.2);
    return c;
}

class DayGrid : public QWidget, public kit::PaintedCells {
public:
    explicit DayGrid(CalendarDashBoardDaily* card) : QWidget(card), _card(card) {
        setObjectName(QStringLiteral("calendarCardDays"));
        // Without tracking, move events come only while a button is down and the hover ring would
        // not follow the mouse.
        setMouseTracking(true);
        // By keyboard: the arrows, Home and End move over the days, Space selects one as a click
        // does, Enter opens a new bill on it as a double click does.
        setFocusPolicy(Qt::StrongFocus);
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
        AppTheme::watch(this, [this] { update(); });
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        // Rounds up to whole weeks. The cells include the blanks before day 1: a 31-day month with
        // 2 blanks has 33 cells, and (33 + 6) / 7 gives 5 rows. With no month the count is 0 and
        // only the weekday row is left.
        const int rows = (_card->cellCount() + 6) / 7;
        return kWeekdayRow + int(rows * cellHeight(w));
    }
    QSize sizeHint() const override { return {420, heightForWidth(420)}; }
    QSize minimumSizeHint() const override { return {7 * 24, heightForWidth(7 * 24)}; }

    double cellWidth(int w) const { return w / 7.0; }
    double cellHeight(int w) const {
        // The ratio depends on the window's width, not the grid's, so the same grid width can give
        // another height in another window.
        return cellWidth(w) / dashboard_calendar::dailyCellRatio(Responsive::windowSize(this).width());
    }
    QRect cellRect(int index) const {
        const double cw = cellWidth(width());
        const double ch = cellHeight(width());
        const int row = index / 7;
        const int col = index % 7;
        // toAlignedRect() rounds outward, so neighbours can share a pixel: at a width of 360 a
        // cell is 51.43 wide, and column 0 ends at 52 while column 1 starts at 51.
        return QRectF(col * cw, kWeekdayRow + row * ch, cw, ch).toAlignedRect();
    }
    int dayAt(const QPoint& pos) const {
        if (_card->_year <= 0) return 0;
        const int o = dashboard_calendar::mondayOffset(_card->_year, _card->_month);
        // Starts at the first real day, so blanks give 0. Where two cells share a pixel the
        // earlier day wins.
        for (int i = o; i < _card->cellCount(); ++i)
            if (cellRect(i).contains(pos)) return i - o + 1;
        return 0;
    }

    // The day cells as a screen reader reads them: the day, then what the cell shows.
    int accessibleCellCount() const override {
        if (_card->_year <= 0) return 0;
        // Screen reader cells leave out the blanks: cell 0 is day 1, while cellRect() counts from
        // the first box of the grid.
        return _card->cellCount() - dashboard_calendar::mondayOffset(_card->_year, _card->_month);
    }
    QRect accessibleCellRect(int cell) const override {
        return cellRect(cell + dashboard_calendar::mondayOffset(_card->_year, _card->_month));
    }
    QString accessibleCellName(int cell) const override {
        const int day = cell + 1;
        QList<QString> parts{QString::number(day)};
        const auto it = _card->_days.constFind(day);
        // A day with no entry in _days passes null, as paintEvent does, so what is read out
        // matches what is drawn.
        for (const dashboard_calendar::ValueLine& line :
             dashboard_calendar::cellValues(it == _card->_days.cend() ? nullptr : &*it).lines)
            parts << line.text;
        return ComposedTexts::spokenParts(parts);
    }
    bool accessibleCellSelected(int cell) const override { return cell + 1 == _card->_selected; }
    void pressAccessibleCell(int cell) override { _card->tapDay(cell + 1); }
    int accessibleCurrentCell() const override { return keyDay() - 1; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (_card->_year <= 0) return;
        const ThemeData& t = AppTheme::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QStringList names = dashboard_calendar::weekdayNames();
        const double cw = cellWidth(width());
        for (int i = 0; i < 7; ++i)
            paintText(p, QRectF(i * cw, 0, cw, kWeekdayRow).toAlignedRect(), names[i], textformat::bodySmall,
                      Qt::AlignCenter);
        const int o = dashboard_calendar::mondayOffset(_card->_year, _card->_month);
        for (int i = o; i < _card->cellCount(); ++i) {
            const int day = i - o + 1;
            const bool selected = day == _card->_selected;
            const QRect cell = cellRect(i).adjusted(kTileGap, kTileGap, -kTileGap, -kTileGap);
            p.setPen(Qt::NoPen);
            p.setBrush(selected ? selectedTint() : t.cardColor);
            p.drawRoundedRect(cell, kTileRadius, kTileRadius);
            const TextFormat dayFormat = textformat::body.withWeight(500);
            const int lh = tightLine(dayFormat);
            const QRect numberRect(cell.left(), cell.top() + kTopGap, cell.width(), lh);
            if (selected)
                paintTextInColor(p, numberRect, QString::number(day), dayFormat, t.scheme.secondary, Qt::AlignCenter);
            else
                paintText(p, numberRect, QString::number(day), dayFormat, Qt::AlignCenter);
            const auto it = _card->_days.constFind(day);
            p.save();
            // Amount lines that do not fit under the number are cut at the cell's edge instead of
            // running into the next row; restore() lifts the clip for the rings.
            p.setClipRect(cell);
            CalendarValueItemBuilderDetails::build(
                p, QRect(cell.left(), numberRect.bottom() + 1, cell.width(), cell.bottom() - numberRect.bottom()),
                it == _card->_days.cend() ? nullptr : &*it, selected);
            p.restore();
            if (day == _hover) {
                QColor ring = t.hintColor;
                ring.setAlphaF(0.4);
                p.setPen(QPen(ring, 1));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5), kTileRadius, kTileRadius);
            }
            if (hasFocus() && day == keyDay()) rowpaint::focusRing(p, QRectF(cell), kTileRadius);
        }
    }
    void keyPressEvent(QKeyEvent* e) override {
        const int days = accessibleCellCount();
        const int day = keyDay();
        if (days <= 0 || day <= 0) return QWidget::keyPressEvent(e);
        if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            e->accept();
            if (e->key() == Qt::Key_Space) {
                _card->tapDay(day);
                return;
            }
            // An already chosen day skips tapDay(), which would run toggledDay() on it and report
            // a tap.
            if (_card->_selected != day) _card->tapDay(day);
            _card->runDoubleTap(day);
            return;
        }
        // Cells count from 0 and days from 1, hence day - 1 going in and *cell + 1 coming out.
        // Without a value the key is left to the base class.
        const std::optional<int> cell = kit::cellAfterKey(e, day - 1, days, layoutDirection());
        if (!cell) return QWidget::keyPressEvent(e);
        e->accept();
        // Stays in the month: a result of 33 in a 31-day month becomes 31.
        const int to = std::clamp(*cell + 1, 1, days);
        if (to == day) return;
        // Set before the announcement, since accessibleCurrentCell() reads it.
        _keyDay = to;
        update();
        kit::announceCurrentCell(this, to - 1);
    }
    void focusInEvent(QFocusEvent* e) override {
        QWidget::focusInEvent(e);
        // The focus ring depends on hasFocus(), so gaining and losing focus both repaint.
        update();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QWidget::focusOutEvent(e);
        update();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const int d = dayAt(e->position().toPoint());
        setCursor(d > 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        if (d != _hover) {
            _hover = d;
            update();
        }
    }
    void leaveEvent(QEvent*) override {
        _hover = 0;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Qt sends press, release, double click, release for a pair. The second release is
        // swallowed here, as it would tap the day again.
        if (_doubled) {
            _doubled = false;
            return;
        }
        if (const int d = dayAt(e->position().toPoint())) _card->tapDay(d);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        // The first click of the pair already changed the selection: the pair makes one change.
        if (const int d = dayAt(e->position().toPoint())) {
            _doubled = true;
            _card->runDoubleTap(d);
        }
    }

private:
    // The day the keyboard is on: the one it moved to while in the month, else the chosen day,
    // else the first.
    int keyDay() const {
        const int days = accessibleCellCount();
        if (days <= 0) return 0;
        // _keyDay outlives a change of month: 31 kept from a longer month fails this check in one
        // of 30 days, and a _selected of 12 is used instead.
        if (_keyDay >= 1 && _keyDay <= days) return _keyDay;
        return _card->_selected >= 1 && _card->_selected <= days ? _card->_selected : 1;
    }

    CalendarDashBoardDaily* _card;
    int _keyDay = 0;
    int _hover = 0;
    bool _doubled = false;
};

} // namespace calendar_dashboard_daily_impl

using calendar_dashboard_daily_impl::DayGrid;

int CalendarValueItemBuilderDetails::lineHeight() {
    return calendar_dashboard_daily_impl::tightLine(calendar_dashboard_daily_impl::kValueFormat);
}

int CalendarValueItemBuilderDetails::build(QPainter& p, const QRect& rect, const dashboard_calendar::Sums* day,
                                           bool selected) {
    const dashboard_calendar::CellValues v = dashboard_calendar::cellValues(day);
    // Nothing to draw still reports a height, the one cellValues() gives for an empty cell.
    if (v.lines.isEmpty()) return v.emptyBox;
    const int lh = lineHeight();
    int y = rect.top();
    for (const dashboard_calendar::ValueLine& line : v.lines) {
        const QColor c = selected ? AppTheme::current().scheme.secondary : rowpaint::amountColor(line.billType);
        // A narrow day draws its amounts smaller rather than cut.
        paintAmountText(p, QRect(rect.left() + 2, y, rect.width() - 4, lh), line.text,
                        calendar_dashboard_daily_impl::kValueFormat, c, Qt::AlignCenter, 7);
        y += lh;
    }
    // The height used: two lines of 11 give 22.
    return y - rect.top();
}

CalendarDashBoardDaily::CalendarDashBoardDaily(DayFn onDayTap, DayFn onDayDoubleTap, QWidget* parent)
    : QWidget(parent), _onTap(std::move(onDayTap)), _onDoubleTap(std::move(onDayDoubleTap)) {
    setObjectName(QStringLiteral("calendarDashBoardDaily"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(metrics::space::s);
    _header = new DashBoardCalendarHeaderView;
    col->addWidget(_header);
    _grid = new DayGrid(this);
    col->addWidget(_grid);
    connect(&home_providers::homeTimeProvider(), &StateNode::changed, this, [this] { periodChanged(); });
    // _data must be set before reload() reads it. The casts back to HomeData are static and
    // unchecked, so _data may only hold what this provider's watch() returns.
    _data = home_providers::homeDataProvider().watch(this, [this] { reload(); });
    reload();
}

CalendarDashBoardDaily::~CalendarDashBoardDaily() = default;

int CalendarDashBoardDaily::cellCount() const { return _year > 0 ? dashboard_calendar::cellCount(_year, _month) : 0; }

void CalendarDashBoardDaily::reload() {
    const DateFilter period = home_providers::homeTimeProvider().value();
    // A year or other period leaves the last month shown as it is.
    if (!period.isMonthFilter()) return;
    _year = period.year;
    _month = period.month;
    // The starting day is chosen once only; later reloads leave _selected alone, so the user's
    // choice is not lost when data changes.
    if (!_shown) {
        _shown = true;
        _selected =
            dashboard_calendar::initialSelectedDay(period, QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date());
    }
    // The home's own read of the month serves the card when it holds the calendar month.
    const auto data = std::static_pointer_cast<home_providers::HomeData>(_data)->value();
    // A failure in either source is logged and leaves the days without amounts, so sums of the
    // earlier month do not show under the new one.
    try {
        if (data && dashboard_calendar::dataHoldsMonth(*data, _year, _month))
            _days = dashboard_calendar::daysOf(*data->billList);
        else
            _days = dashboard_calendar::readDays(_year, _month);
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "calendar card: reading the month failed:" << e.what();
        _days.clear();
    }
    // Another month can need another number of rows, so the layout must ask for the height again;
    // update() repaints even when the size stays.
    _grid->updateGeometry();
    _grid->update();
}

void CalendarDashBoardDaily::periodChanged() {
    // The home reads the new period and hands it over (reload); when it has not by the next
    // turn, the card reads the month itself.
    const DateFilter period = home_providers::homeTimeProvider().value();
    if (!period.isMonthFilter()) return;
    const auto data = std::static_pointer_cast<home_providers::HomeData>(_data)->value();
    if (data && data->dateFilter == period) return;
    QPointer<CalendarDashBoardDaily> self(this);
    QTimer::singleShot(0, this, [self, period] {
        // If the period changed again meanwhile, this call is out of date and does nothing.
        if (!self || !(home_providers::homeTimeProvider().value() == period)) return;
        const auto now = std::static_pointer_cast<home_providers::HomeData>(self->_data)->value();
        if (!now || !(now->dateFilter == period)) self->reload();
    });
}

void CalendarDashBoardDaily::tapDay(int day) {
    // The handler below gets the day tapped, whatever toggledDay() makes of the selection.
    _selected = dashboard_calendar::toggledDay(_selected, day);
    _grid->update();
    if (_onTap) _onTap(_year, _month, day);
}

void CalendarDashBoardDaily::doubleTapDay(int day) {
    // Counts as a whole double click: the selection changes once and _onTap is not called. DayGrid
    // calls runDoubleTap() directly, because its first click has already gone through tapDay().
    _selected = dashboard_calendar::toggledDay(_selected, day);
    runDoubleTap(day);
}

void CalendarDashBoardDaily::runDoubleTap(int day) {
    _grid->update();
    if (_onDoubleTap) _onDoubleTap(_year, _month, day);
}
