/*
 * Draws a number pad of 4 by 4 cells and passes its clicks and keys to CalculatePanelLogic, which
 * is given the initial value and the save and change callbacks. A cell's index decides its look,
 * its place in the grid and what the logic is told on a click. The logic also supplies the margin
 * and cell ratio for the device class and orientation, which relayout() applies at the start and
 * on each resize. Keyboard events come in through onKeyboardInput(), and takesKey() answers
 * beforehand whether a key belongs to the pad.
 */
#include "ui/bill/submit/calculate_panel.h"

#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/icons/icon_set.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/list/row_painter.h"
#include "utils/clock.h"
#include "utils/zv_money_formatter.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGridLayout>
#include <cmath>

namespace calculate_panel_impl {

// Milliseconds between press and release from which a cell with a long-press handler runs it.
constexpr qint64 kLongPressMs = 500;

// Gives 0 for mobile, 1 for tablet and 2 for the rest, the numbers layoutFor() takes. Mobile is
// asked first and wins if both should hold.
int layoutClassOf(const QWidget* c) {
    if (Responsive::isMobile(c)) return 0;
    if (Responsive::isTablet(c)) return 1;
    return 2;
}

} // namespace calculate_panel_impl

using namespace calculate_panel_impl;

CalculateCell::CalculateCell(int index, Look look, QWidget* parent)
    : PressableWidget(parent), _index(index), _look(std::move(look)) {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Empty for a cell that shows a glyph; the panel names those cells itself.
    setAccessibleName(_look.text);
    // Colours are read while painting, so a theme change needs no more than a repaint.
    AppTheme::watch(this, [this] { update(); });
}

QSize CalculateCell::sizeHint() const { return {metrics::size::row * 2, metrics::size::row}; }
QSize CalculateCell::minimumSizeHint() const { return {metrics::size::iconLarge, metrics::size::iconLarge}; }

void CalculateCell::mousePressEvent(QMouseEvent* e) {
    _pressedAt = Clock::nowMs();
    PressableWidget::mousePressEvent(e);
}

void CalculateCell::mouseReleaseEvent(QMouseEvent* e) {
    // A long press is decided on release, with no timer running: 499 ms is still a click, 500 ms a
    // long press. The base class does not see that release, so no click follows, and the pressed
    // look has to be taken back by hand.
    if (_onLongPress && Clock::nowMs() - _pressedAt >= kLongPressMs) {
        setDown(false);
        _onLongPress();
        return;
    }
    PressableWidget::mouseReleaseEvent(e);
}

void CalculateCell::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), metrics::radius::m, metrics::radius::m);
    QColor fill = t.cardColor;
    if (isDown()) fill = fill.darker(110);
    p.fillPath(card, fill);
    if (hasFocus()) rowpaint::focusRing(p, card, {.color = t.scheme.secondary, .width = 1.5});
    // Disabled comes first, so that such a cell looks faded even if it has a colour of its own.
    // That colour is a function called on each paint and can therefore follow the theme.
    const QColor color = !isEnabled() ? t.hintColor : _look.color ? _look.color() : t.bodyLarge.color;
    // A glyph takes the place of the text. Its square is centred: in a cell 100 wide, an icon of
    // 24 would start at 38.
    if (!_look.glyph.isEmpty()) {
        const QRectF box(width() / 2.0 - metrics::size::iconLarge / 2.0,
                         height() / 2.0 - metrics::size::iconLarge / 2.0, metrics::size::iconLarge,
                         metrics::size::iconLarge);
        IconSet::paint(p, box, _look.glyph, color);
        return;
    }
    paintTextInColor(p, rect(), _look.text, _look.format, color, Qt::AlignCenter);
}

CalculatePanel::CalculatePanel(Options o, QWidget* parent)
    : QWidget(parent), _logic({.save = o.save, .change = o.change}, o.addAnotherEnabled, o.initialValue) {
    _grid = new QGridLayout(this);
    const S& s = S::of();
    for (int i = 0; i < 16; ++i) {
        CalculateCell::Look look;
        // Negative for a cell that holds no digit, so 0 must count as a digit here.
        const int digit = CalculatePanelLogic::digitOf(i);
        if (digit >= 0) {
            look.text = QString::number(digit);
        } else if (i == CalculatePanelLogic::kDelete) {
            look.glyph = QStringLiteral("backspace");
        } else if (i == CalculatePanelLogic::kMinus) {
            look.glyph = QStringLiteral("remove");
        } else if (i == CalculatePanelLogic::kPlus) {
            look.glyph = QStringLiteral("add");
        } else if (i == CalculatePanelLogic::kAddAnother) {
            look.text = s.record_another();
            look.format = textformat::body;
        } else if (i == CalculatePanelLogic::kSeparator) {
            look.text = ZVMoneyFormatter::decimalSeparator();
        } else if (i == CalculatePanelLogic::kSave) {
            look.text = s.common_save();
            look.format = textformat::titleLarge.bold();
            look.color = o.saveColor;
        }
        auto* c = new CalculateCell(i, look, this);
        // Glyph cells have no text to read out, and the separator is just a punctuation mark, so
        // they get spoken names. This comes before the tooltip, which copies the name.
        if (i == CalculatePanelLogic::kDelete) c->setAccessibleName(s.common_delete());
        if (i == CalculatePanelLogic::kMinus) c->setAccessibleName(s.a11_calculate_substract());
        if (i == CalculatePanelLogic::kPlus) c->setAccessibleName(s.a11_calculate_add());
        if (i == CalculatePanelLogic::kSeparator) c->setAccessibleName(s.a11_calculate_decimal_separator());
        if (!c->accessibleName().isEmpty()) c->setToolTip(c->accessibleName());
        connect(c, &QAbstractButton::clicked, this, [this, i] { _logic.onCellCallback(i); });
        // A click on this cell goes to the logic like the others; holding it clears everything.
        if (i == CalculatePanelLogic::kDelete) c->setOnLongPress([this] { _logic.clearAll(); });
        _cells << c;
        // Filled row by row: index 6 lands in row 1, column 2, counted from 0.
        _grid->addWidget(c, i / 4, i % 4);
    }
    // The logic already has the flag from the constructor; this call brings the cell in line, and
    // has to follow the loop that creates it.
    setAddAnotherEnabled(o.addAnotherEnabled);
    relayout();
}

void CalculatePanel::setAddAnotherEnabled(bool enabled) {
    // Disabling the cell alone would not do, because keyboard input reaches the logic without
    // passing through the cells.
    _logic.setAddAnotherEnabled(enabled);
    _cells[CalculatePanelLogic::kAddAnother]->setEnabled(enabled);
}

int CalculatePanel::getButtonMargin(const QWidget* context) {
    return CalculatePanelLogic::layoutFor(layoutClassOf(context), Responsive::isLandscape(context)).margin;
}

bool CalculatePanel::onKeyboardInput(QKeyEvent* e) {
    // An event of another type, such as a key release, is passed on as not pressed.
    const bool pressed = e->type() == QEvent::KeyPress;
    return _logic.onKeyboardInput(e->key(), e->modifiers(), e->text(), pressed);
}

bool CalculatePanel::takesKey(const QKeyEvent* e) {
    // Only asks which cell the key stands for and changes nothing; a negative answer means none.
    return CalculatePanelLogic::cellForKey(e->key(), e->modifiers(), e->text()) >= 0;
}

void CalculatePanel::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
}

void CalculatePanel::relayout() {
    const auto l = CalculatePanelLogic::layoutFor(layoutClassOf(this), Responsive::isLandscape(this));
    _grid->setContentsMargins(l.margin, 0, l.margin, l.margin);
    _grid->setSpacing(l.margin);
    // Four columns have five margins, three between them and two at the sides. At width 400 and
    // margin 8 that leaves 360, so 90 per cell, and a ratio of 1.5 makes it 60 high. The lower
    // bound of 1 covers a panel that is still too narrow.
    const int cellW = std::max(1, (width() - 5 * l.margin) / 4);
    // Never lower than the large icon, so that a glyph fits in the cell's height.
    const int cellH = std::max(metrics::size::iconLarge, int(std::lround(cellW / l.ratio)));
    for (CalculateCell* c : _cells)
        c->setFixedHeight(cellH);
}
