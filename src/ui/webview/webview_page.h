#pragma once

#include "ui/base/base_state.h"
#include "ui/webview/webview_page_logic.h"

#include <QtWidgets/QWidget>
#include <memory>

class QLabel;
class QObject;
class QUrlQuery;
class ZVAppBar;
class ZVButtonCommon;

// A page for a web address. There is no embedded web view in this build: on its first showing
// the page hands the address to the system browser, says so and offers to open it again. The
// title bar follows the shared document title, else the page's title.
class BaseWebViewPage : public BasePage {
    Q_OBJECT
public:
    explicit BaseWebViewPage(WebViewPageArgs args, QWidget* parent = nullptr);

    ZVAppBar* appBar() const { return _bar; }
    QLabel* message() const { return _message; }
    ZVButtonCommon* openButton() const { return _open; }
    QString shownTitle() const;

protected:
    void onStart() override;
    void _onBack();

private:
    void refreshTitle();
    void refreshBody();

    WebViewPageLogic _logic;
    std::shared_ptr<WebTitleState> _title;
    ZVAppBar* _bar = nullptr;
    QLabel* _message = nullptr;
    ZVButtonCommon* _open = nullptr;
};

class WebViewPage : public BaseWebViewPage {
    Q_OBJECT
public:
    using BaseWebViewPage::BaseWebViewPage;

    // The "webview" target of the in-app links: the link's "url" (required) and "title".
    static bool openFromLink(QObject* context, const QUrlQuery& query);
    static void registerGotoTarget();
};
