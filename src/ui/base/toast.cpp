/*
 * Shows a short message as a label over a window, placed by the style's edge and offset, and
 * removes it after the style's duration. The label is a direct child of the window, found again by
 * its object name. What was last asked for is kept in globals shared by all windows, which last
 * and shownCount read.
 */
#include "ui/base/toast.h"
#include "ui/base/accessibility.h"
#include "ui/base/toast_label.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

namespace toast_impl {

Toast::Record gLast;
int gCount = 0;

// Goes from the context's window to the active one, then to the first visible top-level widget.
// Null when the application shows nothing.
QWidget* pickWindow(const QWidget* context) {
    if (context) return context->window();
    if (QWidget* w = QApplication::activeWindow()) return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) return w;
    return nullptr;
}

} // namespace toast_impl

using namespace toast_impl;

void Toast::show(const QWidget* context, const QString& text, const ToastStyle& o) {
    // Recorded before the checks below, so a call that finds no window or has empty text still
    // raises the count and becomes the last record.
    gLast = {text, o.kind, o.durationMs, ++gCount};
    QWidget* win = pickWindow(context);
    if (!win || text.isEmpty()) return;
    // One toast at a time: a new one replaces the one on screen.
    if (auto* old = win->findChild<QLabel*>(QStringLiteral("toast"), Qt::FindDirectChildrenOnly)) {
        old->hide();
        // The old label stays a child until the event loop deletes it; clearing its name keeps
        // later lookups from finding it.
        old->setObjectName(QString());
        old->deleteLater();
    }
    auto* l = new ToastLabel(text, win);
    l->setTextFormat(Qt::PlainText);
    l->setObjectName(QStringLiteral("toast"));
    kit::setAccessibleRole(l, QAccessible::AlertMessage);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    // Four fifths of the window, but at least 120: a window 400 wide allows 320, one 100 wide
    // still 120.
    l->setMaximumWidth(std::max(120, win->width() * 4 / 5));
    const QColor bg =
        AppTheme::color(o.kind == ToastStyle::Kind::Error ? ColorRole::ToastError : ColorRole::ToastBackground);
    l->setStyleSheet(QStringLiteral("QLabel#toast{background:%1;color:%2;border-radius:%3px;padding:%4px %5px;"
                                    "font-size:%6px;}")
                         .arg(bg.name(QColor::HexArgb), AppTheme::color(ColorRole::OnAccent).name(QColor::HexArgb))
                         .arg(metrics::radius::m)
                         .arg(metrics::space::rowVertical)
                         .arg(metrics::space::l)
                         .arg(metrics::font::body));
    // The size has to be settled after the style sheet, whose padding and font size count, and
    // before the position is worked out from it.
    l->adjustSize();
    const int x = (win->width() - l->width()) / 2;
    int y = (win->height() - l->height()) / 2;
    if (o.edge == ToastStyle::Edge::Top) y = o.offset;
    // The offset counts upwards here: a window 600 high, a label of 40 and an offset of 20 give y
    // = 540.
    if (o.edge == ToastStyle::Edge::Bottom) y = win->height() - l->height() - o.offset;
    l->move(x, y);
    l->raise();
    l->show();
    // A screen reader speaks the message.
    kit::announceAlert(l);
    QPointer<QLabel> guard(l);
    // A negative duration counts as 0. With the label as context, the timer ends with a label that
    // is replaced early.
    QTimer::singleShot(std::max(0, o.durationMs), l, [guard] {
        if (guard) guard->deleteLater();
    });
}

Toast::Record Toast::last() { return gLast; }
int Toast::shownCount() { return gCount; }

QWidget* Toast::visibleIn(const QWidget* window) {
    if (!window) return nullptr;
    auto* l = window->findChild<QLabel*>(QStringLiteral("toast"), Qt::FindDirectChildrenOnly);
    // A label in a hidden window is not reported either, since isVisible needs its parents to be
    // visible.
    return l && l->isVisible() ? l : nullptr;
}
