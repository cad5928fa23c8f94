/*
 * Builds the page that stands in for a web view: an app bar with back and close, a message and a
 * button that opens the address again. Decisions lie in the page's logic object, which keeps the
 * outcome of the last attempt; the page calls it on start or on a tap and then has to call
 * refreshBody to show the new outcome. In-app links come in through openFromLink, which turns
 * their query into page arguments and pushes a page onto the navigator.
 */
#include "ui/webview/webview_page.h"

#include "core/goto_handler.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/decorations.h"
#include "ui/base/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/zv_button_common.h"
#include "ui/widget/elided_label.h"
#include "utils/app_config.h"

#include <QtCore/QUrlQuery>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace webview_page_impl {

QString siteUrl() {
    const QString domain = AppConfig::string("links.web_domain");
    if (domain.isEmpty() || domain.contains(QStringLiteral("://"))) return domain;
    return QStringLiteral("https://") + domain;
}

} // namespace webview_page_impl

BaseWebViewPage::BaseWebViewPage(WebViewPageArgs args, QWidget* parent) : BasePage(parent), _logic(std::move(args)) {
    setObjectName(QStringLiteral("webViewPage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* back = new ZVBarIconButton(
        {.glyph = QStringLiteral("arrow_back"), .tooltip = S::of().a11y_back(), .onTap = [this] { _onBack(); }});
    back->setObjectName(QStringLiteral("webViewBack"));
    auto* close =
        new ZVBarIconButton({.glyph = QStringLiteral("close"), .tooltip = S::of().common_close(), .onTap = [this] {
                                 // The navigator is looked up at the tap, because the page is not
                                 // yet in one while its constructor runs.
                                 if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
                             }});
    close->setObjectName(QStringLiteral("webViewClose"));
    _bar = app_theme::buildAppBar(QString(), {.actions = {close}, .leading = back});
    root->addWidget(_bar);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("webViewBody"));
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(metrics::space::xl, metrics::space::xl, metrics::space::xl, metrics::space::xl);
    bl->setSpacing(metrics::space::l);
    bl->addStretch(1);
    _message = new QLabel;
    _message->setObjectName(QStringLiteral("webViewMessage"));
    _message->setWordWrap(true);
    _message->setAlignment(Qt::AlignCenter);
    bl->addWidget(_message);
    _open = new ZVButtonCommon({.text = S::of().feedback_link_sys_browser(), .onPressed = [this] {
                                    _logic.openInBrowser();
                                    // openInBrowser just records the result in the logic; without
                                    // this call the old message would stay on screen.
                                    refreshBody();
                                }});
    _open->setObjectName(QStringLiteral("webViewOpen"));
    bl->addWidget(_open, 0, Qt::AlignHCenter);
    bl->addStretch(2);
    root->addWidget(body, 1);

    // Later changes of the shared title arrive through the callback; the direct refreshTitle below
    // sets the first title from the page's own arguments or the shared value.
    _title = refreshTitleProvider().watch(this, [this] { refreshTitle(); });
    refreshTitle();
    refreshBody();
    AppTheme::watch(this, [this] {
        // Read inside the callback, so that each run takes the colours of the theme current at
        // that moment.
        const ThemeData& t = AppTheme::current();
        QPalette p = palette();
        p.setColor(QPalette::Window, t.canvasColor);
        setPalette(p);
        setAutoFillBackground(true);
        applyTextStyle(_message, t.bodyMedium.with(t.bodyMedium.color, metrics::font::body));
    });
}

// Gives the whole title even where the bar shows it shortened, and an empty string if the bar has
// no such label.
QString BaseWebViewPage::shownTitle() const {
    auto* label = _bar->findChild<ElidedLabel*>(QStringLiteral("appBarTitle"));
    return label ? label->fullText() : QString();
}

// _title is null until the watch call in the constructor has returned; until then the title comes
// from the page's arguments.
void BaseWebViewPage::refreshTitle() { _bar->setTitle(_logic.title(_title ? _title->value() : std::nullopt)); }

// Shows the message and button that fit the logic's state. The button stays available after a
// success or a failed start of the browser, where another try makes sense, but not for a refused
// address, which openInBrowser would turn down again.
void BaseWebViewPage::refreshBody() {
    switch (_logic.body()) {
    case WebViewPageLogic::Body::waiting:
        _message->clear();
        _message->hide();
        _open->hide();
        break;
    case WebViewPageLogic::Body::openedInBrowser:
        _message->setText(S::of().webview_opened_in_browser());
        _message->show();
        _open->show();
        break;
    case WebViewPageLogic::Body::browserFailed:
        _message->setText(S::of().webview_browser_failed());
        _message->show();
        _open->show();
        break;
    case WebViewPageLogic::Body::refused:
        _message->setText(S::of().webview_address_refused());
        _message->show();
        _open->hide();
        break;
    }
}

// The logic acts on the first start alone; on a later one the body is just drawn again from the
// kept state.
void BaseWebViewPage::onStart() {
    _logic.onFirstShow();
    refreshBody();
}

void BaseWebViewPage::_onBack() {
    _logic.onBack([this] {
        if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
    });
}

// A link without an address counts as handled and opens nothing, so the result is true. False
// means there was no widget or navigator to open the page in.
bool WebViewPage::openFromLink(QObject* context, const QUrlQuery& query) {
    const QString url = query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
    if (url.isEmpty()) return true;
    const QWidget* where = linkContext(context);
    if (!where || !Navigator::of(where)) return false;
    WebViewPageArgs args;
    args.siteUrl = webview_page_impl::siteUrl();
    // A link without a title leaves args.title unset; an empty title is passed on, and the logic
    // treats both alike.
    if (query.hasQueryItem(QStringLiteral("title")))
        args.title = query.queryItemValue(QStringLiteral("title"), QUrl::FullyDecoded);
    args.url = url;
    args.flag = true;
    gotoPage(where, new WebViewPage(std::move(args)));
    return true;
}

// Links to "webview" reach openFromLink through this entry, so it has to be registered before such
// a link is followed.
void WebViewPage::registerGotoTarget() {
    GotoHandler::instance().registerTarget(QStringLiteral("webview"), &WebViewPage::openFromLink);
}
