/*
 * Builds two invitations to sign in: a card with feature rows and buttons, and a one-line tappable
 * row. Both end in gotoPage with a new LoginPage, using a widget they built themselves as the
 * context. The card's content is made inside a callback given to WidthResponsiveFrame, which
 * supplies the widget that the small-phone check needs.
 */
#include "ui/account/login_tips_widget.h"

#include "core/global/root_hooks.h"
#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/account/login_page.h"
#include "ui/base/base.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/account/account_widgets.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/button/zv_button_secondary.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/responsive/width_response_frame.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zv_process_button.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

// The row is returned without a parent; the layout it is added to adopts it. The text column has
// the stretch factor, so it takes the width left over by the icon, which is 24 on small phones and
// 32 elsewhere.
QWidget* LoginTipsWidget::_buildLoginTipItem(const QString& glyph, const QString& title, const QString& hint,
                                             bool small) {
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, metrics::space::s, 0, metrics::space::s);
    l->setSpacing(metrics::space::m);
    l->addWidget(new IconView({.glyph = glyph, .size = small ? 24 : 32, .role = "secondary"}), 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(metrics::space::hair);
    col->addWidget(themedLabel(title, textformat::title.bold()));
    col->addWidget(themedLabel(hint, textformat::caption));
    // Takes up spare height below the hint, so title and hint stay together at the top beside the
    // icon.
    col->addStretch(1);
    l->addLayout(col, 1);
    return row;
}

LoginTipsWidget::LoginTipsWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loginTipsWidget"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Captures nothing: strings and phone size are read inside the call, so a run of it builds a
    // complete new body.
    outer->addWidget(new WidthResponsiveFrame([](QWidget* context) {
        const S& s = S::of();
        const bool small = Responsive::isSmallPhone(context);
        auto* body = new QWidget;
        auto* col = new QVBoxLayout(body);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(metrics::space::s);
        if (small) col->addWidget(themedLabel(s.common_welcome_for_small(), textformat::headline));
        col->addWidget(_buildLoginTipItem("cloud_upload", s.login_tip_cloud(), s.login_tip_cloud_hint(), small));
        col->addWidget(_buildLoginTipItem("cloud_off", s.login_tip_offline(), s.login_tip_offline_hint(), small));
        col->addWidget(_buildLoginTipItem("account_balance_wallet", s.asset_title(), s.login_tip_asset_hint(), small));
        col->addWidget(_buildLoginTipItem("bar_chart", s.statistics_title(), s.login_tip_stat_hint(), small));
        col->addSpacing(metrics::space::m);
        // The layout makes this button a child of body, so the captured pointer is still valid
        // when a click arrives.
        col->addWidget(new ProcessButton(s.login_tip_now(), [body] { gotoPage(body, new LoginPage); }));
        // Shown only once the bill entry can be opened.
        if (RootHooks::hasOpenBillEntry()) {
            auto* tryIt = new ZVSecondaryButton(s.login_tip_try(), [body] { RootHooks::openBillEntry(body, 0); });
            tryIt->setObjectName(QStringLiteral("loginTipTry"));
            // Lets the button fill the card's width while its height stays at the size hint.
            tryIt->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            col->addWidget(tryIt);
        }
        auto* note = themedLabel(s.login_tip_without_login_hint(), textformat::caption);
        note->setAlignment(Qt::AlignCenter);
        col->addWidget(note);
        return account_widgets::card(body);
    }));
}

// The context argument is ignored, because the row itself serves as the context for navigation.
QWidget* login_pop::buildLoginTips(QWidget*) {
    const QString text = S::of().login_tip_without_login_hint();
    auto* row = new ZVTapRow;
    row->setObjectName(QStringLiteral("loginPopTips"));
    // The visible text belongs to a child label, so the tappable row needs its own name for screen
    // readers.
    row->setAccessibleName(text);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::m, metrics::space::m);
    l->addWidget(themedLabel(text, textformat::caption), 1);
    l->addWidget(new IconView({.glyph = QStringLiteral("chevron_right"), .size = metrics::size::icon}));
    row->setOnTap([row] { gotoPage(row, new LoginPage); });
    return row;
}
