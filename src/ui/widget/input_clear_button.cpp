/*
 * Paints an icon button of fixed size and handles its click in two steps: the controller's text is
 * emptied first, so onClear already finds it empty. The colour is read from the current theme at
 * each paint.
 */
#include "ui/widget/input_clear_button.h"

#include "generated/s.h"
#include "ui/icons/icon_set.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/text_editing_controller.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

InputClearButton::InputClearButton(Options o, QWidget* parent) : PressableWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("inputClear"));
    setFixedSize(20, 20);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(S::of().a11y_clear());
    setToolTip(S::of().a11y_clear());
    // Either option may be left empty; its step is then skipped and the other still runs.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_o.controller) _o.controller->setText(QString());
        if (_o.onClear) _o.onClear();
    });
    // A repaint is enough here, since no colour is stored.
    AppTheme::watch(this, [this] { update(); });
}

void InputClearButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = AppTheme::current();
    IconSet::paint(p, QRectF(rect()), QStringLiteral("cancel"), t.hintColor);
    if (hasFocus()) rowpaint::focusRingEllipse(p, QRectF(rect()), {.width = 1.5});
}
