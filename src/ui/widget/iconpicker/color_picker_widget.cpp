/*
 * Shows a palette as a sideways scrolling row of round buttons and reports the one tapped. Each
 * click leads to tap(), which stores the colour, marks that one entry as chosen and then calls the
 * callback. The row's event filter sits on the entries and on the scroll viewport, and turns wheel
 * turns, arrow keys and focus changes into scrolling or focus moves. Moving the focus does not
 * choose a colour.
 */
#include "ui/widget/iconpicker/color_picker_widget.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/iconpicker/icon_picker_logic.h"
#include "ui/widget/list/row_painter.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace color_picker_widget_impl {
// The ring space is kept on each side of the dot whether or not it is chosen, so the larger entry
// is 28 + 2 * 8 = 44 px and still fits the row's 56 px.
constexpr int kDot = 24, kChosenDot = 28, kRing = 8;
constexpr double kRingAlpha = 0.15;
constexpr int kFocusPen = 2;
} // namespace color_picker_widget_impl

ColorPickerEntry::ColorPickerEntry(QColor color, QWidget* parent) : PressableWidget(parent), _color(color) {
    setObjectName(QStringLiteral("colorPickerEntry"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(color.name(QColor::HexRgb));
    setToolTip(color.name(QColor::HexRgb));
    AppTheme::watch(this, [this] { update(); });
}

void ColorPickerEntry::setChosen(bool chosen) {
    // An unchanged state returns early, so tap() can call this on the whole row and only the
    // entries that differ are laid out and painted again.
    if (_chosen == chosen) return;
    _chosen = chosen;
    // The size hint depends on _chosen, so the layout must be told as well; update() alone would
    // repaint at the old size.
    updateGeometry();
    update();
}

QSize ColorPickerEntry::sizeHint() const {
    using namespace color_picker_widget_impl;
    // This gives 40 px for a plain entry and 44 px for the chosen one.
    const int side = (_chosen ? kChosenDot : kDot) + 2 * kRing;
    return {side, side};
}

void ColorPickerEntry::paintEvent(QPaintEvent*) {
    using namespace color_picker_widget_impl;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.setPen(Qt::NoPen);
    if (_chosen) {
        // The alpha is set on a copy, so the dot drawn over the ring keeps the full colour.
        QColor ring = _color;
        ring.setAlphaF(float(kRingAlpha));
        p.setBrush(ring);
        p.drawEllipse(r);
    }
    const double d = _chosen ? kChosenDot : kDot;
    // The dot is centred by arithmetic: in a 44 px entry the centre is 22, so a 28 px dot runs
    // from 8 to 36.
    const QRectF dot(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
    p.setBrush(_color);
    p.drawEllipse(dot);
    if (hasFocus()) rowpaint::focusRingEllipse(p, r, {.width = kFocusPen});
}

ColorPickerWidget::ColorPickerWidget(std::optional<QColor> initial, std::function<void(const QColor&)> onChange,
                                     QWidget* parent)
    : QWidget(parent), _chosen(std::move(initial)), _onChange(std::move(onChange)) {
    setObjectName(QStringLiteral("colorPicker"));
    setFixedHeight(kHeight);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _area = new QScrollArea;
    _area->setObjectName(QStringLiteral("colorPickerScroll"));
    _area->setFrameShape(QFrame::NoFrame);
    // The row widget grows with the viewport, and the trailing stretch then keeps the entries
    // packed at the left.
    _area->setWidgetResizable(true);
    // The row scrolls by wheel, trackpad and focus; a bar would not fit its 56 px.
    _area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _area->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget "
                                        "{ background: transparent; }"));
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("colorPickerRow"));
    row->setAutoFillBackground(false);
    row->setAttribute(Qt::WA_TranslucentBackground);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(metrics::space::m, 0, metrics::space::m, 0);
    l->setSpacing(metrics::space::xs);
    // A start colour that is not found gives -1, which matches no entry, so the row begins with
    // nothing chosen.
    const int chosen = iconPickerPaletteIndex(_chosen);
    const QList<QColor>& palette = iconPickerPalette();
    for (int i = 0; i < palette.size(); ++i) {
        auto* e = new ColorPickerEntry(palette[i]);
        e->setChosen(i == chosen);
        // Arrow keys and focus changes arrive at the entries, not at this widget, so each entry
        // needs the filter.
        e->installEventFilter(this);
        connect(e, &QAbstractButton::clicked, this, [this, i] { tap(i); });
        l->addWidget(e, 0, Qt::AlignVCenter);
        _entries << e;
    }
    l->addStretch(1);
    _area->setWidget(row);
    _area->viewport()->setAutoFillBackground(false);
    _area->viewport()->installEventFilter(this);
    outer->addWidget(_area);
}

int ColorPickerWidget::chosenIndex() const { return iconPickerPaletteIndex(_chosen); }

void ColorPickerWidget::tap(int index) {
    // The method is public, so an index outside the row is ignored and nothing is reported.
    if (index < 0 || index >= _entries.size()) return;
    _chosen = _entries[index]->color();
    for (int i = 0; i < _entries.size(); ++i)
        _entries[i]->setChosen(i == index);
    // The callback runs last, when chosen() and the entries already show the new colour. Tapping
    // the chosen colour again reports it again.
    if (_onChange) _onChange(*_chosen);
}

bool ColorPickerWidget::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Wheel && watched == _area->viewport()) {
        // A plain wheel scrolls the row sideways.
        auto* w = static_cast<QWheelEvent*>(e);
        const int dy = w->angleDelta().y();
        // An event with a sideways part is left to the scroll area.
        if (dy != 0 && w->angleDelta().x() == 0) {
            QScrollBar* bar = _area->horizontalScrollBar();
            // Half the delta is used: a step of 120 moves the row 60 px to the left, and -120
            // moves it 60 px to the right. The scroll bar holds the value within its range, and it
            // works although it is not displayed.
            bar->setValue(bar->value() - dy / 2);
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress) {
        // The viewport is watched too; it is not in the list, so it gives -1 and its keys pass on.
        const int i = _entries.indexOf(static_cast<ColorPickerEntry*>(watched));
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (i >= 0 && (key == Qt::Key_Left || key == Qt::Key_Right)) {
            // The ends do not wrap: Left on the first entry stays at 0, and the key is still
            // consumed.
            const int next = std::clamp(i + (key == Qt::Key_Left ? -1 : 1), 0, int(_entries.size()) - 1);
            _entries[next]->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    if (e->type() == QEvent::FocusIn) {
        // The event is not consumed, so the entry also handles its focus itself.
        if (auto* entry = qobject_cast<ColorPickerEntry*>(watched)) _area->ensureWidgetVisible(entry, 0, 0);
    }
    return QWidget::eventFilter(watched, e);
}
