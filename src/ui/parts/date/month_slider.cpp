/*
 * Shows a strip of period chips tied to a shared provider. A click or key reaches tap(), which
 * writes to the provider; the watcher then runs build(), which marks the chips and scrolls when
 * the logic names a target. A scroll asked for while the strip is hidden waits in _pendingIndex
 * until showEvent(). The key cursor is separate from the selection: it moves with the keys and
 * taps, and its ring is shown only while the strip has focus.
 */
#include "ui/parts/date/month_slider.h"

#include "ui/theme/animation_switch.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/animation_utils.h"
#include "ui/widget/scroll/scroll_behavior_adaptive.h"
#include "utils/clock.h"

#include <QtCore/QPropertyAnimation>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <algorithm>

namespace month_slider_impl {
constexpr int kChipMargin = metrics::space::m; // before every chip
constexpr int kChipPadH = metrics::space::m;
// The chip's height: the strip less the room of the desktop scroll bar under it and a gap.
constexpr int kChipHeight = MonthSlider::kHeight - 2 * metrics::space::s - metrics::space::xs;

QFont chipFont(bool bold) {
    QFont f = AppTheme::current().bodyMedium.font();
    f.setPointSizeF(metrics::font::body);
    f.setBold(bold);
    return f;
}
} // namespace month_slider_impl

MonthSliderChip::MonthSliderChip(const DateFilter& period, QWidget* parent) : PressableWidget(parent), _period(period) {
    setText(MonthSliderLogic::chipLabel(period));
    setAccessibleName(text());
    // The mark is kept in _selected and set by build(). A checkable button would switch itself on
    // a click, before the provider had accepted anything.
    setCheckable(false);
    // The strip is one focus stop and handles the keys itself, so its chips take no focus.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void MonthSliderChip::setSelected(bool s) {
    // build() calls this for every chip, so unchanged ones skip the repaint.
    if (_selected == s) return;
    _selected = s;
    update();
}

void MonthSliderChip::setKeyCursor(bool on) {
    if (_keyCursor == on) return;
    _keyCursor = on;
    update();
}

QSize MonthSliderChip::sizeHint() const {
    using namespace month_slider_impl;
    // Measured bold, so marking a chip never moves the others.
    const QFontMetrics fm(chipFont(true));
    return {fm.horizontalAdvance(text()) + 2 * kChipPadH, std::max(kChipHeight, fm.height())};
}

void MonthSliderChip::paintEvent(QPaintEvent*) {
    using namespace month_slider_impl;
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor bg = _selected ? t.scheme.secondary : t.canvasColor;
    if (isDown()) bg = t.isDark() ? bg.lighter(130) : bg.darker(110);
    // The half-pixel inset keeps the smoothed edge inside the widget, and a radius of half the
    // height gives fully round ends.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = r.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(r, radius, radius);
    if (_keyCursor) {
        // On a selected chip the fill is already the secondary color, so the ring takes the text
        // color to stay visible.
        QPen ring(_selected ? AppTheme::color(ColorRole::OnAccent) : t.scheme.secondary);
        ring.setWidthF(metrics::space::hair);
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
    p.setFont(chipFont(_selected));
    p.setPen(_selected ? AppTheme::color(ColorRole::OnAccent) : t.bodyMedium.color);
    p.drawText(rect(), Qt::AlignCenter, text());
}

MonthSlider::MonthSlider(std::shared_ptr<StateProvider<DateFilter>> categoryDateProvider, Options o, QWidget* parent)
    : QWidget(parent), _provider(std::move(categoryDateProvider)), _o(o), _logic(Clock::now().toLocalTime().date()) {
    using namespace month_slider_impl;
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea;
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setFocusPolicy(Qt::NoFocus);
    _scroll->setWidgetResizable(true);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    ScrollBehaviorAdaptive::apply(_scroll, Qt::Horizontal);
    outer->addWidget(_scroll);

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(kChipMargin, 0, kChipMargin, 0);
    row->setSpacing(kChipMargin);
    _chips.reserve(_logic.chips().size());
    for (int i = 0; i < _logic.chips().size(); ++i) {
        auto* chip = new MonthSliderChip(_logic.chips()[i], content);
        // i is the chip's index in both _chips and the logic's list, so the indexes the logic
        // returns can be used on _chips directly.
        connect(chip, &QAbstractButton::clicked, this, [this, i] { tap(i); });
        row->addWidget(chip, 0, Qt::AlignVCenter);
        _chips << chip;
    }
    _scroll->setWidget(content);

    // Animates the scroll bar's own value, so the bar and the content move together.
    _anim = new QPropertyAnimation(_scroll->horizontalScrollBar(), "value", this);
    _anim->setDuration(kScrollMs);
    _anim->setEasingCurve(easeInOutCurve());

    // One watcher repaints every chip on a theme change.
    AppTheme::watch(this, [this] {
        for (auto* c : _chips) {
            c->updateGeometry();
            c->update();
        }
    });
    watchState(this, _provider, [this] { build(); });
    build();
    if (_o.initialYear >= 1) {
        // Put off to the event loop, so the strip can be laid out and shown first. With this as
        // the context, the call is dropped if the slider is deleted before then.
        QTimer::singleShot(0, this, [this] { scrollToYearMonth(_o.initialYear, _o.initialMonth); });
    }
}

QSize MonthSlider::sizeHint() const { return {_chips.isEmpty() ? kHeight : 8 * kHeight, kHeight}; }

QSize MonthSlider::minimumSizeHint() const { return {kHeight, kHeight}; }

bool MonthSlider::isScrolling() const { return _anim->state() == QAbstractAnimation::Running; }

void MonthSlider::build() {
    // Without a provider an empty filter is used. The reference holds a temporary copy for the
    // whole function, so a change of the provider meanwhile does not affect it.
    const DateFilter& present = _provider ? _provider->value() : DateFilter();
    for (auto* c : _chips)
        c->setSelected(MonthSliderLogic::isSelected(c->period(), present));
    if (auto target = _logic.onBuild(present)) {
        const int index = *target;
        // scrollDone() runs once the scroll has been started or put off, not when the animation
        // ends.
        QTimer::singleShot(0, this, [this, index] {
            scrollToIndex(index);
            _logic.scrollDone();
        });
    }
}

void MonthSlider::tap(int index) {
    if (!_provider || index < 0 || index >= _chips.size()) return;
    moveCursor(index);
    // An empty result leaves the provider alone. Chips are not marked here; that follows from
    // set() through the watcher and build().
    if (auto next = MonthSliderLogic::tapResult(_chips[index]->period(), _provider->value())) _provider->set(*next);
}

void MonthSlider::scrollToYearMonth(int year, int month) {
    if (auto i = _logic.indexOf(year, month)) scrollToIndex(*i);
}

void MonthSlider::scrollToIndex(int index) {
    if (index < 0 || index >= _chips.size()) return;
    if (!isVisible()) {
        // A hidden strip may not have its final width yet. Only the latest index is kept, so an
        // earlier waiting one is replaced.
        _pendingIndex = index;
        return;
    }
    // Forces a waiting layout to run now, as the chip's x() is read just below.
    _scroll->widget()->layout()->activate();
    // The target leaves one margin before the chip and is held within the bar's range: a chip at x
    // 900 with a maximum of 700 scrolls to 700.
    QScrollBar* bar = _scroll->horizontalScrollBar();
    // The chip's own place: chips differ in width.
    const int target = std::clamp(_chips[index]->x() - month_slider_impl::kChipMargin, bar->minimum(), bar->maximum());
    // Stopped before the value is read, so a new run starts from where the strip stands now.
    _anim->stop();
    if (bar->value() == target) return;
    _anim->setStartValue(bar->value());
    _anim->setEndValue(target);
    kit::startAnimation(_anim);
}

void MonthSlider::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!_pendingIndex) return;
    QTimer::singleShot(0, this, [this] {
        // Two quick shows can queue two of these calls; the first takes the index and the second
        // finds none.
        if (!_pendingIndex) return;
        const int index = *_pendingIndex;
        // Cleared before the scroll, because scrollToIndex() sets it again if the strip has been
        // hidden meanwhile.
        _pendingIndex.reset();
        scrollToIndex(index);
    });
}

void MonthSlider::moveCursor(int index) {
    if (_chips.isEmpty()) return;
    // Arrow keys therefore stop at the ends: with 12 chips, index 12 becomes 11 and -1 becomes 0.
    index = std::clamp<int>(index, 0, _chips.size() - 1);
    _chips[_cursor]->setKeyCursor(false);
    _cursor = index;
    // Without focus the cursor still moves, but silently, so the keys later start from the last
    // tapped chip if none is selected.
    if (hasFocus()) {
        _chips[_cursor]->setKeyCursor(true);
        _scroll->ensureWidgetVisible(_chips[_cursor], month_slider_impl::kChipMargin, 0);
    }
}

void MonthSlider::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    // Focus starts at the selected chip, the last one if several are marked, and otherwise where
    // the cursor was.
    int start = _cursor;
    for (int i = 0; i < _chips.size(); ++i)
        if (_chips[i]->selected()) start = i;
    moveCursor(start);
}

void MonthSlider::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    if (!_chips.isEmpty()) _chips[_cursor]->setKeyCursor(false);
}

void MonthSlider::keyPressEvent(QKeyEvent* e) {
    // In a right-to-left layout the next chip lies to the left, so the two arrow keys swap
    // direction.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (e->key()) {
    case Qt::Key_Left: moveCursor(_cursor + (rtl ? 1 : -1)); break;
    case Qt::Key_Right: moveCursor(_cursor + (rtl ? -1 : 1)); break;
    case Qt::Key_Home: moveCursor(0); break;
    case Qt::Key_End: moveCursor(_chips.size() - 1); break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: tap(_cursor); break;
    // Other keys go to the base class and skip the accept below, so a parent can still handle
    // them.
    default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}
