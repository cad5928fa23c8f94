/*
 * Shows the typed-twice PIN set-up as a widget and runs it in a sheet. Digits travel from the pad
 * to the logic, which answers through the nested View by updating the title, the error line and
 * the marks. The sheet's coroutine shares an optional string with the completion callback: the
 * callback fills it and closes the route, and the coroutine stores the PIN after the sheet has
 * ended.
 */
#include "ui/auth/local_auth_code_set_widget.h"

#include "generated/s.h"
#include "ui/auth/local_auth_code_set_logic.h"
#include "ui/base/base.h"
#include "ui/base/decorations.h"
#include "ui/base/navigator.h"
#include "ui/parts/auth/pin_code_panel.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/tipssheet/tips_sheet_frame.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <memory>

// Writes straight to the widget's labels and marks without null checks, so showStep() may be
// called only once the constructor has made all three.
class LocalAuthCodeSetWidget::View : public ILocalAuthCodeSetView {
public:
    explicit View(LocalAuthCodeSetWidget* w) : _w(w) {}
    void showStep(int step, int filled, bool error) override {
        _w->_step->setText(step == 1 ? S::of().security_code_step_1() : S::of().security_code_step_2());
        _w->_error->setText(error ? S::of().security_code_step_error() : QString());
        _w->_marks->setFilled(filled);
    }

private:
    LocalAuthCodeSetWidget* _w;
};

LocalAuthCodeSetWidget::LocalAuthCodeSetWidget(std::function<void(const QString&)> onCompleted, QWidget* parent)
    : QWidget(parent), _view(std::make_unique<View>(this)) {
    setObjectName(QStringLiteral("localAuthCodeSetWidget"));
    // The logic keeps a plain pointer to the view. _view is declared first in the class, so it is
    // created before the logic and destroyed after it.
    _logic = std::make_unique<LocalAuthCodeSetLogic>(_view.get(), std::move(onCompleted));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::l, metrics::space::xl, metrics::space::l, metrics::space::xl);
    col->setSpacing(metrics::space::m);
    _step = new QLabel;
    _step->setTextFormat(Qt::PlainText);
    _step->setObjectName(QStringLiteral("codeSetStep"));
    _step->setAlignment(Qt::AlignCenter);
    _step->setWordWrap(true);
    _error = new QLabel;
    _error->setTextFormat(Qt::PlainText);
    _error->setObjectName(QStringLiteral("codeSetError"));
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    _marks = new AuthCodeMarks({.size = 16, .spacing = metrics::space::l, .check = false});
    _pad = new PinCodePanel([this](const QString& d) { _logic->onKey(d); });
    col->addWidget(_step);
    col->addWidget(_error);
    col->addSpacing(metrics::space::s);
    col->addWidget(_marks, 0, Qt::AlignHCenter);
    col->addSpacing(metrics::space::l);
    col->addWidget(_pad);
    // Focus given to this widget goes on to the pad, so the holder need not know about the pad.
    setFocusProxy(_pad);
    AppTheme::watch(this, [this] {
        const ThemeData& t = AppTheme::current();
        applyTextStyle(_step, t.bodyMedium.with(std::nullopt, metrics::font::title));
        applyTextStyle(_error, t.bodySmall.with(t.scheme.error));
        // The error line keeps its room, so the pad does not jump when it shows.
        _error->setMinimumHeight(_error->fontMetrics().height());
    });
    // The logic renders only in response to keys, so the opening state, step 1 with no marks and
    // no error, is drawn here by hand.
    _view->showStep(1, 0, false);
}

// Defined here because View and LocalAuthCodeSetLogic are incomplete types in the header, and
// unique_ptr needs the full types to delete them.
LocalAuthCodeSetWidget::~LocalAuthCodeSetWidget() = default;

QCoro::Task<bool> startPinCodeSetup(const QWidget* context) {
    // Shared between this coroutine and the pad's callback, so the value lives as long as either
    // holds it. It stays empty until a PIN has been entered twice.
    auto chosen = std::make_shared<std::optional<QString>>();
    // The builder is a named local and the sheet's task is made in a statement of its own: a
    // capturing temporary inside the co_await expression had its captures destroyed twice (GCC
    // 12), which freed `chosen` while the pad still held it.
    const std::function<QWidget*()> build = [chosen]() -> QWidget* {
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("pinSetupSheet"));
        auto* col = new QVBoxLayout(holder);
        col->setContentsMargins(0, 0, 0, 0);
        // A guarded pointer, since the callback must not look for a navigator through a holder
        // that has already been deleted.
        QPointer<QWidget> self(holder);
        col->addWidget(new LocalAuthCodeSetWidget([chosen, self](const QString& pin) {
            *chosen = pin;
            if (!self) return;
            if (auto* nav = Navigator::of(self)) nav->closeRouteOf(self);
        }));
        col->addWidget(buildSafeAreaEmpty());
        return holder;
    };
    QCoro::Task<void> sheet = showSheet(context, build);
    co_await std::move(sheet);
    // Tests whether the optional holds a value, not the text in it: a sheet closed before
    // completion leaves it empty, and nothing is stored.
    if (!*chosen) co_return false;
    const bool stored = LocalAuthCodeSetLogic::storeChosenPin(**chosen);
    (*chosen)->fill(u'0');
    co_return stored;
}
