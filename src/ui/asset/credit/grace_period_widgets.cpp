/*
 * Shows today's best card in a tappable entry, and all cards on a page with a reading and an
 * editing mode. The page draws only its title at first, reads the cards once the event loop runs,
 * and from then on rebuild recreates its whole content from _list, _editing and _switchOn.
 * Handlers therefore change those fields and call rebuild instead of adjusting widgets. Ticks
 * changed while editing stay in memory until save stores them. Switching the display off takes a
 * separate path through a confirmation dialog and closes the page.
 */
#include "ui/asset/credit/grace_period_widgets.h"

#include "core/account_manager.h"
#include "core/goto_handler.h"
#include "generated/s.h"
#include "logic/state/home_state_provider.h"
#include "ui/asset/credit/grace_period_presenter.h"
#include "ui/base/clear_layout.h"
#include "ui/base/navigator.h"
#include "ui/icons/icon_view.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/button/zv_button_common.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zv_checkbox.h"
#include "ui/widget/zv_switch_widget.h"
#include "utils/app_config.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"

#include <QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace grace_period_widgets_impl {

QWidget* textAction(const QString& text, std::function<void()> onTap) {
    auto* row = new ZVTapRow;
    row->setBackground(QColor(Qt::transparent));
    row->setAccessibleName(text);
    row->setOnTap(std::move(onTap));
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(metrics::space::s, metrics::space::xs, metrics::space::s, metrics::space::xs);
    QLabel* label = themedLabel(text, textformat::bodySmall.in(TextColor::Accent), false);
    // A changed copy of the label's font has to be set back, since font() gives no way to alter it
    // in place.
    QFont f = label->font();
    f.setUnderline(true);
    label->setFont(f);
    l->addWidget(label);
    return row;
}

} // namespace grace_period_widgets_impl

using namespace grace_period_widgets_impl;

// ---- CreditGracePeriodEntry

CreditGracePeriodEntry::CreditGracePeriodEntry(const QList<GracePeriod>& list, std::function<void()> onTap,
                                               QWidget* parent)
    : ZVTapRow(parent) {
    setObjectName(QStringLiteral("creditGracePeriodEntry"));
    const S& s = S::of();
    setAccessibleName(s.grace_period_today());
    setOnTap(std::move(onTap));
    auto* row = new QHBoxLayout(this);
    const int side = halfListTilePadding();
    row->setContentsMargins(side, metrics::space::s, side, metrics::space::s);
    row->setSpacing(metrics::space::s);
    row->addWidget(new IconView({.glyph = QStringLiteral("event_available"), .size = metrics::size::icon}));
    row->addWidget(themedLabel(s.grace_period_today(), textformat::bodySmall, false));
    const std::optional<GracePeriod> best = grace_period::todaysBest(list);
    // With every card left out the name stays empty and the figure beside it reads "--".
    auto* name = new ElidedLabel(best ? best->asset.name : QString());
    bindText(name, textformat::bodySmall);
    name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _name = name;
    // The stretch gives the name all the spare width, so a long one is shortened before the figure
    // is squeezed.
    row->addWidget(name, 1);
    _days = themedLabel(grace_period::entryDays(list), textformat::bodySmall.bold(), false);
    _days->setObjectName(QStringLiteral("graceDays"));
    row->addWidget(_days);
}

// ---- GracePeriodListPage

GracePeriodListPage::GracePeriodListPage(QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("gracePeriodListPage"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(S::of().grace_period());
    // Has to be known before the first load, which returns no list while the display is off.
    _switchOn = home_providers::gracePeriodSwitchProvider().get()->value();
    _body = new QVBoxLayout(this);
    _body->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    _body->setSpacing(metrics::space::s);
    rebuild();
}

void GracePeriodListPage::open(const QWidget* context) {
    openSheet(context, [] { return new GracePeriodListPage; });
}

void GracePeriodListPage::onStart() {
    setFocus(Qt::OtherFocusReason);
    QPointer<GracePeriodListPage> self(this);
    // After the first frame: nothing is listed until the cards are read.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // A display that is off and a list without cards look the same from here on: both leave
        // _list empty.
        self->_list = grace_period::load(self->_switchOn).value_or(QList<GracePeriod>());
        // Set before rebuild, which stops after the title as long as this is false.
        self->_loaded = true;
        self->rebuild();
    });
}

void GracePeriodListPage::setEditing(bool editing) {
    _editing = editing;
    rebuild();
}

// Flips a card in memory only. The index counts in _list, and calls outside editing, with the
// display off or with an index out of range are ignored.
void GracePeriodListPage::toggle(int index) {
    if (!_editing || !_switchOn || index < 0 || index >= _list.size()) return;
    _list[index].enabled = !_list[index].enabled;
    rebuild();
}

// Stores first and reads back afterwards, so the page shows what the database holds. If storing
// failed, the ticks return to their stored state.
void GracePeriodListPage::save() {
    grace_period::saveExclusions(_list);
    _editing = false;
    _list = grace_period::load(_switchOn).value_or(QList<GracePeriod>());
    rebuild();
}

// The switch already shows off when the dialog opens, so cancelling has to turn it back on.
// Confirming closes the page, which is why _switchOn is not updated here. Both callbacks hold a
// QPointer because the page may be gone by the time the dialog is answered.
void GracePeriodListPage::askSwitchOff() {
    const S& s = S::of();
    QPointer<GracePeriodListPage> self(this);
    detach(platform_utils::showDialogReact(this, s.common_tips(), s.grace_period_close_hint(),
                                           {.cancelCallback =
                                                [self] {
                                                    // _switch is null outside editing, as rebuild clears
                                                    // it. Setting true cannot open the dialog again,
                                                    // because the switch's handler reacts only to off.
                                                    if (self && self->_switch) self->_switch->setValue(true);
                                                },
                                            .confirmCallback =
                                                [self] {
                                                    if (!self) return;
                                                    grace_period::switchOff(
                                                        AccountManager::instance().getLoginUserId());
                                                    if (Navigator* nav = Navigator::of(self)) nav->closeRouteOf(self);
                                                },
                                            .confirmText = s.common_confirm(),
                                            .themeColor = AppTheme::current().scheme.error}),
           "grace period switch dialog");
}

// The text is made of parts 1, 2 and 4, each a heading with its content below. Part 3 is the label
// of the confirm button, which opens the help page.
void GracePeriodListPage::showGuide() {
    const S& s = S::of();
    const QString text = s.grace_period_guide_1() + QStringLiteral("\n") + s.grace_period_guide_1_content() +
                         QStringLiteral("\n\n") + s.grace_period_guide_2() + QStringLiteral("\n") +
                         s.grace_period_guide_2_content() + QStringLiteral("\n\n") + s.grace_period_guide_4() +
                         QStringLiteral("\n") + s.grace_period_guide_4_content();
    QPointer<GracePeriodListPage> self(this);
    detach(platform_utils::showDialogReact(
               this, s.grace_period(), text,
               {.cancelCallback = {},
                .confirmCallback =
                    [self] {
                        if (!self) return;
                        detach(GotoHandler::instance().openGoto(
                                   self, AppConfig::docsUrl(QStringLiteral("/assets/credit/grace_period.html"))),
                               "grace period help");
                    },
                .confirmText = s.grace_period_guide_3()}),
           "grace period guide");
}

void GracePeriodListPage::rebuild() {
    kit::clearLayout(_body);
    // The old switch went with the cleared layout, so the pointer must not outlive it; only
    // editing mode sets a new one below.
    _switch = nullptr;
    const S& s = S::of();
    auto* title = new QHBoxLayout;
    title->addWidget(themedLabel(s.grace_period(), textformat::titleLarge.bold(), false));
    title->addStretch(1);
    title->addWidget(themedLabel(s.grace_period_group(), textformat::caption, false));
    _body->addLayout(title);
    if (!_loaded) {
        _body->addStretch(1);
        return;
    }
    QPointer<GracePeriodListPage> self(this);
    if (_editing) {
        auto* row = new QHBoxLayout;
        row->addWidget(themedLabel(s.grace_period_switch(), textformat::body, false), 1);
        _switch = new ZVSwitchWidget({.value = _switchOn, .onChanged = [self](bool on) {
                                          // Turning it off only asks; nothing is stored until the
                                          // dialog is confirmed.
                                          if (self && !on) self->askSwitchOff();
                                      }});
        _switch->setObjectName(QStringLiteral("graceSwitch"));
        _switch->setAccessibleName(s.grace_period_switch());
        row->addWidget(_switch);
        _body->addLayout(row);
    }
    for (int i = 0; i < _list.size(); ++i) {
        const GracePeriod& g = _list[i];
        // Cards left out are hidden while reading but listed while editing, so they can be ticked
        // again. With three cards and the second one off, reading shows rows for indexes 0 and 2,
        // and i still matches _list.
        if (!_editing && !g.enabled) continue;
        auto* line = new ZVTapRow;
        line->setObjectName(QStringLiteral("gracePeriodRow"));
        line->setAccessibleName(g.asset.name);
        // The same conditions as in toggle, so a row that cannot be changed gets no tap handler.
        if (_editing && _switchOn)
            line->setOnTap([self, i] {
                if (self) self->toggle(i);
            });
        auto* h = new QHBoxLayout(line);
        const int side = halfListTilePadding();
        h->setContentsMargins(side, metrics::space::s, side, metrics::space::s);
        auto* col = new QVBoxLayout;
        col->setSpacing(metrics::space::hair);
        col->addWidget(themedLabel(g.asset.name, textformat::body, false));
        // The dereference relies on load, which drops cards without credit info.
        col->addWidget(
            themedLabel(grace_period::stateDate(*g.asset.creditInfo, Clock::now().date()), textformat::caption, false));
        h->addLayout(col, 1);
        if (_editing) {
            // The box only displays the state: the whole row is the tap target, so mouse events
            // pass through to it and the box takes no focus. A box that handled clicks itself
            // would change its mark without changing _list.
            auto* box = new ZVCheckBox({.value = g.enabled});
            box->setEnabled(_switchOn);
            box->setFocusPolicy(Qt::NoFocus);
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            h->addWidget(box);
        } else {
            // Today's figure, then the card's maximum: 12 and 50 read as "12 days/50 days" with an
            // English suffix.
            h->addWidget(themedLabel(QString::number(g.currentDays) + s.common_money_space() + s.register_day_suffix() +
                                         QStringLiteral("/") + QString::number(g.maxDays) + s.common_money_space() +
                                         s.register_day_suffix(),
                                     textformat::bodySmall, false));
        }
        _body->addWidget(line);
    }
    // Takes up the spare height, which keeps the buttons below at the bottom of the page however
    // few cards there are.
    _body->addStretch(1);
    if (_editing) {
        // Editing ends through this button, which stores the ticks; reading mode offers the guide
        // and the way into editing instead.
        auto* confirm = new ZVButtonCommon({.text = s.common_confirm(), .onPressed = [self] {
                                                if (self) self->save();
                                            }});
        confirm->setObjectName(QStringLiteral("graceConfirm"));
        _body->addWidget(confirm);
    } else {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(textAction(s.common_see_more(), [self] {
            if (self) self->showGuide();
        }));
        row->addWidget(textAction(s.grace_period_setting(), [self] {
            if (self) self->setEditing(true);
        }));
        row->addStretch(1);
        _body->addLayout(row);
    }
}
