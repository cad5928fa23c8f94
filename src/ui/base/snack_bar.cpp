/*
 * Shows a message label along the bottom of a window and takes it away after a fixed time. The
 * label is a direct child of the window and is found again by its object name, so no pointer to it
 * is kept. The text and a running count live in globals that apply to all windows.
 */
#include "ui/base/snack_bar.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

namespace snack_bar_impl {

QString gLastSnack;
int gSnackCount = 0;

} // namespace snack_bar_impl

void SnackBar::show(const QWidget* context, const QString& text) {
    // Recorded ahead of the early return, so a call without a window or with empty text changes
    // these too.
    snack_bar_impl::gLastSnack = text;
    ++snack_bar_impl::gSnackCount;
    QWidget* win = context ? context->window() : nullptr;
    if (!win || text.isEmpty()) return;
    if (auto* old = win->findChild<QLabel*>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly)) {
        old->hide();
        // deleteLater leaves the old label among the children until the event loop runs. Without
        // its name, findChild can only meet the new one.
        old->setObjectName(QString());
        old->deleteLater();
    }
    auto* l = new QLabel(text, win);
    l->setTextFormat(Qt::PlainText);
    l->setObjectName(QStringLiteral("snackBar"));
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const int margin = metrics::space::l;
    const int width = std::max(120, win->width() - 2 * margin);
    l->setFixedWidth(width);
    l->setStyleSheet(QStringLiteral("QLabel#snackBar{background:%1;color:%2;border-radius:%3px;padding:%4px %5px;"
                                    "font-size:%6px;}")
                         .arg(AppTheme::color(ColorRole::ToastBackground).name(QColor::HexArgb),
                              AppTheme::color(ColorRole::OnAccent).name(QColor::HexArgb))
                         .arg(metrics::radius::s)
                         .arg(metrics::space::l)
                         .arg(metrics::space::l)
                         .arg(metrics::font::body));
    // Measured after the style sheet is set, since padding and font size change the height the
    // wrapped text needs.
    l->setFixedHeight(l->heightForWidth(width));
    l->move(margin, win->height() - l->height() - margin);
    l->raise();
    l->show();
    QPointer<QLabel> guard(l);
    // The label is the timer's context, so a bar replaced early takes its timer with it.
    QTimer::singleShot(kDurationMs, l, [guard] {
        if (guard) guard->deleteLater();
    });
}

QString SnackBar::last() { return snack_bar_impl::gLastSnack; }

QWidget* SnackBar::visibleIn(const QWidget* window) {
    if (!window) return nullptr;
    auto* l = window->findChild<QLabel*>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly);
    return l && l->isVisible() ? l : nullptr;
}
