/*
 * Draws the month of the focused day as a grid of tiles and turns taps, sideways drags, wheel
 * turns and keys into a new focused day. Input moves the focus first and then emits one signal:
 * daySelected within the month, pageChanged for another month. The setters emit nothing, so the
 * owner can push its state back without a loop. Painting, hit testing and the accessible cells
 * share dayRect, which places a day by the week start and the cell height.
 */
#include "ui/calendarhub/calendar_month_view.h"

#include "generated/composed_texts.h"
#include "responsive/responsive.h"
#include "ui/calendarhub/calendar_hub_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/list/row_painter.h"
#include "utils/clock.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

namespace calendar_month_view_impl {

constexpr int kTileRadius = 8;
// Pixels a drag must cover sideways before it turns the page.
constexpr int kDragPage = 48;
// One notch of a common mouse wheel in Qt's angle units.
constexpr int kWheelStep = 120;
constexpr int kYears = 12;
const TextFormat kDayFormat = textformat::body.withWeight(500);
const TextFormat kLineFormat{TextRole::ChartLabel, TextColor::Main};

QDate today() { return QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date(); }

// Monday-first names shifted to the week's first day.
QString dayName(int weekday) { return QLocale().dayName(weekday, QLocale::ShortFormat); }

} // namespace calendar_month_view_impl

using namespace calendar_month_view_impl;

CalendarMonthView::CalendarMonthView(QWidget* parent) : QWidget(parent), _focused(today()) {
    setObjectName(QStringLiteral("calendarMonthView"));
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    AppTheme::watch(this, [this] { update(); });
}

void CalendarMonthView::setFocusedDay(const QDate& day) {
    const QDate clamped = std::clamp(day, firstPage(), lastPage().addMonths(1).addDays(-1));
    // Must run before _focused changes, because rows() counts the rows of the month still shown. A
    // month with another row count needs a new height from the layout.
    const bool rowsChange =
        rows() != calendar_hub_logic::getMaxRowsInCalendar(clamped.year(), clamped.month(), _weekStart);
    _focused = clamped;
    if (rowsChange) updateGeometry();
    update();
}

void CalendarMonthView::setWeekStart(int weekStart) {
    _weekStart = weekStart;
    updateGeometry();
    update();
}

// Both maps are keyed by day of the month and carry no month of their own, so they must belong to
// the focused month.
void CalendarMonthView::setDays(QMap<int, DayValues> days, QMap<int, QString> lunar) {
    _days = std::move(days);
    _lunar = std::move(lunar);
    update();
}

QDate CalendarMonthView::firstPage() const { return QDate(today().year() - kYears, 1, 1); }
// The last page is a January: in 2030 the pages run from January 2018 to January 2042, and 31
// January 2042 is the last day that can be focused.
QDate CalendarMonthView::lastPage() const { return QDate(today().year() + kYears, 1, 1); }

int CalendarMonthView::rows() const {
    return calendar_hub_logic::getMaxRowsInCalendar(_focused.year(), _focused.month(), _weekStart);
}

// Takes only the proportions from the window's cell size and applies them to the real column
// width. With w = 350 and a ratio of 0.5, a column is 50 wide and a cell 100 high.
double CalendarMonthView::cellHeight(int w) const {
    const QSize win = Responsive::windowSize(this);
    const QSizeF s = calendar_hub_logic::cellSize(win.width(), {.phone = Responsive::isMobile(win),
                                                                .portrait = !Responsive::isLandscape(win),
                                                                .smallPhone = Responsive::isSmallPhone(win)});
    const double ratio = s.height() > 0 ? s.width() / s.height() : 1.0;
    return (w / 7.0) / ratio;
}

// Adding 0.5 rounds to the nearest pixel: 5 rows of 61.3 give 306.5, which becomes 307.
int CalendarMonthView::heightForWidth(int w) const { return kDayNameRow + int(rows() * cellHeight(w) + 0.5); }

QSize CalendarMonthView::sizeHint() const { return {360, heightForWidth(360)}; }

QSize CalendarMonthView::minimumSizeHint() const { return {7 * 32, heightForWidth(7 * 32)}; }

// Gives an empty rectangle for a day outside the shown month. Rounding goes outward, so neighbours
// may overlap by a pixel: at width 360 a column is 51.43 wide, and pixel 51 belongs to the first
// two columns.
QRect CalendarMonthView::dayRect(const QDate& day) const {
    if (day.year() != _focused.year() || day.month() != _focused.month()) return {};
    const calendar_hub_logic::GridPos pos = calendar_hub_logic::getPosInCalendar(day, _weekStart);
    const double cw = width() / 7.0;
    const double ch = cellHeight(width());
    return QRectF(pos.column * cw, kDayNameRow + pos.row * ch, cw, ch).toAlignedRect();
}

// Returns the first day whose cell holds the point, so a shared pixel goes to the earlier day. The
// name row and the empty cells give an invalid date.
QDate CalendarMonthView::dayAt(const QPoint& p) const {
    const QDate first(_focused.year(), _focused.month(), 1);
    for (int d = 0; d < first.daysInMonth(); ++d)
        if (dayRect(first.addDays(d)).contains(p)) return first.addDays(d);
    return {};
}

// Moves by whole months and focuses the 1st. At either end of the range the clamped target equals
// the present month, and no signal is sent.
void CalendarMonthView::page(int delta) {
    const QDate first(_focused.year(), _focused.month(), 1);
    const QDate target = std::clamp(first.addMonths(delta), firstPage(), lastPage());
    if (target == first) return;
    setFocusedDay(target);
    emit pageChanged(target);
}

void CalendarMonthView::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double cw = width() / 7.0;
    for (int i = 0; i < 7; ++i) {
        // Runs through the weekdays from the week start and wraps after 7. With a start of 7, i =
        // 0 gives 6 % 7 + 1 = 7 and i = 1 gives 7 % 7 + 1 = 1, so Monday follows Sunday.
        const int weekday = (_weekStart - 1 + i) % 7 + 1;
        paintText(p, QRectF(i * cw, 0, cw, kDayNameRow).toAlignedRect(), dayName(weekday), textformat::bodySmall,
                  Qt::AlignCenter);
    }
    const int rowCount = rows();
    const QDate first(_focused.year(), _focused.month(), 1);
    const QFontMetrics dayFm(fontOf(kDayFormat));
    const QFontMetrics lineFm(fontOf(kLineFormat));
    for (int d = 0; d < first.daysInMonth(); ++d) {
        const QDate day = first.addDays(d);
        const bool selected = day == _focused;
        const QMargins m =
            calendar_hub_logic::cellMargins(calendar_hub_logic::getPosInCalendar(day, _weekStart), rowCount);
        const QRect tile = dayRect(day).marginsRemoved(m);
        QColor bg = selected ? t.scheme.secondary : t.hintColor;
        bg.setAlphaF(selected ? 0.2 : 0.07);
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(tile, kTileRadius, kTileRadius);
        // Three lines centred: the day, then amounts or the lunar name.
        QList<std::pair<QString, QColor>> lines;
        const DayValues v = _days.value(day.day());
        const auto money = [](double x) {
            return date_utils::formatMoney(x, {.keepInt = true, .withThousands = false});
        };
        if (v.spend > 0 || v.income > 0) {
            if (v.spend > 0) lines.append({QStringLiteral("-") + money(v.spend), rowpaint::amountColor(0)});
            if (v.income > 0) lines.append({QStringLiteral("+") + money(v.income), rowpaint::amountColor(1)});
        } else if (const QString lunar = _lunar.value(day.day()); !lunar.isEmpty()) {
            lines.append({lunar, colorOf(textformat::bodySmall)});
        }
        // Room for two lines is reserved even when fewer are drawn, which keeps the day numbers of
        // a row at one height. In a tile 70 high, with line heights of 20 and 12, the block is 44
        // and starts 13 below the top.
        const int block = dayFm.height() + 2 * lineFm.height();
        int y = tile.top() + (tile.height() - block) / 2;
        paintTextInColor(p, QRect(tile.left(), y, tile.width(), dayFm.height()),
                         QStringLiteral("%1").arg(day.day(), 2, 10, QLatin1Char('0')), kDayFormat,
                         selected ? t.scheme.secondary : colorOf(kDayFormat), Qt::AlignCenter);
        y += dayFm.height();
        for (const auto& [text, color] : lines) {
            // Amounts shrink to show whole in a narrow day.
            paintAmountText(p, QRect(tile.left() + 1, y, tile.width() - 2, lineFm.height()), text, kLineFormat,
                            selected ? t.scheme.secondary : color, Qt::AlignCenter);
            y += lineFm.height();
        }
    }
    if (hasFocus()) rowpaint::focusRing(p, QRectF(rect()), metrics::radius::m);
}

void CalendarMonthView::mousePressEvent(QMouseEvent* e) {
    _pressAt = e->position().toPoint();
    _pressed = true;
    _dragged = false;
}

void CalendarMonthView::mouseMoveEvent(QMouseEvent* e) {
    if (!_pressed || _dragged) return;
    const QPoint d = e->position().toPoint() - _pressAt;
    // Only horizontal drags page.
    if (std::abs(d.x()) >= kDragPage && std::abs(d.x()) > std::abs(d.y())) {
        // Ends this drag's paging, so one long drag turns a single page, and keeps the release
        // from counting as a tap.
        _dragged = true;
        // Dragging left brings the next month: a move of (-60, 20) pages forward, while (-60, 70)
        // is too steep.
        page(d.x() < 0 ? 1 : -1);
    }
}

int CalendarMonthView::accessibleCellCount() const { return _focused.isValid() ? _focused.daysInMonth() : 0; }

// Cells count from 0 and days from 1, so cell 0 is the 1st of the month.
QRect CalendarMonthView::accessibleCellRect(int cell) const {
    return dayRect(QDate(_focused.year(), _focused.month(), 1).addDays(cell));
}

QString CalendarMonthView::accessibleCellName(int cell) const {
    const int day = cell + 1;
    const DayValues v = _days.value(day);
    const auto money = [](double x) { return date_utils::formatMoney(x, {.keepInt = true, .withThousands = false}); };
    QList<QString> parts{QString::number(day)};
    if (v.spend > 0) parts << QStringLiteral("-") + money(v.spend);
    if (v.income > 0) parts << QStringLiteral("+") + money(v.income);
    if (v.spend <= 0 && v.income <= 0) parts << _lunar.value(day);
    return ComposedTexts::spokenParts(parts);
}

bool CalendarMonthView::accessibleCellSelected(int cell) const { return _focused.day() == cell + 1; }

// Does what a tap does, in the same order: focus first, then the signal.
void CalendarMonthView::pressAccessibleCell(int cell) {
    const QDate day = QDate(_focused.year(), _focused.month(), 1).addDays(cell);
    setFocusedDay(day);
    emit daySelected(day);
}

void CalendarMonthView::mouseReleaseEvent(QMouseEvent* e) {
    const bool tap = _pressed && !_dragged;
    _pressed = false;
    if (!tap) return;
    const QDate day = dayAt(e->position().toPoint());
    if (!day.isValid()) return;
    setFocusedDay(day);
    emit daySelected(day);
}

void CalendarMonthView::wheelEvent(QWheelEvent* e) {
    const QPoint a = e->angleDelta();
    // Horizontal wheels page; a vertical wheel is left to the page's scrolling.
    if (std::abs(a.x()) <= std::abs(a.y())) {
        // An ignored wheel event goes on to the parent widget, which lets the page scroll under
        // the pointer.
        e->ignore();
        return;
    }
    // Small steps add up until they reach a notch: two of 60 make 120 and page back one month. The
    // sum then starts again from 0.
    _wheel += a.x();
    if (std::abs(_wheel) >= kWheelStep) {
        page(_wheel < 0 ? 1 : -1);
        _wheel = 0;
    }
    e->accept();
}

void CalendarMonthView::keyPressEvent(QKeyEvent* e) {
    if (!_focused.isValid()) return QWidget::keyPressEvent(e);
    const QDate first(_focused.year(), _focused.month(), 1);
    if (e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown) {
        page(e->key() == Qt::Key_PageUp ? -1 : 1);
        kit::announceCurrentCell(this, accessibleCurrentCell());
        return e->accept();
    }
    const std::optional<int> cell = kit::cellAfterKey(e, _focused.day() - 1, first.daysInMonth(), layoutDirection());
    if (!cell) return QWidget::keyPressEvent(e);
    e->accept();
    // A cell outside the month runs over into its neighbour: counted from 1 March, cell -1 is the
    // last day of February. The result is then held within the page range.
    const QDate to = std::clamp(first.addDays(*cell), firstPage(), lastPage().addMonths(1).addDays(-1));
    if (to == _focused) return;
    const bool otherMonth = to.month() != _focused.month() || to.year() != _focused.year();
    setFocusedDay(to);
    if (otherMonth)
        emit pageChanged(to);
    else
        emit daySelected(to);
    // Comes after the focus has moved, so the new cell is announced and not the one left behind.
    kit::announceCurrentCell(this, accessibleCurrentCell());
}
