/*
 * Draws the drag handle and the hint label of a sort page. The handle only paints and takes focus;
 * the dragging and key handling come from the event filter that ReorderableListView installs on
 * it.
 */
#include "ui/widget/reorder/sort_handle_widget.h"

#include "generated/s.h"
#include "ui/base/decorations.h"
#include "ui/icons/icon_set.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/list/row_painter.h"

#include <QtGui/QPainter>

namespace sort_handle_widget_impl {
constexpr int kIcon = metrics::size::iconLarge;
constexpr int kPadH = metrics::space::l;
constexpr int kPadV = metrics::space::hair;
} // namespace sort_handle_widget_impl

SortHandleWidget::SortHandleWidget(QWidget* parent) : QWidget(parent) {
    using namespace sort_handle_widget_impl;
    setObjectName(QStringLiteral("sortHandle"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    setToolTip(S::of().category_sort_by_drag());
    setAccessibleName(toolTip());
    // The size is fixed to the hint, so a row's layout can't stretch the handle away from its
    // picture.
    setFixedSize(sizeHint());
    AppTheme::watch(this, [this] { update(); });
}

QSize SortHandleWidget::sizeHint() const {
    using namespace sort_handle_widget_impl;
    // Padding counts on both sides: an icon of 24 with 16 and 2 gives 56 by 28.
    return {kIcon + 2 * kPadH, kIcon + 2 * kPadV};
}

void SortHandleWidget::paintEvent(QPaintEvent*) {
    using namespace sort_handle_widget_impl;
    QPainter p(this);
    const ThemeData& t = AppTheme::current();
    const double dpr = devicePixelRatioF();
    // Rendered in device pixels and drawn into a logical rectangle, which keeps it sharp: 24 at a
    // ratio of 1.5 becomes 36 pixels.
    const QSize px(qRound(kIcon * dpr), qRound(kIcon * dpr));
    QImage img = IconSet::renderAsset(QString::fromLatin1(kImage), px, t.hintColor);
    // A null image means the asset gave no picture, so the fallback is drawn.
    if (img.isNull()) img = IconSet::fallback(px, t.hintColor);
    p.drawImage(QRectF(kPadH, kPadV, kIcon, kIcon), img);
    if (hasFocus()) rowpaint::focusRing(p, QRectF(rect()), metrics::radius::s);
}

void SortHandleWidget::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    // Repaints so that the focus ring appears, and focusOutEvent does the same to remove it.
    update();
}

void SortHandleWidget::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    update();
}

SortTipsWidget::SortTipsWidget(QWidget* parent) : QLabel(S::of().category_sort_by_drag(), parent) {
    setObjectName(QStringLiteral("sortTips"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setContentsMargins(0, metrics::space::m, 0, metrics::space::m);
    AppTheme::watch(this, [this] { applyTextStyle(this, AppTheme::current().bodySmall); });
}
