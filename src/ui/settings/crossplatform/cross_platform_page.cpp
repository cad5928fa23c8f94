/*
 * Builds an entry card for the settings list, a header of introduction cards and the page that
 * holds the header, the devices row and the platform rows. A tap on the entry card either sets the
 * shared settings page index or hands a new page to gotoPage(), by the flag given at construction.
 * The page turns each entry of items() into a tile whose tap passes its link to openLink(). The
 * header builds its phone form and its wide form up front from the same card specs, and keeps
 * pointers to the phone cards so that formChanged() can size them from the window width.
 */
#include "ui/settings/crossplatform/cross_platform_page.h"

#include "core/account_manager.h"
#include "core/goto_handler.h"
#include "core/server_host_config.h"
#include "generated/s.h"
#include "logic/doors/settings_doors.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/decorations.h"
#include "ui/settings/settings_page.h"
#include "ui/settings/settings_switch_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/image/network_image_wrapper.h"
#include "ui/widget/listtile/zv_listtile.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/text/themed_label.h"
#include "utils/app_config.h"
#include "utils/ui_hooks.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <utility>

namespace cross_platform {

// The list is made anew on each call from the current texts. Its order fixes the row order on the
// page and the index that platformRow() takes. The fourth field needs no type mark, because
// openLink() tells an address from a text by its prefix.
QList<CrossPlatformItem> items() {
    const S& s = S::of();
    return {
        {QStringLiteral("logindevice_apple.svg"), s.cross_platform_apple(), std::nullopt, s.cross_platform_link_ios()},
        {QStringLiteral("logindevice_mac2.svg"), s.cross_platform_mac(), std::nullopt, s.cross_platform_link_mac()},
        {QStringLiteral("logindevice_win.svg"), s.cross_platform_windows(), std::nullopt,
         AppConfig::docsUrl(QStringLiteral("/change-log/change_log_pc.html"))},
        {QStringLiteral("logindevice_and.svg"), s.cross_platform_android(), std::nullopt,
         s.cross_platform_link_android()},
        {QStringLiteral("logindevice_andhd.svg"), s.cross_platform_androidhd(), std::nullopt,
         AppConfig::docsUrl(QStringLiteral("/change-log/change_log_androidhd.html"))},
        {QStringLiteral("logindevice_andwatch.svg"), s.cross_platform_android_watch(), std::nullopt,
         s.cross_platform_link_android_watch()},
        {QStringLiteral("logindevice_hm.svg"), s.cross_platform_hongmeng(), s.cross_platform_hongment_desc(),
         s.cross_platform_link_hongmeng()},
    };
}

void openLink(const QWidget*, const QString& link) {
    if (link.startsWith(QLatin1String("http://")) || link.startsWith(QLatin1String("https://"))) {
        functions::openUrl(link);
        return;
    }
    functions::toast(link, {.durationInMillSec = kLinkToastMs});
}

} // namespace cross_platform

namespace cross_platform_page_impl {

// A card filled with its colour at low opacity.
class IntroCard : public QWidget {
public:
    // The large form stacks picture, title and text; the small form puts the picture beside a
    // column with the two texts. The layouts take over the children, so nothing here needs
    // deleting by hand.
    IntroCard(ColorRole role, double opacity, bool large, const QString& picture, const QString& title,
              const QString& text)
        : _role(role), _opacity(opacity) {
        setObjectName(QStringLiteral("crossPlatformIntro"));
        const int pad = large ? metrics::space::l : metrics::space::m;
        const int pic = large ? 36 : 32;
        auto* img = new NetworkImageWrapper({.url = ServerHostConfig::getResUrl(picture), .width = pic, .height = pic});
        auto* t = themedLabel(title, large ? textformat::titleLarge.bold() : textformat::body.withWeight(600), true);
        auto* d = themedLabel(text, textformat::bodySmall, true);
        if (large) {
            auto* col = new QVBoxLayout(this);
            col->setContentsMargins(pad, pad, pad, pad);
            col->setSpacing(metrics::space::s);
            col->addWidget(img);
            col->addWidget(t);
            col->addWidget(d);
        } else {
            auto* row = new QHBoxLayout(this);
            row->setContentsMargins(pad, pad, pad, pad);
            row->setSpacing(metrics::space::m);
            // Top alignment keeps the picture level with the title when the text wraps over
            // several lines.
            row->addWidget(img, 0, Qt::AlignTop);
            auto* col = new QVBoxLayout;
            col->setSpacing(metrics::space::hair);
            col->addWidget(t);
            col->addWidget(d);
            row->addLayout(col, 1);
        }
        // Only a repaint is needed on a theme change, since paintEvent() looks the colour up by
        // role each time.
        AppTheme::watch(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = AppTheme::color(_role);
        // Replaces the alpha of the role's colour, so 0.15 paints the card at 15 percent over
        // whatever lies behind it. The labels are child widgets and keep their full strength.
        c.setAlphaF(_opacity);
        // Without this the default pen would draw an outline around the rounded shape.
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(rect()), metrics::radius::l, metrics::radius::l);
    }

private:
    ColorRole _role;
    double _opacity;
};

} // namespace cross_platform_page_impl

using namespace cross_platform_page_impl;

// ---- entry card ----

CrossPlatformWidget::CrossPlatformWidget(bool isPC, QWidget* parent) : QWidget(parent), _isPC(isPC) {
    setObjectName(QStringLiteral("crossPlatformCard"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    // The parent, when there is one, is the widget to measure by, as this card has not been placed
    // in any layout yet.
    const bool small = Responsive::isSmallPhone(parent ? parent : this);
    auto* content = new QWidget;
    auto* h = new QHBoxLayout(content);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(metrics::space::m);
    const QString pic = isDarkTheme(this) ? QStringLiteral("app/ios_crossplatform2.png")
                                          : QStringLiteral("app/ios_crossplatform_light.png");
    h->addWidget(new NetworkImageWrapper(
        {.url = ServerHostConfig::getResUrl(pic), .width = small ? 96.0 : 128.0, .height = small ? 64.0 : 84.0}));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(metrics::space::xs);
    texts->addWidget(themedLabel(S::of().cross_platform_title(), textformat::body.bold(), false));
    texts->addWidget(themedLabel(S::of().cross_platform_hint_windows(), textformat::bodySmall, true));
    h->addLayout(texts, 1);
    h->addWidget(new IconView({.glyph = QStringLiteral("chevron_right"), .size = metrics::size::icon}));
    // The tap handler below holds a guarded pointer, which turns null when the card is destroyed.
    QPointer<CrossPlatformWidget> self(this);
    auto* row = new ZVListTile({.titleWidget = content, .shape = buildOptionBg(metrics::radius::m), .onTap = [self] {
                                    if (!self) return;
                                    if (self->_isPC) {
                                        // In the desktop form the page index is shared state:
                                        // setting it is all the card does, and the early return
                                        // keeps a second page from being opened on top.
                                        settings_switches::settingPageIndexProvider().get()->set(
                                            QStringLiteral("cross_platform"));
                                        return;
                                    }
                                    gotoPage(self, new CrossPlatformPage);
                                }});
    row->setObjectName(QStringLiteral("crossPlatformCardRow"));
    row->setAccessibleName(S::of().cross_platform_title());
    _row = row;
    v->addWidget(row);
}

// ---- header ----

namespace cross_platform_page_impl {

// The picture is a pointer to a string literal, which lives for the whole run, so copies of a spec
// stay valid.
struct IntroCardSpec {
    const char* picture;
    QString title, text;
    ColorRole role;
};

// Both header forms read this one list, so they show the same cards in the same order and differ
// only in layout, size and opacity.
QList<IntroCardSpec> introCards() {
    const S& s = S::of();
    return {{"app/crossplatform_intro1v2.svg", s.cross_platform_intro1_title(), s.cross_platform_intro1_hint(),
             ColorRole::IntroRed},
            {"app/crossplatform_intro2v2.svg", s.cross_platform_intro2_title(), s.cross_platform_intro2_hint(),
             ColorRole::IntroGreen}};
}

// Phones: the cards in a row that scrolls sideways.
QWidget* buildMobile(QList<QWidget*>& out) {
    // Appends each card to the given list as well as to the row, because the header must later set
    // widths that depend on the window.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("crossPlatformHeaderScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the strip fill the viewport and still grow past it when the cards' fixed widths need
    // more room, which is what makes the row scroll.
    scroll->setWidgetResizable(true);
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, metrics::space::l, 0);
    row->setSpacing(0);
    for (const IntroCardSpec& c : introCards()) {
        auto* card = new IntroCard(c.role, 0.15, false, QString::fromLatin1(c.picture), c.title, c.text);
        row->addSpacing(metrics::space::m);
        row->addWidget(card);
        out << card;
    }
    scroll->setWidget(strip);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which turns the background fill of the strip on. Set earlier,
    // it would be undone and the strip would paint over the page behind the translucent cards.
    strip->setAutoFillBackground(false);
    return scroll;
}

// Tablets and desktops: the cards share one row.
QWidget* buildLarge() {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const IntroCardSpec& c : introCards()) {
        row->addSpacing(metrics::space::m);
        // The equal stretch of 1 shares the width left over by the gaps, which stand before,
        // between and after the cards.
        row->addWidget(new IntroCard(c.role, 0.1, true, QString::fromLatin1(c.picture), c.title, c.text), 1);
    }
    row->addSpacing(metrics::space::m);
    return box;
}

} // namespace cross_platform_page_impl

namespace cross_platform_page_impl {
// The phone cards of the header being built (the base is built before the members).
QList<QWidget*>& builtCards() {
    // A function-local static carries the cards from the base class argument to the member
    // initialiser. It must be empty when a header starts building, or that header would also hold
    // another one's cards.
    static QList<QWidget*> cards;
    return cards;
}
} // namespace cross_platform_page_impl

// The order matters: the base is initialised first, so buildMobile() has filled the list by the
// time the member takes it. std::exchange() then leaves an empty list behind for the next header.
CrossPlatformHeader::CrossPlatformHeader(QWidget* parent)
    : ResponsiveSimple(buildMobile(builtCards()), buildLarge(), parent), _mobileCards(std::exchange(builtCards(), {})) {
    setObjectName(QStringLiteral("crossPlatformHeader"));
}

// Sizes the phone cards by a share of the window, so that part of the next card shows at the edge
// and hints at scrolling. A width of 360 gives cards of 200 if it counts as a small phone (360 /
// 1.8), else of 160 (360 / 2.25).
void CrossPlatformHeader::formChanged() {
    const int w = Responsive::windowSize(this).width();
    const int cardWidth = int(w / (w <= Responsive::kSmallPhoneMax ? 1.8 : 2.25));
    int h = 0;
    for (QWidget* card : _mobileCards) {
        card->setFixedWidth(cardWidth);
        // heightForWidth() gives -1 when a widget's height does not depend on its width; the size
        // hint stands in then. The tallest card wins.
        h = std::max(h,
                     card->heightForWidth(cardWidth) > 0 ? card->heightForWidth(cardWidth) : card->sizeHint().height());
    }
    if (!_mobileCards.isEmpty()) {
        // Climbs from card to strip, to viewport, to scroll area, as setWidget() places the strip
        // inside the viewport. Another wrapper around the cards would need another step here.
        QWidget* scroll = _mobileCards.first()->parentWidget()->parentWidget()->parentWidget();
        // With the vertical bar switched off, a lower scroll area would cut off the bottom of the
        // tallest card.
        if (scroll) scroll->setMinimumHeight(h);
    }
}

// ---- page ----

CrossPlatformPage::CrossPlatformPage(QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("crossPlatformPage"));
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(app_theme::buildAppBar(s.cross_platform_title(), {.centerTitle = true, .tapScrollToTop = true}));
    // The side margins are 0 so that the header can reach the window edges; the rows below bring
    // their own through a wrapper widget.
    QVBoxLayout* list = page_parts::primaryScrollColumn(col, QMargins(0, metrics::space::xl, 0, metrics::space::xl));
    list->setSpacing(0);
    list->addWidget(new CrossPlatformHeader(this));
    list->addSpacing(metrics::space::xl);
    QPointer<CrossPlatformPage> self(this);
    // Needs both a signed-in user and an installed door. Otherwise the row is left out and
    // devicesRow() gives null.
    if (AccountManager::instance().isLogin() && settingsDoors().openLoginRecords) {
        auto* wrap = new QWidget;
        auto* wl = new QHBoxLayout(wrap);
        wl->setContentsMargins(metrics::space::m, 0, metrics::space::m, 0);
        _devices = new ZVListTile(
            {.leading = new SettingsItemIcons(QStringLiteral("setting_loginrecord")),
             .title = s.login_record_manage(),
             .trailing = new IconView({.glyph = QStringLiteral("chevron_right"), .size = metrics::size::icon}),
             .shape = buildOptionBg(metrics::radius::m),
             .onTap = [self] {
                 // The door is looked up again at the tap, not captured, so the handler calls the
                 // one installed at that moment.
                 if (self && settingsDoors().openLoginRecords) settingsDoors().openLoginRecords(self);
             }});
        _devices->setObjectName(QStringLiteral("crossPlatformDevices"));
        _devices->setAccessibleName(s.login_record_manage());
        wl->addWidget(_devices);
        list->addWidget(wrap);
    }
    auto* group = themedLabel(s.cross_platform_platform_group(), textformat::bodySmall, false);
    group->setContentsMargins(metrics::space::l, metrics::space::xl, 0, metrics::space::s);
    list->addWidget(group);
    // Numbers the object names from 0, in step with _rows: "crossPlatformRow2" is the tile that
    // platformRow(2) returns.
    int i = 0;
    for (const CrossPlatformItem& item : cross_platform::items()) {
        auto* wrap = new QWidget;
        auto* wl = new QHBoxLayout(wrap);
        wl->setContentsMargins(metrics::space::m, 0, metrics::space::m, metrics::space::m);
        auto* row = new ZVListTile(
            {.leading = new NetworkImageWrapper(
                 {.url = ServerHostConfig::getResUrl(QStringLiteral("app/") + item.icon), .width = 24, .height = 24}),
             .title = item.title,
             .subTitle = item.desc,
             .trailing = new IconView({.glyph = QStringLiteral("chevron_right"), .size = metrics::size::icon}),
             .shape = buildOptionBg(metrics::radius::m),
             .onTap = [self, link = item.link] {
                 // The link is captured by value, since the list that item refers to is gone once
                 // the loop ends.
                 if (self) cross_platform::openLink(self, link);
             }});
        row->setObjectName(QStringLiteral("crossPlatformRow%1").arg(i++));
        row->setAccessibleName(item.title);
        _rows << row;
        wl->addWidget(row);
        list->addWidget(wrap);
    }
    // Takes up the spare height, so the rows stay together at the top of a tall window.
    list->addStretch(1);
}
