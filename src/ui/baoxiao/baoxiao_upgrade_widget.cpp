/*
 * Shows the upgrade card and the page around it, and runs the upgrade when its button is pressed.
 * A press goes through startUpgrade(), which guards against a second run, to a detached coroutine
 * that awaits the server and then reports back. That coroutine can outlive the card, so it owns
 * its callbacks and reaches the widget only through a QPointer.
 */
#include "ui/baoxiao/baoxiao_upgrade_widget.h"

#include "generated/s.h"
#include "ui/baoxiao/baoxiao_presenter.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zv_process_button.h"
#include "utils/crash/detach.h"

#include <QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace baoxiao_upgrade_widget_impl {
// A free function taking its arguments by value, so that they live in the coroutine's frame and
// stay usable after the card is destroyed.
QCoro::Task<void> runUpgrade(QPointer<BaoxiaoUpgradeWidget> self, std::function<void(bool)> done,
                             std::function<void()> end) {
    const bool ok = co_await BxPresenterImpl::upgrade();
    // Called even if the card is gone, since the upgrade took effect all the same. A failure is
    // not passed to the callback; it only makes the button usable again.
    if (ok && done) done(true);
    // Tested after done(), because that callback may replace the page and delete the card with it.
    if (self) end();
}
} // namespace baoxiao_upgrade_widget_impl

using namespace baoxiao_upgrade_widget_impl;

BaoxiaoUpgradeWidget::BaoxiaoUpgradeWidget(std::function<void(bool)> onUpgraded, QWidget* parent)
    : QWidget(parent), _onUpgraded(std::move(onUpgraded)) {
    setObjectName(QStringLiteral("baoxiaoUpgradeCard"));
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    col->setSpacing(metrics::space::m);
    col->addWidget(themedLabel(s.baoxiao_upgrade_title(), textformat::body.bold()));
    for (const QString& line : {s.baoxiao_upgrade_msg1(), s.baoxiao_upgrade_msg2(), s.baoxiao_upgrade_msg3()})
        col->addWidget(themedLabel(line, textformat::body));
    QLabel* note = themedLabel(s.baoxiao_upgrade_msg4(), textformat::body.in(ColorRole::NoteOrange));
    note->setObjectName(QStringLiteral("baoxiaoUpgradeNote"));
    col->addWidget(note);
    col->addSpacing(metrics::space::s);
    _button = new ProcessButton(s.baoxiao_upgrade_confirm(), [this] { startUpgrade(); });
    _button->setObjectName(QStringLiteral("baoxiaoUpgradeButton"));
    col->addWidget(_button);
}

void BaoxiaoUpgradeWidget::startUpgrade() {
    // The flag refuses further calls until the running one ends, also those that reach this public
    // method without the button.
    if (_busy) return;
    _busy = true;
    _button->setLoading(true);
    QPointer<BaoxiaoUpgradeWidget> self(this);
    // _onUpgraded is copied into the coroutine, so the callback does not depend on this widget's
    // lifetime.
    detach(runUpgrade(self, _onUpgraded,
                      [self] {
                          // Dereferenced without a test because runUpgrade() calls this only after
                          // checking the same pointer.
                          self->_busy = false;
                          self->_button->setLoading(false);
                      }),
           "reimbursement upgrade");
}

BxManagePageBeforeUpgrade::BxManagePageBeforeUpgrade(std::function<void(bool)> onUpgraded, QWidget* parent)
    : BasePage(parent) {
    setObjectName(QStringLiteral("bxManagePageBeforeUpgrade"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new ZVAppBar({.title = S::of().baoxiao_title(), .centerTitle = true}));
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    _card = new BaoxiaoUpgradeWidget(std::move(onUpgraded));
    v->addWidget(_card);
    // The stretch takes the spare height, keeping the card at the top when the page is taller than
    // it.
    v->addStretch(1);
    scroll->setWidget(body);
    col->addWidget(scroll, 1);
}
