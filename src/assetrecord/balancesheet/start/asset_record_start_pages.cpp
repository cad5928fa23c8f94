/*
 * Walks a user through three guide pages and then sets up asset records on the server. The first
 * page keeps its position in _index, and every move goes through _onPageChanged so that the dots
 * and the button label follow it. On the last page the button opens the init page and hands it the
 * onStarted callback. That page sends its request once it is started, shows either a spinner or a
 * Retry button, and on success saves the start time, turns the module on, closes itself and runs
 * the callback.
 */
#include "assetrecord/balancesheet/start/asset_record_start_pages.h"

#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/network/api/asset_line_api.h"
#include "generated/s.h"
#include "logic/state/home_state_provider.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/icons/icon_set.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/zv_button_common.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/pageview/dot_page_indicator.h"
#include "ui/widget/pageview/stack_slide.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/tipssheet/simple_tips_sheet.h"
#include "utils/crash/detach.h"
#include "utils/kv.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace asset_record_start_pages_impl {

// Key of the per-user integer that _checkInit saves once the server has accepted the start.
constexpr auto kStartTimeKey = "asset_record_init_time";
// Side of the square guide picture in logical pixels; picture() multiplies it by the screen's
// pixel ratio.
constexpr int kPictureSize = 120;

// Renders the asset in device pixels and then tags the pixmap with the ratio, so it takes 120
// logical pixels and stays sharp. At a ratio of 1.5 the image is 180 by 180 pixels. A null host
// counts as ratio 1.
QLabel* picture(const QString& name, const QWidget* host) {
    auto* l = new QLabel;
    l->setObjectName(QStringLiteral("guidePicture"));
    l->setAlignment(Qt::AlignCenter);
    const double dpr = host ? host->devicePixelRatioF() : 1.0;
    QPixmap pm = QPixmap::fromImage(
        IconSet::renderAsset(name, QSize(int(kPictureSize * dpr), int(kPictureSize * dpr)), std::nullopt));
    // Without the ratio the label would lay the pixmap out at its device size, 180 instead of 120
    // in the example above.
    pm.setDevicePixelRatio(dpr);
    l->setPixmap(pm);
    l->setMinimumHeight(kPictureSize);
    return l;
}

// One guide page: a picture, a bold title and its paragraphs, scrolling when taller.
QWidget* guidePage(const QString& image, const QString& title, const QList<QWidget*>& parts, const QWidget* host) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body follow the viewport's size, so it uses the full width and the stretch below
    // can absorb spare height.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(metrics::space::xl, metrics::space::l, metrics::space::xl, metrics::space::l);
    col->setSpacing(metrics::space::m);
    col->addWidget(picture(image, host));
    QLabel* t = themedLabel(title, textformat::titleLarge.bold());
    t->setObjectName(QStringLiteral("guideTitle"));
    col->addWidget(t);
    for (QWidget* w : parts)
        col->addWidget(w);
    // Keeps the parts together at the top when the page is shorter than the viewport.
    col->addStretch(1);
    // Set after the body has its layout and widgets, as QScrollArea requires; the scroll area then
    // owns the body.
    scroll->setWidget(body);
    return scroll;
}

// A bold heading with its hint text close below, in a box of its own so that the page's wider
// spacing doesn't separate the two.
QWidget* pair(const QString& heading, const QString& text) {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(metrics::space::xs);
    col->addWidget(themedLabel(heading, textformat::body.bold()));
    col->addWidget(themedLabel(text, textformat::body.in(TextColor::Hint)));
    return box;
}

// Closes the route that holds the page. Does nothing when the page has no navigator above it.
void closeOf(QWidget* page) {
    if (Navigator* nav = Navigator::of(page)) nav->closeRouteOf(page);
}

} // namespace asset_record_start_pages_impl

using namespace asset_record_start_pages_impl;

// Builds the app bar, the stack of guide pages and the bottom bar. The handlers hold a guarded
// pointer to the page instead of a bare this, so one that runs after the page is gone returns
// without touching it.
AssetRecordSettingPage::AssetRecordSettingPage(std::function<void()> onStarted, QWidget* parent)
    : BasePage(parent), _onStarted(std::move(onStarted)) {
    setObjectName(QStringLiteral("assetRecordSettingPage"));
    setFocusPolicy(Qt::StrongFocus);
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new ZVAppBar({.automaticallyImplyLeading = false,
                                 .backgroundColor = QColor(Qt::transparent), // the page shows through
                                 .withDivider = false}));
    _pages = new QStackedWidget;
    _pages->setObjectName(QStringLiteral("guidePages"));
    _pages->addWidget(guidePage(QStringLiteral("asset_record_guide_start.svg"), s.asset_record_welcome(),
                                {themedLabel(s.asset_record_guide_1(), textformat::body)}, this));
    QPointer<AssetRecordSettingPage> self(this);
    auto* demo = new ZVTapRow;
    demo->setObjectName(QStringLiteral("balanceSheetDemo"));
    demo->setBackground(QColor(Qt::transparent));
    auto* dl = new QHBoxLayout(demo);
    dl->setContentsMargins(0, metrics::space::xs, 0, metrics::space::xs);
    dl->addWidget(themedLabel(s.balance_sheet_demo(), textformat::body.in(TextColor::Accent), false));
    dl->addStretch(1);
    demo->setAccessibleName(s.balance_sheet_demo());
    // The texts are fetched again inside the builder, because the reference s belongs to the
    // constructor and isn't captured.
    demo->setOnTap([self] {
        if (!self) return;
        openSheet(self, [] {
            const S& t = S::of();
            return new SimpleTipsSheet({.title = t.balance_sheet_title_guide(), .text = t.balance_sheet_wiki_origin()});
        });
    });
    _pages->addWidget(guidePage(QStringLiteral("asset_record_guide_balance_sheet.svg"), s.balance_sheet_title_guide(),
                                {themedLabel(s.balance_sheet_wiki(), textformat::body),
                                 pair(s.balance_sheet_asset(), s.balance_sheet_asset_hint()),
                                 pair(s.balance_sheet_liability(), s.balance_sheet_liability_hint()),
                                 pair(s.balance_sheet_simplify(), s.balance_sheet_simplify_hint()), demo},
                                this));
    _pages->addWidget(guidePage(
        QStringLiteral("asset_record_guide_asset_line.svg"), s.asset_line(),
        {themedLabel(s.asset_line_wiki_1(), textformat::body), themedLabel(s.asset_line_wiki_2(), textformat::body)},
        this));
    col->addWidget(_pages, 1);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::l, metrics::space::l);
    auto* close = new ZVTapRow;
    close->setObjectName(QStringLiteral("guideClose"));
    close->setBackground(QColor(Qt::transparent));
    auto* cl = new QHBoxLayout(close);
    cl->setContentsMargins(metrics::space::s, metrics::space::xs, metrics::space::s, metrics::space::xs);
    cl->addWidget(themedLabel(s.common_close(), textformat::body.bold().in(TextColor::Hint), false));
    close->setAccessibleName(s.common_close());
    close->setOnTap([self] {
        if (self) closeOf(self);
    });
    bar->addWidget(close);
    bar->addStretch(1);
    // The 3 must match the number of pages added above. The last index, 2, is also written out in
    // the Next handler, gotoNextPage and _onPageChanged, so adding a page means changing them
    // together.
    _dots = new DotPageIndicator(3, [self](int i) {
        if (self) self->gotoPageAt(i, kDotSlideMs);
    });
    bar->addWidget(_dots);
    bar->addStretch(1);
    auto* next = new ZVTapRow;
    next->setObjectName(QStringLiteral("guideNext"));
    next->setBackground(QColor(Qt::transparent));
    auto* nl = new QHBoxLayout(next);
    nl->setContentsMargins(metrics::space::s, metrics::space::xs, metrics::space::s, metrics::space::xs);
    _nextLabel = themedLabel(s.common_next(), textformat::body.bold().in(TextColor::Accent), false);
    nl->addWidget(_nextLabel);
    // The same button serves both purposes: on index 0 and 1 it moves on, on index 2 it starts the
    // set-up.
    next->setOnTap([self] {
        if (!self) return;
        if (self->_index >= 2)
            self->_onStart();
        else
            self->gotoNextPage();
    });
    _next = next;
    bar->addWidget(next);
    col->addLayout(bar);
    // Must come last, since it writes to _dots, _nextLabel and _next, which are null until the
    // bottom bar is built.
    _onPageChanged(0);
}

QWidget* AssetRecordSettingPage::nextButton() const { return _next; }
QString AssetRecordSettingPage::nextText() const { return _nextLabel->text(); }

// Puts the focus on the Next button rather than on the page. Not to be confused with _onStart,
// which handles the press on the last page.
void AssetRecordSettingPage::onStart() { _next->setFocus(Qt::OtherFocusReason); }

// Moves one page forward with the slower slide; on the last page it does nothing.
void AssetRecordSettingPage::gotoNextPage() {
    if (_index < 2) gotoPageAt(_index + 1, kNextSlideMs);
}

// The index isn't clamped here, so callers must pass 0 to 2. The page's own state is set directly
// from the target index and doesn't rely on a signal from the stack.
void AssetRecordSettingPage::gotoPageAt(int index, int slideMs) {
    kit::slideStackTo(_pages, index, slideMs);
    _onPageChanged(index);
}

// The one place that changes _index after construction, which keeps the dots, the label and the
// accessible name in step with it. Index 2 gives the start text, lower ones the next text.
void AssetRecordSettingPage::_onPageChanged(int index) {
    _index = index;
    _dots->setCurrent(index);
    const S& s = S::of();
    _nextLabel->setText(index >= 2 ? s.asset_record_start() : s.common_next());
    _next->setAccessibleName(_nextLabel->text());
}

// Opens the init page first and closes the guide second. The callback is copied into the new page,
// so it outlives this one.
void AssetRecordSettingPage::_onStart() {
    // The parent is preferred as the context because this page is about to close; the page itself
    // serves when it has no parent.
    const QWidget* context = parentWidget() ? parentWidget() : this;
    QWidget* init = new AssetRecordInitPage(_onStarted);
    gotoPage(context, init);
    closeOf(this);
}

// Builds both the busy box and the retry box up front; showState later switches between them. No
// request is sent from here, that waits for onStart.
AssetRecordInitPage::AssetRecordInitPage(std::function<void()> onStarted, QWidget* parent)
    : BasePage(parent), _onStarted(std::move(onStarted)) {
    setObjectName(QStringLiteral("assetRecordInitPage"));
    setFocusPolicy(Qt::StrongFocus);
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(metrics::space::m);
    QPointer<AssetRecordInitPage> self(this);
    auto* back = ZVAppBar::buildSimpleBarAction(this,
                                                [self] {
                                                    if (self) closeOf(self);
                                                },
                                                {.icon = QStringLiteral("arrow_back"), .tooltips = s.a11y_back()});
    back->setObjectName(QStringLiteral("initBack"));
    _retryBox = new QWidget;
    col->addWidget(new ZVAppBar({.leading = back,
                                 .automaticallyImplyLeading = false,
                                 .backgroundColor = QColor(Qt::transparent), // the page shows through
                                 .withDivider = false}));
    col->addStretch(1);
    col->addWidget(picture(QStringLiteral("asset_record_guide_start.svg"), this));
    _busy = new QWidget;
    auto* bl = new QVBoxLayout(_busy);
    bl->addWidget(new ActivityIndicator(metrics::size::spinner), 0, Qt::AlignCenter);
    QLabel* processing = themedLabel(s.asset_record_init_processing(), textformat::body, false);
    processing->setAlignment(Qt::AlignCenter);
    bl->addWidget(processing);
    col->addWidget(_busy);
    auto* rl = new QVBoxLayout(_retryBox);
    // Retry runs the same coroutine as the first attempt, which resets the failed state itself.
    auto* retry = new ZVButtonCommon({.text = s.common_retry(), .onPressed = [self] {
                                          if (self) detach(self->_checkInit(), "asset records start");
                                      }});
    retry->setObjectName(QStringLiteral("initRetry"));
    rl->addWidget(retry, 0, Qt::AlignCenter);
    col->addWidget(_retryBox);
    // Two parts of the spare height below against one above place the content somewhat higher than
    // the middle.
    col->addStretch(2);
    // Needs both boxes to exist. As _failed starts out false, the page opens with the spinner.
    showState();
}

// Posts the request to the event loop, so it begins after onStart has returned. The timer has the
// page as its context and is dropped if the page is destroyed first.
void AssetRecordInitPage::onStart() {
    setFocus(Qt::OtherFocusReason);
    QPointer<AssetRecordInitPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) detach(self->_checkInit(), "asset records start");
    });
}

// Exactly one of the two boxes is set visible, depending on _failed.
void AssetRecordInitPage::showState() {
    _busy->setVisible(!_failed);
    _retryBox->setVisible(_failed);
}

// Sends the init request and applies its outcome. The result is true only after a success; a
// refusal, a page destroyed meanwhile or a call made while another is running gives false.
QCoro::Task<bool> AssetRecordInitPage::_checkInit() {
    // Blocks a second request while the first is pending, for example when Retry is pressed twice.
    if (_running) co_return false;
    _running = true;
    _failed = false;
    showState();
    // Taken before the suspension, because the page can be destroyed while the reply is awaited.
    // After co_await it must be checked before any member is used.
    QPointer<AssetRecordInitPage> self(this);
    const APIResult r = co_await AssetLineAPI().init(AccountManager::instance().getLoginUserId());
    if (!self) co_return false;
    // Cleared before the result is examined, so that Retry works after a refusal.
    _running = false;
    if (!r.isSuccess()) {
        _failed = true;
        showState();
        co_return false;
    }
    // A reply without a readable number is stored as 0 and still counts as a success.
    KV::saveUserInt(QString::fromLatin1(kStartTimeKey), r.dataAs<qint64>().value_or(0));
    UserApiConfigs::updateUserSwitch(QStringLiteral("assetrecord"), 1);
    // Both the user switch and the provider are set before the callback runs, so the callback
    // finds the module turned on.
    home_providers::balanceSheetSwitchProvider().get()->set(true);
    // Copied to a local because closing may destroy the page along with _onStarted. From closeOf
    // on, no member may be touched.
    std::function<void()> done = _onStarted;
    closeOf(this);
    if (done) done();
    co_return true;
}
