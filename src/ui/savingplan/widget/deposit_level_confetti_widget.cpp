/*
 * Shows a celebration for a reached savings level: a popper emoji, a title and message split from
 * one text, a Close button and a confetti burst. showDepositLevelDialog() wraps the widget in a
 * dialog route, and Close asks the Navigator to end that route. Showing the widget takes the focus
 * and starts the burst, and hiding it stops the burst; _started limits it to one start per widget.
 */
#include "ui/savingplan/widget/deposit_level_confetti_widget.h"

#include "generated/s.h"
#include "ui/base/navigator.h"
#include "ui/savingplan/data/saving_plan_level_logic.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/button/zv_button_secondary.h"
#include "ui/widget/confetti/confetti_view.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/text/themed_label.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace deposit_level_confetti_widget_impl {

constexpr TextFormat kLevelPopper = textformat::headline.withWeight(400);
constexpr int kLevelPopperScale = 2;

} // namespace deposit_level_confetti_widget_impl

using namespace deposit_level_confetti_widget_impl;

DepositLevelConfettiWidget::DepositLevelConfettiWidget(const QString& text, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("depositLevelConfetti"));
    const SavingPlanLevelText parts = SavingPlanLevelText::split(text);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::xl, metrics::space::xl, metrics::space::xl, metrics::space::l);
    col->setSpacing(metrics::space::m);
    auto* popper = themedLabel(QStringLiteral("\U0001F389"), kLevelPopper, false);
    // Changes a copy of the label's themed font, so that only the pixel size differs: twice that
    // of the headline role.
    QFont f = popper->font();
    f.setPixelSize(int(pixelSizeOf(kLevelPopper.role)) * kLevelPopperScale);
    popper->setFont(f);
    popper->setAlignment(Qt::AlignCenter);
    col->addWidget(popper);
    _title = themedLabel(parts.title, textformat::titleLarge.bold());
    _title->setObjectName(QStringLiteral("depositLevelTitle"));
    _title->setAlignment(Qt::AlignCenter);
    col->addWidget(_title);
    _message = themedLabel(parts.message, textformat::body.in(TextColor::Subtitle));
    _message->setObjectName(QStringLiteral("depositLevelMessage"));
    _message->setAlignment(Qt::AlignCenter);
    col->addWidget(_message);
    QPointer<DepositLevelConfettiWidget> self(this);
    auto* close = new ZVSecondaryButton(S::of().common_close(), [self] {
        if (!self) return;
        // Closes the route that holds this widget, whichever it is; outside a Navigator the button
        // does nothing.
        if (Navigator* nav = Navigator::of(self)) nav->closeRouteOf(self);
    });
    close->setObjectName(QStringLiteral("depositLevelClose"));
    _close = close;
    col->addWidget(close);
    // Not added to the layout, so it takes no room from the texts. As the last child created, it
    // is stacked above the others.
    _confetti = new ConfettiView(this);
}

DepositLevelConfettiWidget::~DepositLevelConfettiWidget() = default;

QString DepositLevelConfettiWidget::title() const { return _title->text(); }
QString DepositLevelConfettiWidget::message() const { return _message->text(); }

// May run several times for one widget: the focus goes to Close on each showing, the confetti
// starts only on the first.
void DepositLevelConfettiWidget::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    _close->setFocus();
    // The dialog route gives the focus to its first control once shown; Close takes it back.
    QPointer<QWidget> close = _close;
    // A zero timer fires once control is back in the event loop. With this as its context, it is
    // dropped if the widget is destroyed first.
    QTimer::singleShot(0, this, [close] {
        if (close) close->setFocus();
    });
    if (_started) return;
    _started = true;
    _confetti->start();
}

// _started stays true, so showing the widget again after this does not restart the burst.
void DepositLevelConfettiWidget::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    _confetti->stop();
}

int showDepositLevelDialog(const QWidget* context, const QString& text) {
    ZVDialogReact::Options o;
    o.content = new DepositLevelConfettiWidget(text);
    // The widget's own layout already has margins; padding from the dialog would add to them.
    o.contentPadding = QMargins();
    return showZVDialog(context, new ZVDialogReact(std::move(o)),
                        {.barrierDismissible = false, .name = QStringLiteral("savingLevel")});
}
