/*
 * Pushes pages onto the navigator found from a widget, picks amount colours by bill type and
 * scrolls a list back to its start. The page helpers look up the Navigator and delete the page
 * when there is none; otherwise they push it, and gotoPage4Variant also waits on the id that the
 * push gave. The colours depend on one process-wide switch function, which setMoneyColorSwitch
 * stores and getBillColor calls afresh.
 */
#include "ui/base/base.h"
#include "ui/theme/animation_switch.h"
#include "ui/theme/metrics.h"

#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/decorations.h"
#include "ui/theme/app_theme.h"
#include "utils/log_categories.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QRandomGenerator>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

// Without a navigator the page is deleted here, so a caller must not use its pointer after the
// call.
void gotoPage(const QWidget* context, QWidget* page, const QString& routeName) {
    Navigator* nav = Navigator::of(context);
    if (!nav) {
        qCWarning(lcUi, "gotoPage: no navigator for the page");
        delete page;
        return;
    }
    nav->push(page, routeName);
}

const QWidget* linkContext(QObject* context) {
    if (auto* w = qobject_cast<QWidget*>(context)) return w;
    if (QWidget* w = QApplication::activeWindow()) return w;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && Navigator::of(w)) return w;
    }
    return nullptr;
}

void gotoPageWithRouteName(const QWidget* context, QWidget* page) {
    gotoPage(context, page, QString::fromLatin1(kBatchModifyRouteName));
}

QCoro::Task<std::optional<QVariant>> gotoPage4Variant(const QWidget* context, QWidget* page, QString routeName) {
    QPointer<Navigator> nav = Navigator::of(context);
    if (!nav) {
        delete page;
        co_return std::nullopt;
    }
    const int id = nav->push(page, routeName);
    co_return co_await nav->closed(id);
}

namespace base_impl {
std::function<bool()>& moneyColorSwitch() {
    static std::function<bool()> isOn;
    return isOn;
}
} // namespace base_impl

void setMoneyColorSwitch(std::function<bool()> isOn) { base_impl::moneyColorSwitch() = std::move(isOn); }

QColor getBillColor(const QWidget*, int type, const BillColorOptions& o) {
    const auto& isOn = base_impl::moneyColorSwitch();
    // An unset switch counts as on. Type 0 then gives red and type 1 green; when the function
    // returns false the two swap, while the neutral, blue and refund colours stay the same.
    const bool on = !isOn || isOn();
    const QColor red = colorOf(ColorRole::AmountRed, o.isDark);
    const QColor green = colorOf(ColorRole::AmountGreen, o.isDark);
    switch (type) {
    case 0:
    case 7:
    case 10: return on ? red : green;
    case 1:
    case 6:
    case 11: return on ? green : red;
    case 4:
    case 9: return colorOf(ColorRole::AmountNeutral, o.isDark);
    case 5:
    case 21:
    case 22: return colorOf(ColorRole::AmountBlue, o.isDark);
    case 20: return colorOf(ColorRole::AmountRefund, o.isDark);
    default: return AppTheme::current().bodyLarge.color;
    }
}

void commonScrollToTop(QAbstractScrollArea* area) {
    if (!area || !area->verticalScrollBar()) return;
    QScrollBar* bar = area->verticalScrollBar();
    if (bar->maximum() <= bar->minimum() && bar->value() == 0) return;
    // The bar is the animation's parent, so destroying the list in the middle of a scroll ends the
    // animation too.
    auto* anim = new QPropertyAnimation(bar, "value", bar);
    anim->setDuration(1000);
    anim->setStartValue(bar->value());
    anim->setEndValue(0);
    anim->setEasingCurve(QEasingCurve::OutCirc);
    kit::startAnimation(anim, QAbstractAnimation::DeleteWhenStopped);
}
