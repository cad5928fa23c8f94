/*
 * Builds the page of bill display switches: a sample bill row on top, then one tile for each entry
 * of kSwitches. A tap on a tile or on its switch calls the shared toggle(), and refresh() then
 * reads the stored values back into the switches and the accessible names. The page also watches
 * the three providers, so a flip made elsewhere arrives through the same refresh(). Tiles and
 * switches are looked up by enum value, which works only while kSwitches lists the values in enum
 * order.
 */
#include "ui/bill/setting/bill_show_setting_page.h"

#include "core/account_manager.h"
#include "core/goto_handler.h"
#include "generated/s.h"
#include "logic/state/home_state_provider.h"
#include "ui/base/base.h"
#include "ui/base/decorations.h"
#include "ui/base/navigator.h"
#include "ui/parts/account/account_widgets.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/listtile/zv_listtile.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zv_option_group.h"
#include "ui/widget/zv_switch_widget.h"
#include "utils/clock.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace bill_show_setting_logic;

BillShowSettingPage::BillShowSettingPage(QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("billShowSettingPage"));
    account_widgets::paintCanvas(this);
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(app_theme::buildAppBar(s.bill_show_effect_title(), {.centerTitle = true}));

    // The app bar sits outside this column and stays in place while the column scrolls.
    QVBoxLayout* list = page_parts::primaryScrollColumn(
        col, QMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m));

    // The sample: its caption on the card, then the row itself, taking no taps.
    list->addWidget(
        new OptionGroup({.titleBuilder =
                             [](const QWidget*) {
                                 return themedLabel(S::of().bill_example(), {TextRole::Title, TextColor::Hint}, false);
                             },
                         .topMargin = 0}));
    // The clock counts milliseconds and the bill's time seconds: 1700000000123 becomes 1700000000.
    const qint64 now = Clock::nowMs() / 1000;
    // The caption group above begins the card and this row ends it, hence the rounded bottom.
    _demo = bill_item::buildBillItemRow(0, demoItem(AccountManager::instance().getLoginUserId(), now),
                                        {.border = std::nullopt,
                                         .canClick = false,
                                         .showDate = false,
                                         .withDivider = true,
                                         .editable = false,
                                         .roundBottom = true});
    _demo->setObjectName(QStringLiteral("billShowDemo"));
    list->addWidget(_demo);
    list->addSpacing(metrics::space::l);

    int i = 0;
    const int last = int(std::size(kSwitches)) - 1;
    for (Switch sw : kSwitches) {
        // The reported bool is ignored: toggle() flips the provider's own value, and refresh()
        // brings the switch in line with it.
        auto* toggle = new ExcludeSemanticsSwitch({.value = valueOf(sw), .onChanged = [this, sw](bool) {
                                                       // The full name is needed, as the local variable
                                                       // toggle hides the function.
                                                       bill_show_setting_logic::toggle(sw);
                                                       refresh();
                                                   }});
        // With three switches last is 2: tile 0 gets the top shape, tile 1 the middle one and tile
        // 2 the bottom one, so together they look like one card.
        const ShapeBorder shape = i == 0 ? buildOptionBgTop() : i == last ? buildOptionBgBottom() : buildOptionBg(0);
        // A tap on the tile itself takes the same path as a tap on its switch.
        auto* tile = new ZVListTile({.title = titleOf(sw), .trailing = toggle, .shape = shape, .onTap = [this, sw] {
                                         bill_show_setting_logic::toggle(sw);
                                         refresh();
                                     }});
        tile->setObjectName(keyOf(sw));
        _rows << tile;
        _switches << toggle;
        // A tile that is not the last goes into the list inside a divider wrapper, while _rows
        // keeps the tile itself.
        list->addWidget(i == last ? static_cast<QWidget*>(tile) : divideWidget(this, tile));
        ++i;
    }
    list->addStretch(1);

    // Keep the switches alive while the page shows them, and follow flips made elsewhere.
    QPointer<BillShowSettingPage> self(this);
    for (auto* p : {&home_providers::billShowIconSwitchProvider(), &home_providers::billFullCategorySwitchProvider(),
                    &home_providers::billRemarkFirstSwitchProvider()})
        p->watch(this, [self] {
            if (self) self->refresh();
        });
    // The switches were made with their values, but the accessible names are first set here.
    refresh();
}

// The enum value serves as the list index; value() gives null for an index outside the list.
ZVListTile* BillShowSettingPage::row(Switch s) const { return _rows.value(int(s)); }

ZVSwitchWidget* BillShowSettingPage::switchOf(Switch s) const { return _switches.value(int(s)); }

void BillShowSettingPage::refresh() {
    int i = 0;
    for (Switch sw : kSwitches) {
        const bool on = valueOf(sw);
        if (auto* t = _switches.value(i)) t->setValue(on);
        // The spoken text contains the on or off state, so it has to be made anew after each flip.
        if (auto* r = _rows.value(i)) r->setAccessibleName(semanticsText(titleOf(sw), on));
        ++i;
    }
}

void BillShowSettingPage::open(const QWidget* context) { gotoPage(context, new BillShowSettingPage); }

void BillShowSettingPage::registerLink() {
    GotoHandler::instance().registerTarget(QStringLiteral("bill_show"), [](QObject* context, const QUrlQuery&) {
        const QWidget* w = linkContext(context);
        // Without a widget, or without a navigator found from it, the link opens nothing and
        // returns false.
        if (!w || !Navigator::of(w)) return false;
        open(w);
        return true;
    });
}
