#include "ui/base/base.h"
#include "core/api_configs.h"
#include "ui/theme/metrics.h"

#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/decorations.h"
#include "ui/base/toast.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/zelvo_dialog.h"
#include "utils/log_categories.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QRandomGenerator>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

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

// The bottom form of a sheet: top corners rounded 12, content clipped to them.
class BottomSheet : public QWidget {
public:
    BottomSheet(QWidget* content, std::optional<QColor> bg) : _bg(bg) {
        setObjectName(QStringLiteral("bottomSheet"));
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, metrics::space::xsPlus, 0, 0);
        l->addWidget(content);
        AppTheme::watch(this, [this] { update(); });
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        const int h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w) : -1;
        return h >= 0 ? h : sizeHint().height();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        BoxDecoration{_bg.value_or(AppTheme::current().cardColor), std::nullopt, {12, 12, 0, 0}}.paint(p, rect());
    }

private:
    std::optional<QColor> _bg;
};

} // namespace base_impl

using namespace base_impl;

int openSheet(const QWidget* context, const std::function<QWidget*()>& builder, const SheetOptions& o) {
    Navigator* nav = Navigator::of(context);
    if (!nav || !builder) return 0;
    QWidget* view = builder();
    if (!view) return 0;
    if (!o.showAsDialog && !Responsive::isDesktop(nav)) {
        PopupOptions po;
        po.placement = PopupOptions::Placement::Bottom;
        if (o.isFullHeight) {
            po.minHeightFactor = 0.4;
            po.maxHeightFactor = 0.9;
        }
        return nav->pushPopup(new BottomSheet(view, o.backgroundColor), po);
    }
    ZVDialogReact::Options d;
    d.content = view;
    d.contentPadding = QMargins();
    return showZVDialog(nav, new ZVDialogReact(std::move(d)));
}

QCoro::Task<void> showSheet(const QWidget* context, std::function<QWidget*()> builder, SheetOptions o) {
    QPointer<Navigator> nav = Navigator::of(context);
    const int id = openSheet(context, builder, o);
    if (!nav || !id) co_return;
    co_await nav->closed(id);
}

void showConfirmCodeDialog(const QWidget* context, std::function<void()> onConfirmed, const ConfirmCodeOptions& o) {
    const QString code = QString::number(1000 + QRandomGenerator::global()->bounded(9000));
    const QString message = o.msgPrefix.value_or(QString()) + S::of().clear_book_confirm_msg() + code;
    auto controller = std::make_shared<TextEditingController>();
    auto handle = std::make_shared<RouteHandle>();
    QPointer<const QWidget> ctx(context);
    TextFieldDialogOptions to;
    to.message = message;
    to.keyboardType = KeyboardType::Number;
    to.confirmColor = AppTheme::current().scheme.error;
    to.keepDialogIfConfirm = true;
    to.textController = controller;
    to.barrierDismissible = false;
    std::weak_ptr<TextEditingController> weakController = controller;
    *handle = openTextFieldAlertDialog(
        context, o.title.value_or(S::of().common_warning()), std::nullopt, std::nullopt,
        [code, handle, weakController, ctx, onConfirmed](const QString& typed) {
            if (typed == code) {
                handle->close();
                if (onConfirmed) onConfirmed();
                return;
            }
            Toast::show(ctx, S::of().error_confirm_code_wrong());
            if (auto c = weakController.lock()) c->clear();
        },
        to);
}

QColor getBillColor(const QWidget*, int type, const BillColorOptions& o) {
    const bool on = UserApiConfigs::getMoneyColorFlag();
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
    auto* anim = new QPropertyAnimation(bar, "value", bar);
    anim->setDuration(1000);
    anim->setStartValue(bar->value());
    anim->setEndValue(0);
    anim->setEasingCurve(QEasingCurve::OutCirc);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}
