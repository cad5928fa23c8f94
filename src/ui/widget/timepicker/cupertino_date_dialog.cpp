/*
 * Shows a date picker with cancel and confirm buttons in a popup and hands the chosen date to a
 * callback. Both buttons close the popup's route through the navigator, but only confirm reads the
 * date and calls back.
 */
#include "ui/widget/timepicker/cupertino_date_dialog.h"

#include "generated/s.h"
#include "ui/base/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/timepicker/compat_date_picker.h"
#include "ui/widget/timepicker/custom_date_picker.h"
#include "utils/clock.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace date_utils {

// Returns what pushPopup gives, or 0 when the context has no navigator; in that case nothing is
// built and onConfirm never runs. Without a date the wheels start at the clock's current time.
int showCupertinoDatePicker(const QWidget* context, std::optional<QDateTime> date,
                            std::function<void(const QDateTime&)> onConfirm) {
    Navigator* nav = Navigator::of(context);
    if (!nav) return 0;
    auto* box = new QWidget;
    box->setObjectName("cupertinoDateDialog");
    box->setAutoFillBackground(true);
    box->setMinimumWidth(metrics::size::minSheetWidth);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::l);
    auto* picker = new CompatDatePicker(date.value_or(Clock::now()), box);
    col->addWidget(picker);
    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space::m);
    const ThemeData& t = AppTheme::current();
    QColor hintBg = t.hintColor;
    hintBg.setAlphaF(0.15f);
    QPushButton* cancel = ZVDialogReact::buildActionButton(S::of().common_cancel(), hintBg, t.hintColor, {});
    QPushButton* confirm =
        ZVDialogReact::buildActionButton(S::of().common_confirm(), t.scheme.secondary, t.scheme.onSecondary, {});
    cancel->setParent(box);
    confirm->setParent(box);
    cancel->setObjectName("cupertinoCancel");
    confirm->setObjectName("cupertinoConfirm");
    confirm->setDefault(true);
    row->addWidget(cancel, 1);
    row->addWidget(confirm, 1);
    col->addLayout(row);
    // The automatic background fill uses the palette's Window colour, so a theme change has to
    // rewrite that role.
    AppTheme::watch(box, [box] {
        QPalette p = box->palette();
        p.setColor(QPalette::Window, AppTheme::current().dialogColor);
        box->setPalette(p);
    });
    // The navigator may be gone by the time a button is clicked, so the handlers hold a guarded
    // pointer. With box as their context, the connections end when it is destroyed.
    QPointer<Navigator> guard(nav);
    QObject::connect(cancel, &QPushButton::clicked, box, [guard, box] {
        if (guard) guard->closeRouteOf(box);
    });
    QObject::connect(confirm, &QPushButton::clicked, box, [guard, box, picker, onConfirm] {
        // The date is read before the route is closed, since closing may take the box and its
        // picker away. onConfirm runs last, so whatever it opens comes after the close request for
        // this popup.
        const QDateTime chosen = picker->picker()->date();
        if (guard) guard->closeRouteOf(box);
        if (onConfirm) onConfirm(chosen);
    });
    return nav->pushPopup(box, {.name = "cupertino_date_picker"});
}

} // namespace date_utils
