/*
 * Chooses what the home shows: a notice to sign in again when the login needs a refresh, or else
 * the form that fits the window. HomePage makes that choice at the start and after account events,
 * and replaces its content only when the answer changes. Within the forms, HomeForms makes a
 * second choice by window size and builds only the form in use, a phone page or a split form with
 * a menu beside the content.
 */
#include "ui/home_page/home_page.h"

#include "core/account_manager.h"
#include "generated/s.h"
#include "logic/account/login_completion_logic.h"
#include "logic/doors/home_parts.h"
#include "ui/base/base.h"
#include "ui/home_page/home_startup_tasks.h"
#include "ui/home_page/leftside/left_side.h"
#include "ui/home_page/tabbar/home_page_for_mobile.h"
#include "ui/parts/account/account_widgets.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/responsive/width_response_frame.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zv_process_button.h"
#include "utils/events.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace home_page_impl {

constexpr int kMenuWidth = 160;
constexpr int kMenuMaxWidth = 200;

// The page background behind the forms (the 1-unit gap of the desktop form shows it).
class Canvas : public QWidget {
public:
    Canvas() {
        AppTheme::watch(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), AppTheme::current().canvasColor);
    }
};

// An empty box whose layout is filled later. HomeForms hands three of them to its base class and
// puts a form into the current one only, so the forms not in use are not built.
QWidget* holder() {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    return w;
}

} // namespace home_page_impl

// ---- TokenRefreshCompatWidget

TokenRefreshCompatWidget::TokenRefreshCompatWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tokenRefreshCompat"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    col->addWidget(new WidthResponsiveFrame([](QWidget*) {
        const S& s = S::of();
        auto* body = new QWidget;
        auto* l = new QVBoxLayout(body);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(metrics::space::m);
        l->addStretch(1);
        QLabel* title = themedLabel(s.token_refresh_tips_title(), textformat::headline);
        title->setAlignment(Qt::AlignCenter);
        l->addWidget(title);
        QLabel* text = themedLabel(s.token_refresh_tips_content(), textformat::body.in(TextColor::Hint));
        text->setAlignment(Qt::AlignCenter);
        l->addWidget(text);
        l->addWidget(new ProcessButton(s.token_refresh_logon(), [body] {
            // Signing out rebuilds the home later; the notice is still here for the push.
            AccountManager::instance().onLogout();
            // Opening the sign-in is an optional hook, so it is checked before the call.
            if (homeParts().openSignIn) homeParts().openSignIn(body);
        }));
        l->addStretch(1);
        return account_widgets::card(body);
    }));
}

// ---- HomeForms

HomeForms::HomeForms(QWidget* parent)
    : ResponsiveView(home_page_impl::holder(), home_page_impl::holder(), home_page_impl::holder(), parent) {
    setObjectName(QStringLiteral("homeForms"));
}

void HomeForms::formChanged() {
    const QSize s = Responsive::windowSize(this);
    // Desktop is tested before tablet, and phone is what remains when neither fits.
    const Form f = Responsive::isDesktop(s) ? Form::Desktop : Responsive::isTablet(s) ? Form::Tablet : Form::Phone;
    // Resizing within one form keeps the widgets and their state; only a change of form, or having
    // no content yet, builds anew.
    if (f == _form && _content) return;
    _form = f;
    if (_content) {
        // Deletion waits for the event loop, so the old form is hidden now; otherwise both could
        // be seen in the meantime.
        _content->hide();
        _content->deleteLater();
    }
    QWidget* form = nullptr;
    if (f == Form::Phone)
        form = new HomePageForMobile;
    else
        form = new HomeSplitForm(f == Form::Desktop);
    QWidget* h = current();
    if (h && h->layout()) h->layout()->addWidget(form);
    // A layout shows a child added to a shown parent only after the next paint; this one belongs
    // in the frame being built.
    if (h && h->isVisible()) form->show();
    _content = form;
}

// ---- HomeSplitForm

HomeSplitForm::HomeSplitForm(bool desktop, QWidget* parent) : QWidget(parent) {
    setObjectName(desktop ? QStringLiteral("homeDesktop") : QStringLiteral("homeTablet"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(desktop ? metrics::size::divider : 0);
    auto* menu = new PcLeftSide(desktop);
    menu->setMinimumWidth(home_page_impl::kMenuWidth);
    menu->setMaximumWidth(home_page_impl::kMenuMaxWidth);
    menu->setFixedWidth(home_page_impl::kMenuWidth);
    row->addWidget(menu);
    // The menu is fixed at 160 units and this side takes all the rest: in a row 1000 wide it gets
    // 840, less the spacing.
    row->addWidget(new MainRightContentDelegate, 1);
}

// ---- HomePage

HomePage::HomePage(QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("homePage"));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    auto* canvas = new home_page_impl::Canvas;
    canvas->setObjectName(QStringLiteral("homeCanvas"));
    auto* l = new QVBoxLayout(canvas);
    l->setContentsMargins(0, 0, 0, 0);
    _layout->addWidget(canvas);
    // From here on _layout means the canvas's layout, no longer the page's. rebuild() adds its
    // content through it, so this must come before the first rebuild() or the content would land
    // beside the canvas instead of on it.
    _layout = l;
    start();
    rebuild();
    // Scheduled last, when the page already has its content.
    home_startup_tasks::schedule(this);
}

// Both events only ask the question again. Their flag is ignored, and rebuild() does nothing when
// the answer is the same, so an account change by itself keeps the forms.
std::optional<BaseState::Handlers> HomePage::initEventBus() {
    return Handlers().on(events::accountChange, [this](bool) { rebuild(); }).on(events::accountRefresh, [this](bool) {
        rebuild();
    });
}

// Null while the notice is shown, so callers have to check.
HomeForms* HomePage::forms() const { return qobject_cast<HomeForms*>(_content.data()); }

void HomePage::rebuild() {
    const bool notice = LoginTokenRefresher::needRefresh();
    // The first call always builds, since there is no content to compare with yet.
    if (_content && notice == _notice) return;
    _notice = notice;
    if (_content) {
        // The old content leaves the layout and is hidden at once, but lives until control returns
        // to the event loop. A call that began in one of its own widgets can therefore finish.
        _layout->removeWidget(_content);
        _content->hide();
        _content->deleteLater();
    }
    if (notice)
        _content = new TokenRefreshCompatWidget;
    else
        _content = new HomeForms;
    _layout->addWidget(_content);
}
