/*
 * Builds a picker that swaps between a month face, a year face and an all-time text, with optional
 * display-mode rows above. Cells are checkable buttons that report through callbacks: a face
 * passes the pick to ZVYearMonthPicker, which hands it to its logic object. The logic's changed
 * hook runs rebuildFace, which discards the current face and builds the one the logic now names.
 * The display-mode rows outlive these swaps and send a changed book config to the same logic. Both
 * date faces set their scroll position on their first show.
 */
#include "ui/parts/date/zv_year_month_picker.h"

#include "core/book_manager.h"
#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/base/decorations.h"
#include "ui/base/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/button/zv_button_secondary.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/list/row_painter.h"
#include "utils/clock.h"
#include "utils/log_categories.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace zv_year_month_picker_impl {

QColor onSurface(double opacity) {
    QColor c = AppTheme::current().scheme.onSurface;
    c.setAlphaF(opacity);
    return c;
}

QColor accent() { return AppTheme::current().scheme.secondary; }

// Gives a month or year cell its mark, texts, focus and tap handler. The handler keeps the mark
// passed in here, so an owner that changes marks later must set them again inside onTap or replace
// the handler, as ZVMonthPicker does for its years and months.
void setupCell(QAbstractButton* b, bool selected, const QString& label, std::function<void()> onTap) {
    b->setCheckable(true);
    b->setChecked(selected);
    b->setText(label);
    b->setAccessibleName(label);
    b->setObjectName(QStringLiteral("pickerCell_") + label);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setCursor(Qt::PointingHandCursor);
    // A tap reports; it never toggles the mark by itself.
    QObject::connect(b, &QAbstractButton::clicked, b, [b, selected, f = std::move(onTap)] {
        // Qt has already toggled a checkable button when clicked arrives, so the mark is put back
        // first. Marks set by f then stand: in the month picker's year column, f checks the tapped
        // year after this line has restored the old state.
        b->setChecked(selected);
        if (f) f();
    });
    AppTheme::watch(b, [b] { b->update(); });
}

void paintFocus(QPainter& p, const QWidget* w) {
    if (w->hasFocus()) rowpaint::focusRing(p, QRectF(w->rect()), metrics::radius::m, {.color = accent()});
}

QScrollArea* plainScroll(QWidget* content) {
    auto* s = new QScrollArea;
    s->setFrameShape(QFrame::NoFrame);
    s->setWidgetResizable(true);
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolled by wheel, drag keys and focus; a bar would eat the narrow columns.
    s->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s->setWidget(content);
    s->viewport()->setAutoFillBackground(false);
    // Must follow setWidget, which turns on the content's background fill; set earlier, it would
    // be undone and the content would paint over what lies behind it.
    content->setAutoFillBackground(false);
    return s;
}

// Holds the one book form opener shared by all display-mode rows. The reference lets
// setOpenBookForm assign to it, and the function-local static exists from the first call on,
// whatever the order of start-up code. It is empty until an opener is installed.
std::function<void(const QWidget*)>& openBookForm() {
    static std::function<void(const QWidget*)> f;
    return f;
}

} // namespace zv_year_month_picker_impl

using namespace zv_year_month_picker_impl;

// ---- cells ----

ZVDatePickerItemMonthWidget::ZVDatePickerItemMonthWidget(bool selected, const QString& label,
                                                         std::function<void()> onTap, QWidget* parent)
    : PressableWidget(parent) {
    setupCell(this, selected, label, std::move(onTap));
    // Holds for a cell used on its own; ZVMonthPicker later fixes the height at the row extent
    // less its margin, which replaces this minimum.
    setMinimumHeight(month_face::kRowExtent);
}

QSize ZVDatePickerItemMonthWidget::sizeHint() const { return {64, month_face::kRowExtent}; }

void ZVDatePickerItemMonthWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown() || underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(onSurface(0.06));
        p.drawRoundedRect(QRectF(rect()), metrics::radius::m, metrics::radius::m);
    }
    QFont f = font();
    f.setPointSizeF(metrics::font::body);
    f.setPixelSize(int(metrics::font::body));
    f.setBold(isChecked());
    p.setFont(f);
    p.setPen(isChecked() ? accent() : onSurface(0.87));
    p.drawText(rect(), Qt::AlignCenter, text());
    paintFocus(p, this);
}

ZVDatePickerItemYearWidget::ZVDatePickerItemYearWidget(bool selected, bool disabled, const QString& label,
                                                       std::function<void()> onTap, QWidget* parent)
    : PressableWidget(parent) {
    setupCell(this, selected, label, std::move(onTap));
    // Comes after setupCell, which sets a strong focus policy and the label as accessible name; in
    // the other order both would return. A disabled button emits no clicked, so onTap does not
    // run.
    if (disabled) {
        setEnabled(false);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(QString());
    }
}

QSize ZVDatePickerItemYearWidget::sizeHint() const { return {64, 38}; }

void ZVDatePickerItemYearWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel is taken off each side so that the border, 1 wide and centred on its path,
    // fills whole pixels. In a cell 64 wide the path runs from 0.5 to 63.5 and the stroke from 0
    // to 64.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isChecked()) {
        QColor fill = accent();
        fill.setAlphaF(0.2);
        p.setBrush(fill);
        p.setPen(QPen(accent(), 1));
        p.drawRoundedRect(r, metrics::radius::m, metrics::radius::m);
    } else if (isEnabled() && (isDown() || underMouse())) {
        p.setPen(Qt::NoPen);
        p.setBrush(onSurface(0.06));
        p.drawRoundedRect(r, metrics::radius::m, metrics::radius::m);
    }
    QFont f = font();
    f.setPixelSize(int(metrics::font::body));
    p.setFont(f);
    // The mark comes first, so a selected cell keeps the accent colour even when disabled; an
    // unselected disabled one is drawn fainter than the rest.
    p.setPen(isChecked() ? accent() : !isEnabled() ? onSurface(0.38) : onSurface(0.87));
    p.drawText(rect(), Qt::AlignCenter, text());
    paintFocus(p, this);
}

// ---- month face ----

ZVMonthPicker::ZVMonthPicker(Options o, QWidget* parent)
    : QWidget(parent), _o(std::move(o)), _year(_o.initialYear), _month(_o.initialMonth) {
    setObjectName(QStringLiteral("monthPicker"));
    // The picker may not be in a window yet, so its size class comes from the context, else the
    // parent, else itself. Columns, margins and height are settled here once; this class does not
    // recompute them on a resize.
    const bool small = Responsive::isSmallPhone(_o.context ? _o.context : parent ? parent : this);
    _columns = month_face::columns(small);
    const int margin = month_face::sideMargin(small);
    setFixedHeight(month_face::height(small));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* yearsBox = new QWidget;
    auto* yl = new QVBoxLayout(yearsBox);
    yl->setContentsMargins(margin, 0, margin, 0);
    yl->setSpacing(0);
    const int count = month_face::yearItemCount(_o.minYear, _o.maxYear);
    for (int i = 0; i < count; ++i) {
        // Counts down from the newest year: with a maxYear of 2036, item 0 is 2036 and item 46 is
        // 1990.
        const int y = _o.maxYear - i;
        yl->addSpacing(metrics::space::m);
        // A year tap only changes which year the months belong to; nothing is reported until a
        // month is tapped. The marks are matched by text, so the label must stay the plain number.
        auto* item = new ZVDatePickerItemYearWidget(y == _year, false, QString::number(y), [this, y] {
            _year = y;
            for (auto* it : _yearItems)
                it->setChecked(it->text() == QString::number(y));
            rebuildMonths();
        });
        item->setFixedHeight(40);
        _yearItems << item;
        yl->addWidget(item);
    }
    // Takes up the spare height when the years don't fill the column, so the items stay at the top
    // with even gaps.
    yl->addStretch(1);
    _years = plainScroll(yearsBox);
    _years->setObjectName(QStringLiteral("monthPickerYears"));
    row->addWidget(_years, small ? 2 : 1);

    auto* line = new QWidget;
    line->setFixedWidth(1);
    line->setObjectName(QStringLiteral("monthPickerDivider"));
    AppTheme::watch(line, [line] {
        QPalette p = line->palette();
        p.setColor(QPalette::Window, AppTheme::current().dividerColor);
        line->setPalette(p);
        line->setAutoFillBackground(true);
    });
    row->addWidget(line);

    _grid = new QWidget;
    auto* gl = new QGridLayout(_grid);
    // Each row of 52 holds the margin above its cell.
    gl->setContentsMargins(margin, 0, margin, 0);
    gl->setHorizontalSpacing(small ? metrics::space::s : metrics::space::l);
    gl->setVerticalSpacing(0);
    for (int m = 1; m <= 12; ++m) {
        // The mark and callback given here are provisional: rebuildMonths, called at the end of
        // this constructor, sets the real mark and connects a handler of its own.
        auto* cell = new ZVDatePickerItemMonthWidget(false, QString::number(m) + S::of().common_month(),
                                                     [this, m] { _onSelected(m); });
        cell->setFixedHeight(month_face::kRowExtent - margin);
        // Cells of the same row repeat this with the same value. With _columns at 2, month 5 goes
        // to row 2, column 0, and month 12 to row 5, column 1.
        gl->setRowMinimumHeight((m - 1) / _columns, month_face::kRowExtent);
        _monthItems << cell;
        gl->addWidget(cell, (m - 1) / _columns, (m - 1) % _columns, Qt::AlignBottom);
    }
    auto* gridScroll = plainScroll(_grid);
    gridScroll->setObjectName(QStringLiteral("monthPickerMonths"));
    // The stretch factors share the width between years and months 2 to 5 on a small phone and 1
    // to 2 otherwise.
    row->addWidget(gridScroll, small ? 5 : 2);
    rebuildMonths();
}

// Marks the initial month only while its own year is shown. Opened on March 2024, the third cell
// is marked under 2024 and none under 2023; going back to 2024 marks it again. An initialMonth of
// -1 marks no cell.
void ZVMonthPicker::rebuildMonths() {
    for (int i = 0; i < _monthItems.size(); ++i) {
        auto* c = _monthItems[i];
        const bool sel = _year == _o.initialYear && i + 1 == _month;
        c->setChecked(sel);
        // The tap handler restores the mark it was built with; keep it in step. Only the taps are
        // let go: the cell's other connections (its destroyed() among them) stay.
        QObject::disconnect(c, &QAbstractButton::clicked, nullptr, nullptr);
        const int m = i + 1;
        // The handler holds sel by value, so it has to be replaced whenever the shown year
        // changes. If the old ones were left connected, a month tap after one year change would
        // report three times: from setupCell, from the constructor's pass and from this one.
        connect(c, &QAbstractButton::clicked, c, [this, c, sel, m] {
            c->setChecked(sel);
            _onSelected(m);
        });
        c->update();
    }
}

void ZVMonthPicker::_onSelected(int month) {
    // Uses the year now shown, not the initial one: opened on March 2024, a tap on 2023 and then
    // on month 5 reports May 2023.
    if (_o.onSelected) _o.onSelected(DateFilter::create(_year, {.month = month}));
}

void ZVMonthPicker::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Only the first show scrolls, so hiding and showing the picker again keeps the position the
    // user left. It waits for the show because setValue clamps to the bar's current range.
    if (_scrolled) return;
    _scrolled = true;
    // The offset is counted in rows of 52: the selected year lies near the middle.
    const double rows = month_face::initialYearOffset(_o.maxYear, _o.initialYear) / month_face::kRowExtent;
    // One year item takes its fixed height of 40 plus the spacing before it, as the constructor
    // lays them out; a change there must be made here too. An offset of 520 is 10 rows of 52 and
    // so becomes 10 of these steps.
    const int step = 40 + metrics::space::m;
    _years->verticalScrollBar()->setValue(int(rows * step));
}

// ---- year face ----

ZVYearPicker::ZVYearPicker(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("yearPicker"));
    if (!_o.currentDate.isValid()) _o.currentDate = _o.selectedDate;
    _rowHeight = year_face::rowHeight(Responsive::isSmallPhone(_o.context ? _o.context : parent ? parent : this));
    // Six rows are visible at a time; further years are reached by scrolling.
    setFixedHeight(6 * _rowHeight);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto* box = new QWidget;
    auto* g = new QGridLayout(box);
    g->setContentsMargins(metrics::space::l, 0, metrics::space::l, 0);
    g->setHorizontalSpacing(metrics::space::l);
    g->setVerticalSpacing(0);
    const int first = _o.firstDate.year();
    const int last = _o.lastDate.year();
    const int years = last - first + 1;
    // At least 18 cells, so that three to a row they fill the six visible rows. For 2030 to 2036
    // there are 7 real years, and the other 11 cells, 2029 down to 2019, are disabled. For 1990 to
    // 2036 the 47 years make 16 rows and no filler.
    const int cells = std::max(years, 18);
    for (int i = 0; i < cells; ++i) {
        const int y = last - i;
        const bool disabled = y < first || y > last;
        auto* item =
            new ZVDatePickerItemYearWidget(y == _o.selectedDate.year(), disabled, QString::number(y), [this, y] {
                // Keeps the month of currentDate and takes day 1, which exists in every month,
                // where a day such as 31 would not.
                if (_o.onChanged) _o.onChanged(QDate(y, _o.currentDate.month(), 1));
            });
        item->setFixedHeight(_rowHeight);
        _items << item;
        g->addWidget(item, i / 3, i % 3);
    }
    _scroll = plainScroll(box);
    _scroll->setObjectName(QStringLiteral("yearPickerGrid"));
    l->addWidget(_scroll);
}

void ZVYearPicker::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (_scrolled) return;
    _scrolled = true;
    const double off =
        year_face::scrollOffsetForYear(_o.firstDate.year(), _o.lastDate.year(), _o.selectedDate.year(), _rowHeight);
    // A negative offset is raised to 0 here, and one past the end is held back by the scroll bar's
    // own maximum.
    _scroll->verticalScrollBar()->setValue(int(std::max(0.0, off)));
}

// ---- display-mode rows ----

MonthPickerRangeLayout::MonthPickerRangeLayout(std::function<void(const BookConfig&)> onChanged, QWidget* parent)
    : QWidget(parent), _logic(BookManager::instance().currentBook().config), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("monthPickerRange"));
    _rows = new QVBoxLayout(this);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(0);
    rebuild();
}

void MonthPickerRangeLayout::setOpenBookForm(std::function<void(const QWidget*)> open) {
    openBookForm() = std::move(open);
}

bool MonthPickerRangeLayout::hasOpenBookForm() { return bool(openBookForm()); }

// Discards all rows and builds them again from _logic, not just the changed label, because
// switching the mode can also add or remove the month start row.
void MonthPickerRangeLayout::rebuild() {
    kit::clearLayout(_rows);
    const auto addRow = [this](const QString& title, const QString& value, const QString& name,
                               std::function<void()> onTap) {
        auto* trailing = new QWidget;
        auto* tl = new QHBoxLayout(trailing);
        tl->setContentsMargins(0, 0, 0, 0);
        tl->setSpacing(metrics::space::xs);
        auto* v = new QLabel(value);
        // Shows the value literally; by default a label would render text that looks like markup
        // as rich text.
        v->setTextFormat(Qt::PlainText);
        v->setObjectName(name + QStringLiteral("Value"));
        AppTheme::watch(v,
                        [v] { applyTextStyle(v, AppTheme::current().bodyMedium.with(AppTheme::current().hintColor)); });
        tl->addWidget(v);
        tl->addWidget(buildArrowIndicator(this));
        QWidget* row =
            app_theme::buildListTitle(title, std::nullopt, {.onTap = std::move(onTap), .trailingWidget = trailing});
        row->setObjectName(name);
        _rows->addWidget(row);
        auto* line = new QWidget;
        line->setFixedHeight(1);
        AppTheme::watch(line, [line] {
            QPalette p = line->palette();
            p.setColor(QPalette::Window, AppTheme::current().dividerColor);
            line->setPalette(p);
            line->setAutoFillBackground(true);
        });
        _rows->addWidget(line);
    };
    addRow(S::of().book_display_mode(), _logic.getModeValue(), QStringLiteral("displayModeRow"), [this] {
        // The rows are rebuilt before the callback runs, so they already show the new mode when
        // the owner hears of it. The config is held in a local for that later call.
        const BookConfig c = _logic.switchMode();
        rebuild();
        if (_onChanged) _onChanged(c);
    });
    if (_logic.isMonth()) {
        addRow(S::of().book_range_title(), _logic.getRangeValue(), QStringLiteral("monthStartRow"), [this] {
            // Without the book form the picker stays as it is.
            if (!openBookForm()) {
                qCWarning(lcUi) << "month start date: no book form installed";
                return;
            }
            // The opener and the window are taken into locals before the route closes, so the call
            // after it needs nothing from this widget.
            const auto open = openBookForm();
            const QWidget* context = window();
            if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
            open(context);
        });
    }
}

// ---- the picker ----

ZVYearMonthPicker::ZVYearMonthPicker(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("yearMonthPicker"));
    // Comes before the rows and the first rebuildFace, since the rows' callback and the face both
    // go through _logic.
    _logic = std::make_unique<YearMonthPickerLogic>(
        _o.initial, YearMonthPickerLogic::Hooks{.onChange = _o.onChange, .changed = [this] { rebuildFace(); }});
    // As wide as a dialog, inside the window's edges.
    const QWidget* where = _o.context ? _o.context : this;
    const QMargins insets = ZVDialogReact::defaultInsetPadding(where);
    const int windowWidth = Responsive::windowSize(where).width();
    // The floor of 240 wins over the window: a window 300 wide with insets of 40 on both sides
    // leaves 220, and the picker is still 240 wide.
    setFixedWidth(std::max(240, std::min(metrics::size::dialogWidth, windowWidth - insets.left() - insets.right())));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    if (_o.showRangeConfig) {
        _range = new MonthPickerRangeLayout([this](const BookConfig& c) { _logic->onRangeConfigChanged(c); });
        _column->addWidget(_range);
    }
    rebuildFace();
}

// Null while another face is shown. The pointer is good only until the next rebuildFace, so
// callers should fetch it again after a pick.
ZVMonthPicker* ZVYearMonthPicker::monthPicker() const { return qobject_cast<ZVMonthPicker*>(_face); }
ZVYearPicker* ZVYearMonthPicker::yearPicker() const { return qobject_cast<ZVYearPicker*>(_face); }

void ZVYearMonthPicker::rebuildFace() {
    if (_face) {
        _column->removeWidget(_face);
        _face->hide();
        // Deletion waits for the event loop, so a rebuild started by a tap in the old face does
        // not destroy the button still handling its click. The face is hidden at once so that it
        // doesn't show beside the new one meanwhile.
        _face->deleteLater();
    }
    // Each case must set _face. A face value without a case would leave the old widget, already
    // due for deletion, to be added to the column again.
    switch (_logic->face()) {
    case YearMonthPickerLogic::month:
        _face =
            new ZVMonthPicker({.minYear = _o.minYear,
                               .maxYear = _o.maxYear,
                               .initialYear = _logic->monthFaceYear(),
                               .initialMonth = _logic->monthFaceMonth(),
                               .onSelected = [this](const DateFilter& f) { _logic->onMonthSelected(f.year, f.month); },
                               .context = _o.context},
                              this);
        break;
    case YearMonthPickerLogic::year:
        // Only the years of these dates matter. With currentDate left invalid, the year picker
        // falls back to selectedDate, so it reports 1 January of the tapped year, of which the
        // logic gets the year.
        _face = new ZVYearPicker({.firstDate = QDate(_o.minYear, 1, 1),
                                  .lastDate = QDate(_o.maxYear, 1, 1),
                                  .selectedDate = QDate(_logic->curDateFilter().year, 1, 1),
                                  .currentDate = {},
                                  .onChanged = [this](const QDate& d) { _logic->onYearSelected(d.year()); },
                                  .context = _o.context},
                                 this);
        break;
    case YearMonthPickerLogic::all: _face = _buildAllTimeTips(); break;
    }
    _column->addWidget(_face);
    // A child made under a parent that is already visible starts hidden, so it is shown here. For
    // the date faces the first show also sets the scroll position.
    _face->show();
}

QWidget* ZVYearMonthPicker::_buildAllTimeTips() {
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("allTimeTips"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(metrics::space::xxl, 64, metrics::space::xxl, 64);
    l->setSpacing(metrics::space::xl);
    auto* text = new QLabel(S::of().book_display_mode_all_guide());
    text->setWordWrap(true);
    text->setObjectName(QStringLiteral("allTimeGuide"));
    AppTheme::watch(text, [text] { applyTextStyle(text, AppTheme::current().bodyMedium); });
    l->addWidget(text);
    // This face has no dates to tap, so the button is how the all-time choice reaches the logic.
    auto* confirm = new ZVSecondaryButton(S::of().common_confirm(), [this] { _logic->onAllConfirmed(); });
    confirm->setObjectName(QStringLiteral("allTimeConfirm"));
    l->addWidget(confirm);
    return w;
}
