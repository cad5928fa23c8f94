/*
 * Shows the picker and hands user input to DatePickerLogic, which owns the value and the mode.
 * When that state changes, the logic calls back into refresh(), which rereads it and updates the
 * title, the chips and, through showFace(), the visible face. The calendar lives as long as the
 * widget, while the time picker is built anew for each visit to its face. Colours are set apart
 * from this in restyle(), and eventFilter() tells the logic whether a page turn came from a tap on
 * a day.
 */
#include "ui/widget/date_picker_widget.h"

#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/icons/icon_set.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/timepicker/compat_date_picker.h"
#include "ui/widget/zv_chip.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtGui/QTextCharFormat>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

namespace date_picker_widget_impl {
constexpr double kTitleSize = 18;
constexpr int kQuickBottom = 24;

QPushButton* textButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFlat(true);
    // Enter presses a focused button, as Space does.
    b->setAutoDefault(true);
    b->setCursor(Qt::PointingHandCursor);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    return b;
}

// Sets both roles because labels draw with WindowText and buttons with ButtonText, so one helper
// serves the title and the two text buttons.
void setTextColor(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}
} // namespace date_picker_widget_impl

DatePickerWidget::DatePickerWidget(DatePickerOptions o, QWidget* parent)
    : QWidget(parent), _logic(std::make_unique<DatePickerLogic>(std::move(o))) {
    using namespace date_picker_widget_impl;
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::l, 0);
    col->setSpacing(metrics::space::s);

    auto* header = new QHBoxLayout;
    _cancel = textButton(S::of().common_cancel(), this);
    _cancel->setObjectName("datePickerCancel");
    _confirm = textButton(S::of().common_confirm(), this);
    _confirm->setObjectName("datePickerConfirm");
    _title = new QLabel(this);
    // A title is shown as given, even when it contains characters that look like markup.
    _title->setTextFormat(Qt::PlainText);
    _title->setObjectName("datePickerTitle");
    _title->setAlignment(Qt::AlignCenter);
    header->addWidget(_cancel);
    header->addStretch(1);
    header->addWidget(_title);
    header->addStretch(1);
    header->addWidget(_confirm);
    col->addLayout(header);
    connect(_cancel, &QPushButton::clicked, this, [this] { _logic->onCancel(); });
    connect(_confirm, &QPushButton::clicked, this, [this] { _logic->onConfirm(); });

    _calendar = new QCalendarWidget(this);
    _calendar->setObjectName("datePickerCalendar");
    _calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    _calendar->setGridVisible(false);
    // The range comes before the selection because the calendar bounds a selected date by its
    // range. calendarLast() is never before calendarFirst(), so the range is a valid one.
    _calendar->setDateRange(_logic->calendarFirst(), _logic->calendarLast());
    _calendar->setSelectedDate(_logic->currentValue().date());
    // The first page is set before currentPageChanged is connected, so opening the picker does not
    // start the guard that ignores picks after a page turn.
    _calendar->setCurrentPage(_logic->currentValue().date().year(), _logic->currentValue().date().month());
    // Mouse events of an item view arrive at its viewport, so the filter has to sit there and not
    // on the calendar.
    if (auto* view = _calendar->findChild<QAbstractItemView*>()) view->viewport()->installEventFilter(this);
    // A pick is a click or Enter; arrow and Page keys only move the selection.
    connect(_calendar, &QCalendarWidget::clicked, this, [this](QDate d) { _logic->onCalendarPicked(d); });
    connect(_calendar, &QCalendarWidget::activated, this, [this](QDate d) { _logic->onCalendarPicked(d); });
    connect(_calendar, &QCalendarWidget::currentPageChanged, this, [this](int, int) {
        // Dates get their format one page at a time, so a newly shown month has to be marked when
        // it appears.
        markOutOfRange();
        _logic->onShownMonthChanged(_dayTap);
    });

    // Starts as an empty holder; showFace() puts a time picker into it when that face is opened.
    _timeFace = new QWidget(this);
    auto* timeCol = new QVBoxLayout(_timeFace);
    timeCol->setContentsMargins(0, 0, 0, 0);
    _faces = new QStackedLayout;
    // The first widget added to a stacked layout becomes the current one, which matches the
    // logic's starting mode.
    _faces->addWidget(_calendar);
    _faces->addWidget(_timeFace);
    col->addLayout(_faces);

    _quickRow = new QWidget(this);
    _quickRow->setObjectName("datePickerQuickRow");
    auto* quick = new QHBoxLayout(_quickRow);
    quick->setContentsMargins(0, 0, 0, kQuickBottom);
    quick->addStretch(1);
    // Chips 0 to 2 pick today and the one or two days before it, their index being the number of
    // days back; chip 3 turns the face.
    for (int i = 0; i < 4; ++i) {
        _chips[i] = new ZVChip(QString(), _quickRow);
        _chips[i]->setObjectName(QString("datePickerChip%1").arg(i));
        quick->addWidget(_chips[i]);
        quick->addStretch(1);
        if (i < 3)
            connect(_chips[i], &ZVChip::clicked, this, [this, i] { _logic->onQuickPick(i); });
        else
            connect(_chips[i], &ZVChip::clicked, this, [this] { _logic->toggleMode(); });
    }
    col->addWidget(_quickRow);
    _quickRow->setVisible(_logic->options().showQuickSelect);

    // The guarded pointer turns to null when the widget is destroyed, so a call held elsewhere
    // would do nothing.
    QPointer<DatePickerWidget> self(this);
    _logic->changed = [self] {
        if (self) self->refresh();
    };
    // Comes last because restyle() and refresh() use the title, calendar and chips built above.
    AppTheme::watch(this, [this] { restyle(); });
    refresh();
}

// Cleared first, so that no change can call refresh() while the members are being torn down.
DatePickerWidget::~DatePickerWidget() { _logic->changed = nullptr; }

bool DatePickerWidget::eventFilter(QObject* o, QEvent* e) {
    // Qt turns the page to a grey day's month just before reporting the click on it.
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease ||
        e->type() == QEvent::MouseButtonDblClick) {
        // The flag lives until control returns to the event loop, long enough for a page turn made
        // while this mouse event is handled. Without it, a tap on a grey day would start the 200
        // ms guard and its own pick would be ignored.
        _dayTap = true;
        QTimer::singleShot(0, this, [this] { _dayTap = false; });
    }
    // The base class does not consume the event, so the calendar still receives it.
    return QWidget::eventFilter(o, e);
}

// Runs on each refresh but acts only when the mode differs from the one last shown, or when the
// time face has no picker yet.
void DatePickerWidget::showFace() {
    const DatePickerMode mode = _logic->mode();
    // A time change comes back here through refresh(); the mode check keeps the picker in use from
    // being replaced under the user's hand.
    if (mode == DatePickerMode::time && (!_time || _shownMode != mode)) {
        delete _time;
        // A new picker starts from the value now held, including a day just chosen.
        _time = new CompatTimePicker(_logic->currentValue(), _timeFace);
        _time->setObjectName("datePickerTime");
        _timeFace->layout()->addWidget(_time);
        // Only hour and minute are taken over; the date stays with the logic.
        connect(_time, &CompatTimePicker::timeChanged, this,
                [this](const QDateTime& v) { _logic->onTimeChanged(v.time().hour(), v.time().minute()); });
        connect(_time, &CompatTimePicker::confirmed, this, [this] { _logic->onConfirm(); });
        _faces->setCurrentWidget(_timeFace);
    } else if (mode == DatePickerMode::date && _shownMode != mode) {
        // The value may have moved to another day while the time face was open.
        _calendar->setSelectedDate(_logic->currentValue().date());
        _faces->setCurrentWidget(_calendar);
        if (_time) {
            // Deferred so that the picker can finish any event or signal it is still handling.
            _time->deleteLater();
            _time = nullptr;
        }
    }
    _shownMode = mode;
}

void DatePickerWidget::refresh() {
    showFace();
    _title->setText(_logic->title());
    // The short day names are for small phones, where four chips share a narrow row.
    const bool small = Responsive::isSmallPhone(this);
    const QString texts[3] = {small ? S::of().date_today_short() : S::of().date_today(),
                              small ? S::of().date_yesterday_short() : S::of().date_yesterday(),
                              small ? S::of().date_qiantian_short() : S::of().date_qiantian()};
    for (int i = 0; i < 3; ++i) {
        _chips[i]->setText(texts[i]);
        _chips[i]->setVisible(_logic->quickVisible(i));
        _chips[i]->setMarked(_logic->quickMarked(i));
    }
    // Wide enough for the label of either face, so the row keeps its place when the face turns.
    int chipWidth = 0;
    // Sets each label in turn just to measure it; the right one is restored after the loop. With
    // hints of 90 and 140 px the chip is at least 140 wide on both faces.
    for (DatePickerMode m : {DatePickerMode::date, DatePickerMode::time}) {
        _chips[3]->setText(_logic->timeChipLabel(m));
        chipWidth = std::max(chipWidth, _chips[3]->sizeHint().width());
    }
    _chips[3]->setText(_logic->timeChipLabel());
    _chips[3]->setMinimumWidth(chipWidth);
    // Without the time face there is nothing to turn to, so the chip is hidden.
    _chips[3]->setVisible(_logic->options().enableTime);
}

void DatePickerWidget::markOutOfRange() {
    // Qt draws a day out of the range on the plain background with the enabled text colour.
    QTextCharFormat off;
    off.setForeground(AppTheme::current().disabledColor);
    const QDate first(_calendar->yearShown(), _calendar->monthShown(), 1);
    // The grid also shows days of the neighbouring months, so the loop reaches past both ends: for
    // February 2026 it runs from 25 January to 15 March. The range is set once, so a date marked
    // here never needs its format cleared.
    for (QDate d = first.addDays(-7); d <= first.addMonths(1).addDays(14); d = d.addDays(1))
        if (d < _calendar->minimumDate() || d > _calendar->maximumDate()) _calendar->setDateTextFormat(d, off);
}

void DatePickerWidget::restyle() {
    using namespace date_picker_widget_impl;
    const ThemeData& t = AppTheme::current();
    QFont tf = _title->font();
    // Converts pixels to points at 96 dpi: 18 × 0.75 = 13.5.
    tf.setPointSizeF(kTitleSize * 0.75);
    _title->setFont(tf);
    setTextColor(_title, t.bodyLarge.color);
    setTextColor(_cancel, t.hintColor);
    setTextColor(_confirm, t.bodyLarge.color);

    // The calendar in the accent colour, light or dark after the theme.
    QPalette p = _calendar->palette();
    p.setColor(QPalette::Highlight, t.scheme.secondary);
    p.setColor(QPalette::HighlightedText, t.scheme.onSecondary);
    p.setColor(QPalette::Base, t.cardColor);
    p.setColor(QPalette::AlternateBase, t.cardColor);
    p.setColor(QPalette::Window, t.cardColor);
    p.setColor(QPalette::Text, t.bodyLarge.color);
    p.setColor(QPalette::WindowText, t.bodyLarge.color);
    p.setColor(QPalette::Button, t.cardColor);
    p.setColor(QPalette::ButtonText, t.bodyLarge.color);
    // Must follow the general Text colour, because setColor() without a group writes all groups,
    // the disabled one included.
    p.setColor(QPalette::Disabled, QPalette::Text, t.disabledColor);
    _calendar->setPalette(p);
    QTextCharFormat plain;
    plain.setForeground(t.bodyLarge.color);
    // Qt colours weekend days red by default; this gives them the same text colour as weekdays.
    for (Qt::DayOfWeek d : {Qt::Saturday, Qt::Sunday})
        _calendar->setWeekdayTextFormat(d, plain);
    QTextCharFormat head;
    head.setForeground(t.hintColor);
    head.setBackground(t.cardColor);
    _calendar->setHeaderTextFormat(head);
    // The marked dates hold the disabled colour of the former theme, so the shown page is marked
    // again; other pages get the new colour when they are turned to.
    markOutOfRange();
    // This is the name of a child inside Qt's calendar, so a missing bar is tolerated and merely
    // stays unstyled.
    if (auto* bar = _calendar->findChild<QWidget*>("qt_calendar_navigationbar")) {
        QPalette bp = bar->palette();
        bp.setColor(QPalette::Window, t.scheme.secondary);
        bp.setColor(QPalette::Base, t.scheme.secondary);
        bp.setColor(QPalette::WindowText, t.scheme.onSecondary);
        bp.setColor(QPalette::ButtonText, t.scheme.onSecondary);
        bp.setColor(QPalette::Text, t.scheme.onSecondary);
        bar->setPalette(bp);
        // A plain child widget does not paint its Window colour by itself, so the accent would not
        // show without this.
        bar->setAutoFillBackground(true);
    }
    // Qt's own arrows are green pictures; draw ours in the colour on the accent.
    const struct {
        const char* name;
        const char* glyph;
    } arrows[] = {{"qt_calendar_prevmonth", "chevron_left"}, {"qt_calendar_nextmonth", "chevron_right"}};
    for (const auto& a : arrows) {
        // These button names are also Qt's own; if one is not found, it is skipped.
        if (auto* b = _calendar->findChild<QToolButton*>(QLatin1String(a.name))) {
            // Rendered at the button's pixel ratio so that the arrow stays sharp on a scaled
            // display.
            b->setIcon(QIcon(QPixmap::fromImage(IconSet::render(QLatin1String(a.glyph), metrics::size::iconLarge,
                                                                t.scheme.onSecondary, b->devicePixelRatioF()))));
            b->setIconSize(QSize(metrics::size::iconLarge, metrics::size::iconLarge));
        }
    }
    update();
}
