/*
 * Shows the year window as a title between two arrow buttons. The logic object owns the years and
 * the bounds; a tap moves it, and rebuild() then copies its state into the title and the arrows.
 * The theme watcher handles font and colours separately, and both paths take their colours from
 * foreground().
 */
#include "ui/widget/yearswitch/range_year_switch_widget.h"

#include "generated/s.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "utils/clock.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

RangeYearSwitchWidget::RangeYearSwitchWidget(Options o, QWidget* parent)
    : QWidget(parent), _color(o.color),
      _logic(Clock::now().toLocalTime().date().year(),
             {.minYear = o.minYear, .maxYear = o.maxYear, .onChange = std::move(o.onChange)}) {
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The colour is a function of the logic's state, so the button can ask for it anew and dim at
    // the bound.
    _left = new ZVBarIconButton({.glyph = QStringLiteral("chevron_left"),
                                 .color = [this](const ThemeData&) { return foreground(_logic.canGoLeft()); },
                                 .tooltip = S::of().a11y_previous(),
                                 .onTap =
                                     [this] {
                                         // onChange runs inside this call, before rebuild(): a
                                         // callback gets the new years as its argument, while
                                         // title() still returns the old text.
                                         _logic._goLeft();
                                         rebuild();
                                     }});
    _right = new ZVBarIconButton({.glyph = QStringLiteral("chevron_right"),
                                  .color = [this](const ThemeData&) { return foreground(_logic.canGoRight()); },
                                  .tooltip = S::of().a11y_next(),
                                  .onTap =
                                      [this] {
                                          _logic._goRight();
                                          rebuild();
                                      }});
    _title = new QLabel;
    _title->setTextFormat(Qt::PlainText);
    _title->setAlignment(Qt::AlignCenter);
    row->addWidget(_left);
    row->addWidget(_title);
    row->addWidget(_right);
    AppTheme::watch(this, [this] {
        const ThemeData& t = AppTheme::current();
        _title->setFont(t.appBarTitle.font());
        QPalette pal = _title->palette();
        pal.setColor(QPalette::WindowText, foreground(true));
        _title->setPalette(pal);
        _left->update();
        _right->update();
    });
    // The logic reports nothing at the start, so the title and the arrows' enabled state are first
    // filled in here.
    rebuild();
}

QColor RangeYearSwitchWidget::foreground(bool enabled) const {
    const ThemeData& t = AppTheme::current();
    QColor c = _color ? *_color : t.appBarForeground;
    // Scales the colour's own alpha instead of replacing it, so a translucent colour dims too: 0.5
    // becomes 0.19.
    if (!enabled) c.setAlphaF(c.alphaF() * 0.38);
    return c;
}

QString RangeYearSwitchWidget::title() const { return _title->text(); }

void RangeYearSwitchWidget::rebuild() {
    _title->setText(_logic._getTitle());
    // The accessible name is set separately from the text, so it has to be renewed with each move.
    _title->setAccessibleName(_title->text());
    _left->setEnabled(_logic.canGoLeft());
    _right->setEnabled(_logic.canGoRight());
    _left->update();
    _right->update();
}
