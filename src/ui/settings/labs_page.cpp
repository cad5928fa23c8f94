/*
 * Shows the labs tools as a column of rows that is cleared and built again whenever something it
 * displays changes. Changes of the location or the sync state, a frame-rate toggle and a route
 * choice all end in rebuild(), which reads the current values afresh instead of patching single
 * rows. Rows are kept by key, so that keyboard focus can return to the same row after a rebuild.
 * The work itself, such as flipping the overlay or resetting the sync, is done by labs_tools; this
 * page asks, confirms and displays.
 */
#include "ui/settings/labs_page.h"

#include "core/account_manager.h"
#include "core/server_host_config.h"
#include "core/sync/sync_state.h"
#include "generated/s.h"
#include "logic/account/location_provider.h"
#include "logic/doors/settings_doors.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/base/decorations.h"
#include "ui/settings/labs_logic.h"
#include "ui/settings/proxy_settings_page.h"
#include "ui/settings/unsync_bill_list_page.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/listtile/zv_listtile.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zv_switch_widget.h"
#include "utils/crash/detach.h"
#include "utils/ui_hooks.h"

#include <QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace labs_page_impl {

// Makes a new icon on each call, because a widget can sit in only one row.
QWidget* labsArrow() { return new IconView({.glyph = QStringLiteral("chevron_right"), .size = metrics::size::icon}); }

QWidget* labsHint(const QString& text) {
    QLabel* l = themedLabel(text, textformat::bodySmall, true);
    l->setContentsMargins(metrics::space::xs, metrics::space::s, metrics::space::xs, 0);
    return l;
}

} // namespace labs_page_impl

using namespace labs_page_impl;

// The app bar and the scroll column are made once here. Only the contents of _col are replaced
// later, so the bar survives each rebuild.
LabsPage::LabsPage(QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("labsPage"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(app_theme::buildAppBar(S::of().labs_title(), {.centerTitle = true}));
    _col = page_parts::primaryScrollColumn(col, QMargins(metrics::space::m, metrics::space::xl, metrics::space::m, 0));
    QPointer<LabsPage> self(this);
    // Puts the rebuild off to the next turn of the event loop, so that the rows are not torn down
    // while the notifying code is still running. The outer check matters because the timer needs a
    // live context object.
    const auto again = [self] {
        if (self)
            QTimer::singleShot(0, self, [self] {
                if (self) self->rebuild();
            });
    };
    locationProvider().watch(this, again);
    QObject::connect(&syncStateProvider(), &StateNode::changed, this, again);
    rebuild();
}

// Gives back the tile so that a caller can refine it, as the frame-rate row does with its
// accessible name. Keys must be unique within one build, since a second insert would replace the
// first entry.
ZVListTile* LabsPage::addRow(const QString& key, const QString& title, QWidget* trailing, std::function<void()> onTap) {
    auto* tile = new ZVListTile(
        {.title = title, .trailing = trailing, .shape = buildOptionBg(metrics::radius::m), .onTap = std::move(onTap)});
    tile->setObjectName(QStringLiteral("labsRow_") + key);
    tile->setAccessibleName(title);
    _rows.insert(key, tile);
    _col->addWidget(tile);
    return tile;
}

void LabsPage::rebuild() {
    QWidget* focused = QApplication::focusWidget();
    // Must be read before the rows are cleared. The key is found only when the tile itself has
    // focus; for another widget the cast gives null, which matches no row, and the key stays
    // empty.
    const QString focusedKey =
        focused && isAncestorOf(focused) ? _rows.key(qobject_cast<ZVListTile*>(focused)) : QString();
    kit::clearLayout(_col);
    // Drops the pointers to the old tiles before addRow() fills the map again.
    _rows.clear();
    const S& s = S::of();
    QPointer<LabsPage> self(this);
    // 1: region.
    if (settingsDoors().locationRow) {
        QWidget* location = settingsDoors().locationRow();
        location->setObjectName(QStringLiteral("labsLocation"));
        _col->addWidget(location);
        _col->addWidget(labsHint(s.location_hint()));
        _col->addSpacing(metrics::space::xl);
    }
    // 2: network route.
    if (!ServerHostConfig::getSelectHostList().isEmpty()) {
        QLabel* value = nullptr;
        // Takes the pointer by reference and fills it in, so the label can be named and set right
        // after.
        QWidget* trailing = page_parts::valueWithArrow(value, textformat::bodySmall);
        value->setObjectName(QStringLiteral("labsRouteLabel"));
        value->setText(labs_tools::selectedRouteLabel());
        addRow(QStringLiteral("route"), s.network_route_title(), trailing, [self] {
            if (self) self->showRouteOption();
        });
        _col->addWidget(labsHint(s.network_route_hint()));
        _col->addSpacing(metrics::space::xl);
    }
    // 3: proxy.
    addRow(QStringLiteral("proxy"), s.proxy_settings(), labsArrow(), [self] {
        if (self) ProxySettingsPage::open(self);
    });
    _col->addSpacing(metrics::space::xl);
    // 4: frame rate.
    _fps = new ExcludeSemanticsSwitch({.value = labs_tools::fpsEnabledProvider().value(), .onChanged = [self](bool) {
                                           if (self) self->toggleFps();
                                       }});
    addRow(QStringLiteral("fps"), s.show_fps(), _fps, [self] {
        // Replaces the plain title set by addRow(), so that the accessible name also tells whether
        // the switch is on.
        if (self) self->toggleFps();
    })->setAccessibleName(semanticsSwitchLabel(s.show_fps(), _fps->value()));
    _col->addSpacing(metrics::space::xl);
    // 5: reset of the sync state.
    if (AccountManager::instance().isLogin()) {
        QWidget* trailing = nullptr;
        // The spinner only shows the state: the row can still be tapped, and startReset() then
        // returns on Busy.
        if (syncStateProvider().value().syncing) {
            trailing = new QWidget;
            trailing->setObjectName(QStringLiteral("labsSyncing"));
            auto* h = new QHBoxLayout(trailing);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(metrics::space::xs);
            h->addWidget(themedLabel(s.sync_ing(), textformat::bodySmall, false));
            h->addWidget(new ActivityIndicator(metrics::size::spinner));
        } else {
            trailing = labsArrow();
        }
        addRow(QStringLiteral("reset"), s.sync_reset_title(), trailing, [self] {
            if (self) self->startReset();
        });
        _col->addSpacing(metrics::space::xl);
    }
    // 6, 7: unsynced bills and the log.
    addRow(QStringLiteral("unsync"), s.title_un_sync_bills(), labsArrow(), [self] {
        if (self) gotoPage(self, new UnSyncBillListPage);
    });
    if (settingsDoors().openUserLog) {
        _col->addSpacing(metrics::space::xl);
        addRow(QStringLiteral("logs"), s.user_log_title(), labsArrow(), [self] {
            if (self && settingsDoors().openUserLog) settingsDoors().openUserLog(self);
        });
    }
    _col->addSpacing(metrics::space::xl);
    _col->addStretch(1);
    // A row may be absent after the rebuild, for instance the reset row without a login; value()
    // then gives null and focus is left alone.
    if (!focusedKey.isEmpty())
        if (ZVListTile* t = _rows.value(focusedKey)) t->setFocus(Qt::OtherFocusReason);
}

// The address is captured by value, as the host list is gone by the time an option is tapped. The
// choice is applied even if the page has been closed meanwhile; only the rebuild, which refreshes
// the route label, needs the page.
void LabsPage::showRouteOption() {
    const QList<Host> hosts = ServerHostConfig::getSelectHostList();
    const QString chosen = ServerHostConfig::getSelectHost();
    QList<SimpleDialogChoice> choices;
    QPointer<LabsPage> self(this);
    for (const Host& h : hosts)
        choices.append({.text = h.label,
                        .onTap =
                            [self, address = h.address] {
                                functions::toast(S::of().network_route_switch());
                                ServerHostConfig::updateSelectHost(address);
                                if (self) self->rebuild();
                            },
                        .selected = h.address == chosen});
    showSimpleOptionsDialog(this, S::of().network_route_title(), std::nullopt, choices);
}

void LabsPage::toggleFps() {
    labs_tools::toggleFps();
    QPointer<LabsPage> self(this);
    // The call comes from the very switch or tile that rebuild() removes, so its handler has to
    // finish first.
    QTimer::singleShot(0, this, [self] {
        if (self) self->rebuild();
    });
}

// Asks for confirmation only when no sync is running and the gate is open. Cancelling costs
// nothing: the gate is stamped in confirmReset(), so the row can be tapped again at once.
void LabsPage::startReset() {
    switch (labs_tools::checkReset()) {
    case labs_tools::ResetCheck::Busy: return;
    case labs_tools::ResetCheck::TooQuick: functions::toast(S::of().common_refresh_too_quick()); return;
    case labs_tools::ResetCheck::Ask: break;
    }
    const S& s = S::of();
    auto* dialog =
        new ZVDialogReact({.title = s.sync_reset_title(),
                           .message = s.sync_reset_confirm_msg(),
                           .confirmText = s.common_confirm(),
                           .cancelText = s.common_cancel(),
                           .confirmColor = AppTheme::current().scheme.error,
                           .onConfirm =
                               [] {
                                   // The lambda captures nothing, so the coroutine depends neither
                                   // on the lambda object nor on this page, and the reset goes on
                                   // if the page is closed. The wrapper drops the count of deleted
                                   // bills. With 2500 synced bills the task deletes chunks of
                                   // 1000, 1000 and 500, and the short last chunk ends its loop.
                                   auto run = []() -> QCoro::Task<void> { co_await labs_tools::confirmReset(); };
                                   detach(run(), QStringLiteral("reset sync"));
                               },
                           .withCancel = true,
                           .withConfirm = true});
    dialog->setObjectName(QStringLiteral("labsResetDialog"));
    showZVDialog(this, dialog);
}
