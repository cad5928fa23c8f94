/*
 * Builds a year and month picker, puts it in a painted card and pushes that card as a centred
 * popup on the navigator found from the context. The picker gets one callback, which closes the
 * route holding the picker and only then hands the chosen filter to the caller. With no navigator
 * nothing is shown and the caller's callback does not run.
 */
#include "ui/parts/date/choose_month_sheet.h"

#include "ui/base/decorations.h"
#include "ui/base/navigator.h"
#include "ui/parts/date/zv_year_month_picker.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "utils/clock.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>
#include <memory>

namespace choose_month_sheet_impl {

// The dialog's card: the picker on the card colour with rounded corners.
class PickerCard : public QWidget {
public:
    explicit PickerCard(QWidget* content) {
        setObjectName(QStringLiteral("monthPickerDialog"));
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, metrics::space::s, 0, metrics::space::s);
        l->addWidget(content);
        AppTheme::watch(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::current().dialogColor);
        p.drawRoundedRect(QRectF(rect()), metrics::radius::l, metrics::radius::l);
    }
};

} // namespace choose_month_sheet_impl

void showMonthPicker(const QWidget* context, const DateFilter& initial, std::function<void(const DateFilter&)> onPicked,
                     const MonthPickerOptions& o) {
    Navigator* nav = Navigator::of(context);
    if (!nav) return;
    // With no limit given, a clock in 2024 passes 2034 to the picker as the last year.
    const int maxYear = o.maxYear.value_or(Clock::now().date().year() + 10);
    // The callback is needed to construct the picker, so it can't hold the picker's pointer yet:
    // it shares this empty QPointer, which is filled right after construction. The QPointer goes
    // null if the picker is deleted; then the close is skipped but the pick is still reported.
    auto self = std::make_shared<QPointer<ZVYearMonthPicker>>();
    // Closes the dialog that holds the picker, then reports.
    auto report = [self, onPicked = std::move(onPicked)](const DateFilter& f) {
        if (*self) {
            if (Navigator* n = Navigator::of(*self)) n->closeRouteOf(*self);
        }
        if (onPicked) onPicked(f);
    };
    auto* picker = new ZVYearMonthPicker({.showRangeConfig = o.showRangeConfig,
                                          .initial = initial,
                                          .onChange = report,
                                          .maxYear = maxYear,
                                          .context = nav});
    *self = picker;
    PopupOptions po;
    po.name = QStringLiteral("month_picker");
    po.placement = PopupOptions::Placement::Center;
    po.insets = ZVDialogReact::defaultInsetPadding(nav);
    nav->pushPopup(new choose_month_sheet_impl::PickerCard(picker), po);
}
