/*
 * Covers the program with a lock page made of a blurred backdrop, the panel for the current lock
 * type and a navigator of its own. The constructor picks the panel and points the focus at it, and
 * the panel's result goes through _authCallback() to the owner. On being shown, the page looks up
 * through its parents for the program's navigator and grabs its picture, unless one was already
 * set.
 */
#include "ui/auth/local_auth_page.h"

#include "ui/auth/auth_panel_bio.h"
#include "ui/auth/auth_panel_code.h"
#include "ui/auth/auth_panel_logic.h"
#include "ui/auth/local_auth_error_sheet.h"
#include "ui/base/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "utils/events.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace local_auth_page_impl {

// Gaussian-like blur by shrinking and growing again with smoothing; sigma 6 at 1:1.
QImage blurred(const QImage& src) {
    if (src.isNull()) return {};
    constexpr int kShrink = 12;
    // A 1200 x 600 picture shrinks to 100 x 50, grows to 300 x 150 and then returns to full size,
    // each time with smoothing. The lower bound of 1 keeps sides shorter than 12 pixels from
    // becoming 0, which would give an empty image.
    const QSize small(std::max(1, src.width() / kShrink), std::max(1, src.height() / kShrink));
    QImage s = src.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    s = s.scaled(small * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return s.scaled(src.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace local_auth_page_impl

// The page's ground: the blurred program under the card colour at 90 %.
class LocalAuthPage::Backdrop : public QWidget {
public:
    explicit Backdrop(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("localAuthBackdrop"));
        // Qt does not clear the background for an opaque widget, so paintEvent() has to cover the
        // whole rectangle itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        AppTheme::watch(this, [this] { update(); });
    }
    void setPicture(const QImage& img) {
        _picture = local_auth_page_impl::blurred(img);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const ThemeData& t = AppTheme::current();
        // Painted first so that the ground is complete even before a picture has been set. The
        // picture is stretched to the current size, so a resize needs no new grab.
        p.fillRect(rect(), t.canvasColor);
        if (!_picture.isNull()) p.drawImage(rect(), _picture);
        QColor veil = t.cardColor;
        veil.setAlphaF(0.9);
        p.fillRect(rect(), veil);
    }

private:
    QImage _picture;
};

LocalAuthPage::LocalAuthPage(std::function<void(bool)> callback, QWidget* parent)
    : BasePage(parent), _callback(std::move(callback)) {
    setObjectName(QStringLiteral("localAuthPage"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    _backdrop = new Backdrop;
    auto* col = new QVBoxLayout(_backdrop);
    col->setContentsMargins(0, 0, 0, 0);
    // Null when no lock is set; the layout and both focus proxies below are skipped then.
    _content = buildContent();
    if (_content) col->addWidget(_content);
    // Sheets of the lock open on this navigator, inside the lock.
    _nav = new Navigator(_backdrop);
    _nav->setObjectName(QStringLiteral("localAuthNavigator"));
    l->addWidget(_nav);
    if (_content) {
        // Keys reach the panel, also after a sheet of the lock has closed.
        _backdrop->setFocusProxy(_content);
        setFocusProxy(_content);
    }
}

QWidget* LocalAuthPage::buildContent() {
    auto cb = [this](bool ok) { _authCallback(ok); };
    switch (LocalAuthPageLogic::content()) {
    case LockContent::Bio: return new AuthPanelBio(cb);
    case LockContent::Code: return new AuthPanelCode(false, cb);
    case LockContent::CodeWithBio: return new AuthPanelCode(true, cb);
    case LockContent::SignOutOnly: {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("localAuthSignOutOnly"));
        // A plain QWidget takes no focus by default, yet this box becomes the page's focus proxy,
        // so it needs a policy of its own.
        box->setFocusPolicy(Qt::StrongFocus);
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(0, 0, 0, 0);
        col->addStretch(1);
        auto* sheet = new LocalAuthErrorSheet(false);
        sheet->setMaximumWidth(metrics::size::dialogWidth + 2 * metrics::space::xl);
        col->addWidget(sheet, 0, Qt::AlignHCenter);
        col->addStretch(1);
        return box;
    }
    case LockContent::None: break;
    }
    return nullptr;
}

std::optional<BaseState::Handlers> LocalAuthPage::initEventBus() {
    // The root view follows sign-in changes; the page itself does nothing with them.
    return Handlers().on(events::accountChange, [](bool) {});
}

void LocalAuthPage::_authCallback(bool success) {
    if (_callback) _callback(success);
}

void LocalAuthPage::setBackdrop(const QImage& picture) {
    // Marks the picture as settled: later show events keep it, including one handed in before the
    // page was first shown.
    _backdropTaken = true;
    _backdrop->setPicture(picture);
}

void LocalAuthPage::showEvent(QShowEvent* e) {
    BasePage::showEvent(e);
    if (_backdropTaken) return;
    // The root view holds the program's navigator beside the cover this page lies on.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* nav = w->findChild<Navigator*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (nav->width() > 0) setBackdrop(nav->grab().toImage());
            break;
        }
    }
}

void LocalAuthPage::keyPressEvent(QKeyEvent* e) {
    // Accepting the event stops Qt from passing Escape on to the parent widgets.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    BasePage::keyPressEvent(e);
}

QWidget* LocalAuthPage::makeLockPage(std::function<void(bool)> done) {
    if (LocalAuthPageLogic::content() == LockContent::None) return nullptr;
    // Made without a parent, so the caller has to place it in the widget tree or delete it.
    return new LocalAuthPage(std::move(done));
}
