#include "ui/asset/preview/asset_list_page.h"

#include "core/account_manager.h"
#include "core/api_configs.h"
#include "generated/s.h"
#include "logic/doors/asset_doors.h"
#include "logic/state/home_state_provider.h"
#include "responsive/responsive.h"
#include "ui/asset/credit/grace_period_presenter.h"
#include "ui/asset/credit/grace_period_widgets.h"
#include "ui/asset/preview/asset_top_header_widget.h"
#include "ui/base/clear_layout.h"
#include "ui/parts/asset/asset_rows.h"
#include "ui/parts/currency/currency_views.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/lifecycle/page_lifecycle_listener.h"
#include "ui/widget/list/swipe_action_row.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"
#include "ui/widget/text/themed_label.h"
#include "utils/crash/detach.h"
#include "utils/currency_helper.h"
#include "utils/events.h"
#include "utils/zv_money_formatter.h"

#include <QCoroTask>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace asset_list_page_impl {

QString baseAmount(Money m) { return CurrencyHelper::getBaseCurrencySign() + date_utils::formatMoney(m.value()); }

bool amountVisible() { return home_providers::assetAmountVisibleProvider().value(); }

} // namespace asset_list_page_impl

using namespace asset_list_page_impl;

AssetListPage::AssetListPage(Options o, QWidget* parent)
    : BasePage(parent), _o(o), _presenter(new AssetListPresenter(this, this)) {
    setObjectName(QStringLiteral("assetListPage"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(S::of().asset_title());
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (!_o.inPager) {
        _bar = app_theme::buildAppBar(S::of().asset_title(), {.centerTitle = true, .tapScrollToTop = true});
        col->addWidget(_bar);
    }
    _scroll = new QScrollArea;
    _scroll->setObjectName(ZVAppBar::kPrimaryScrollName);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("assetListBody"));
    // Taller than the window, the list scrolls; its rows never squeeze below their height.
    body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    _body = new QVBoxLayout(body);
    // Rebuilt rows get their places at once: the body grows to hold them as the layout runs.
    _body->setSizeConstraint(QLayout::SetMinimumSize);
    _body->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::l);
    _body->setSpacing(0);
    _scroll->setWidget(body);
    col->addWidget(_scroll, 1);

    QPointer<AssetListPage> self(this);
    _lifecycle = new PageLifecycleListener(
        [self](qint64 away) {
            if (self) self->_presenter->onResumed(away);
        },
        {}, this);
    connect(&home_providers::assetAmountVisibleProvider(), &StateNode::changed, this, [this] { showList(); });
    _graceSwitch = home_providers::gracePeriodSwitchProvider().watch(this, [self] {
        if (self) self->showList();
    });
    watchMultiCurrency();
    rebuildBar();
    rebuildRows();
}

AssetListPage::~AssetListPage() = default;

void AssetListPage::watchMultiCurrency() {
    QPointer<AssetListPage> self(this);
    const QString uid = AccountManager::instance().getLoginUserId();
    if (_multiCurrency && _multiCurrency == home_providers::multiCurrencyProvider().get(uid)) return;
    // The rows' amounts name their currencies only with several currencies: read them again.
    _multiCurrency = home_providers::multiCurrencyProvider().watch(this, uid, [self] {
        if (self) self->_presenter->refreshLocal();
    });
}

std::optional<BaseState::Handlers> AssetListPage::initEventBus() {
    QPointer<AssetListPage> self(this);
    auto refresh = [self](bool force) {
        if (self) detach(self->_presenter->doRefresh(force), "refresh assets");
    };
    return Handlers()
        .on(events::assetSubmit, [refresh](const Asset&) { refresh(false); })
        .on(events::assetRefreshLocal, [refresh] { refresh(false); })
        .on(events::installRefreshLoc, [refresh] { refresh(false); })
        .on(events::assetGroupChanged, [refresh] { refresh(false); })
        .on(events::assetRefreshForce, [refresh] { refresh(true); })
        .on(events::gracePeriodRefresh,
            [self] {
                if (self) self->showList();
            })
        .on(events::accountChange, [self, refresh](bool) {
            if (!self) return;
            home_providers::balanceSheetSwitchProvider().get()->set(UserApiConfigs::isAssetRecordOpened());
            self->watchMultiCurrency();
            self->rebuildBar();
            refresh(true);
        });
}

void AssetListPage::onStart() {
    setFocus(Qt::OtherFocusReason);
    QPointer<AssetListPage> self(this);
    // After the first frame, so the page shows its stored rows before the server answers.
    QTimer::singleShot(0, this, [self] {
        if (self) detach(self->_presenter->doRefresh(true), "refresh assets");
    });
}

// Still in its window, even while another page covers it (a form opened over the phone's tab):
// a refresh it hears then is not lost.
bool AssetListPage::isPageShown() const { return window() && window()->isVisible(); }

void AssetListPage::setRefreshing(bool refreshing) { _refreshing = refreshing; }

void AssetListPage::showList() {
    rebuildBar();
    rebuildRows();
}

void AssetListPage::rebuildBar() {
    if (!_bar) return;
    const S& s = S::of();
    const bool signedIn = _presenter->signedIn();
    QList<QWidget*> actions;
    QPointer<AssetListPage> self(this);
    const bool visible = amountVisible();
    auto* eye = new ZVBarIconButton({.glyph = visible ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
                                     .tooltip = visible ? s.hide_amount() : s.show_amount(),
                                     .onTap =
                                         [] {
                                             auto& p = home_providers::assetAmountVisibleProvider();
                                             p.set(!p.value());
                                         },
                                     .size = metrics::size::iconLarge});
    eye->setObjectName(QStringLiteral("amountEye"));
    eye->setAccessibleName(visible ? s.hide_amount() : s.show_amount());
    actions << eye;
    if (signedIn) {
        auto* refresh = new ZVRefreshAppBarButton({.onRefresh = [self] {
            if (self) detach(self->_presenter->doRefresh(true), "refresh assets");
        }});
        refresh->setObjectName(QStringLiteral("assetRefresh"));
        actions << refresh;
    }
    if (assetDoors().addAsset) {
        QWidget* add = ZVAppBar::buildSimpleBarAction(this,
                                                      [self] {
                                                          if (self && AccountManager::instance().checkLogin())
                                                              assetDoors().addAsset(self);
                                                      },
                                                      {.icon = QStringLiteral("add"), .tooltips = s.asset_add()});
        add->setObjectName(QStringLiteral("assetAdd"));
        actions << add;
    }
    if (signedIn) {
        QWidget* more =
            ZVAppBar::buildSimpleBarAction(this,
                                           [self] {
                                               if (self) self->showMoreDialog();
                                           },
                                           {.icon = QStringLiteral("more_horiz"), .tooltips = s.common_more()});
        more->setObjectName(QStringLiteral("assetMore"));
        actions << more;
    }
    // The old actions leave the bar at once, so they are neither painted nor found any more.
    for (QWidget* old : std::as_const(_barActions)) {
        if (!old) continue;
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    _barActions.clear();
    for (QWidget* a : actions)
        _barActions << a;
    _bar->setActions(actions);
}

QList<QWidget*> AssetListPage::accountRows() const {
    QList<QWidget*> out;
    for (QWidget* w : _rows) {
        if (w->property("assetId").isValid()) out << w;
    }
    return out;
}

QList<AssetListRow> AssetListPage::shownRows() const {
    QList<AssetListRow> out;
    for (QWidget* w : _rows) {
        AssetListRow r;
        if (auto* h = qobject_cast<AssetGroupHeaderWidget*>(w)) {
            r = {.kind = AssetListRow::Kind::Header,
                 .name = h->accessibleName(),
                 .amount = h->amountText(),
                 .open = h->expanded()};
        } else if (auto* swipe = qobject_cast<SwipeActionRow*>(w)) {
            auto* row = qobject_cast<AssetRowWidget*>(swipe->content());
            if (!row) continue;
            r = {.kind = AssetListRow::Kind::Account,
                 .name = row->asset().name,
                 .amount = row->amountText(),
                 .assetId = row->asset().id};
            for (QAbstractButton* b : swipe->actionButtons())
                r.actions << b->text();
        } else if (w->objectName() == QLatin1String("creditGracePeriodEntry")) {
            auto* name = w->findChild<ElidedLabel*>();
            auto* days = w->findChild<QLabel*>(QStringLiteral("graceDays"));
            r = {.kind = AssetListRow::Kind::Grace,
                 .name = name ? name->fullText() : QString(),
                 .amount = days ? days->text() : QString()};
        } else if (w->objectName() == QLatin1String("assetInstallment")) {
            auto* amount = w->findChild<QLabel*>(QStringLiteral("assetAmount"));
            r = {.kind = AssetListRow::Kind::Installment,
                 .name = w->accessibleName(),
                 .amount = amount ? amount->text() : QString()};
        } else {
            continue;
        }
        out << r;
    }
    return out;
}

QWidget* AssetListPage::buildAccountRow(const Asset& asset) {
    const S& s = S::of();
    const AssetDoors& doors = assetDoors();
    QPointer<AssetListPage> self(this);
    std::function<void()> onTap;
    if (doors.details)
        onTap = [self, asset] {
            if (self && assetDoors().details) assetDoors().details(self, asset);
        };
    auto* row = new AssetRowWidget(asset, {.amountVisible = amountVisible(), .onTap = onTap});
    QList<SwipeAction> actions;
    if (doors.edit)
        actions << SwipeAction{s.common_edit(), SwipeAction::Tone::Edit, [self, asset] {
                                   if (self && assetDoors().edit) assetDoors().edit(self, asset);
                               }};
    if (doors.remove)
        actions << SwipeAction{s.common_delete(), SwipeAction::Tone::Destructive, [self, asset] {
                                   if (self && assetDoors().remove) assetDoors().remove(self, asset, [] {});
                               }};
    // After the menu or the pane has closed: hiding rebuilds the rows, this one included.
    actions << SwipeAction{asset.status != Asset::Shown ? s.asset_cancel_hide() : s.asset_hide(),
                           SwipeAction::Tone::Edit, [self, asset] {
                               QTimer::singleShot(0, self, [self, asset] {
                                   if (self) self->_presenter->askHide(asset);
                               });
                           }};
    if (doors.sort)
        actions << SwipeAction{s.common_sort(), SwipeAction::Tone::Edit, [self, asset] {
                                   if (!self || !assetDoors().sort) return;
                                   AssetSortArgs args{.type = asset.type};
                                   if (asset.groupId && !asset.groupId->isEmpty()) {
                                       args.groupId = *asset.groupId;
                                       for (const AssetGroup& g : self->_presenter->groups()) {
                                           if (g.id == args.groupId) args.groupName = g.name;
                                       }
                                   }
                                   assetDoors().sort(self, args);
                               }};
    auto* swipe =
        new SwipeActionRow(row, actions, Responsive::getAssetItemSlideRatio(this, asset.status != Asset::Shown));
    swipe->setProperty("assetId", asset.id);
    swipe->setObjectName(QStringLiteral("assetSwipeRow"));
    return swipe;
}

void AssetListPage::rebuildRows() {
    _rows.clear();
    kit::clearLayout(_body);
    _header = nullptr;
    _debtLoan = nullptr;
    _guide = nullptr;

    const S& s = S::of();
    const AssetStat& stat = _presenter->stat();
    const bool visible = amountVisible();
    QPointer<AssetListPage> self(this);
    auto add = [this](QWidget* w, int gapAfter) {
        _rows << w;
        _body->addWidget(w);
        // Shown now: the layout places only shown rows, so one left for the deferred show would
        // keep no place until the next pass.
        w->show();
        if (gapAfter > 0) _body->addSpacing(gapAfter);
    };

    _header =
        new AssetTopHeaderWidget(stat, {.amountVisible = visible,
                                        .onTotalAssets =
                                            [self] {
                                                if (!self) return;
                                                const AssetStat& st = self->_presenter->stat();
                                                CurrencySetDetailSheet::open(self, st.assetSet->sums(),
                                                                             st.priceMap.value_or(CurrencyPriceMap()));
                                            },
                                        .onTotalDebt =
                                            [self] {
                                                if (self) self->showTotalDebtDialog();
                                            }});
    add(_header, metrics::space::m);

    if (_presenter->signedIn() && home_providers::openDebtLoanEntryProvider().get()->value()) {
        std::function<void(int)> open;
        if (assetDoors().debtLoanHome)
            open = [self](int stype) {
                if (self && AccountManager::instance().checkLogin() && assetDoors().debtLoanHome)
                    assetDoors().debtLoanHome(self, stype);
            };
        _debtLoan = new DebtLoanEntryWidget(stat, visible, open);
        add(_debtLoan, metrics::space::m);
    }
    if (_presenter->signedIn() && assetDoors().analysisCard &&
        home_providers::balanceSheetSwitchProvider().get()->value())
        add(assetDoors().analysisCard(stat), metrics::space::m);

    const double r = metrics::radius::m;
    bool anyRow = false;
    for (int i = 0; i < stat.items.size(); ++i) {
        const AssetItem& item = stat.items[i];
        if (item.isHeader()) {
            if (item.type && *item.type == Asset::DebtLoan) continue;
            if (anyRow) _body->addSpacing(metrics::space::m);
            auto* header = new AssetGroupHeaderWidget(stat, item, visible, [self, i] {
                if (self) self->_presenter->toggle(i);
            });
            // Rounded all round while collapsed, at the top while its rows follow.
            header->setCorners(item.visible ? RoundCorners{r, r, 0, 0} : RoundCorners{r, r, r, r});
            add(header, 0);
            anyRow = true;
            if (!item.showCreditInfo || !item.visible) continue;
            const std::optional<QList<GracePeriod>> periods =
                grace_period::load(_presenter->signedIn() && _graceSwitch->value());
            if (periods && !periods->isEmpty()) {
                auto* grace = new CreditGracePeriodEntry(*periods, [self] {
                    if (self) GracePeriodListPage::open(self);
                });
                grace->setBottomLine(true);
                add(grace, 0);
            }
            if (stat.totalInstallment > Money()) {
                std::function<void()> onTap;
                if (assetDoors().installments)
                    onTap = [self] {
                        if (self && assetDoors().installments) assetDoors().installments(self);
                    };
                auto* plans = new AssetInstallmentWidget(stat.totalInstallment, visible, onTap);
                plans->setBottomLine(true);
                add(plans, 0);
            }
            continue;
        }
        if (!item.visible || item.asset->type == Asset::DebtLoan) continue;
        QWidget* row = buildAccountRow(*item.asset);
        if (auto* swipe = qobject_cast<SwipeActionRow*>(row)) {
            if (auto* tap = qobject_cast<ZVTapRow*>(swipe->content())) {
                tap->setCorners(item.asset->isLastInGroup ? RoundCorners{0, 0, r, r} : RoundCorners{});
                tap->setBottomLine(!item.asset->isLastInGroup);
            }
        }
        add(row, 0);
        anyRow = true;
    }

    if (!anyRow) {
        _body->addSpacing(metrics::space::xl);
        auto* guide = themedLabel(s.asset_close_guide(), textformat::bodySmall, true);
        guide->setObjectName(QStringLiteral("assetCloseGuide"));
        guide->setAlignment(Qt::AlignCenter);
        _guide = guide;
        add(guide, 0);
    }
    _body->addStretch(1);
    // Placed now rather than at the next layout pass, so no row is ever drawn squeezed.
    _body->activate();
}

void AssetListPage::confirmHide(const Asset&, std::function<void()> confirmed) {
    const S& s = S::of();
    detach(
        platform_utils::showDialogReact(this, s.asset_hide(), s.asset_hide_tips(),
                                        {.confirmCallback = std::move(confirmed), .confirmText = s.common_confirm()}),
        "hide asset dialog");
}

void AssetListPage::showMoreDialog() {
    const S& s = S::of();
    QList<SimpleDialogChoice> rows;
    QPointer<AssetListPage> self(this);
    if (assetDoors().hiddenAssets)
        rows << SimpleDialogChoice{s.asset_title_hide(), [self] {
                                       if (self && assetDoors().hiddenAssets) assetDoors().hiddenAssets(self);
                                   }};
    const bool debtOpen = home_providers::openDebtLoanEntryProvider().get()->value();
    rows << SimpleDialogChoice{debtOpen ? s.debtloan_disabled() : s.debtloan_enabled(), [self, debtOpen] {
                                   home_providers::openDebtLoanEntryProvider().get()->set(!debtOpen);
                                   UserApiConfigs::saveConfigs(nlohmann::ordered_json{{"open_debt_loan", !debtOpen}});
                                   if (self) self->showList();
                               }};
    if (assetDoors().assetGroups)
        rows << SimpleDialogChoice{s.asset_group_manage_short(), [self] {
                                       if (self && assetDoors().assetGroups) assetDoors().assetGroups(self);
                                   }};
    showSimpleOptionsDialog(this, s.common_more(), std::nullopt, rows);
}

void AssetListPage::showTotalDebtDialog() {
    const S& s = S::of();
    const AssetStat& stat = _presenter->stat();
    const QString text = s.title_total_debt() + QStringLiteral(": ") + baseAmount(stat.totalDebt) +
                         QStringLiteral("\n") + s.credit_card_title() + QStringLiteral(": ") +
                         baseAmount(Money::of(stat.getTotalCredit()));
    detach(platform_utils::showDialogReact(this, s.asset_total_debt(), text,
                                           {.confirmText = s.common_close(), .withCancel = false}),
           "total debt dialog");
}
