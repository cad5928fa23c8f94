/*
 * Lets the user choose statistics filters on a page of their own and hands the choice back in one
 * go. The app bar button opens the page with a callback; the page hosts the filter pane, and
 * confirming copies the pane's choices, closes the route and then calls the callback. The button
 * works out its colour from the applied filters while painting, so it only has to repaint when one
 * of them changes.
 */
#include "ui/statistics/stat_filter/stat_filter_page_mobile.h"

#include "core/book_manager.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/statistics/bill_stat_provider.h"
#include "ui/statistics/stat_filter/bill_stat_filter_list.h"
#include "ui/statistics/stat_filter/stat_filter_provider.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"

#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

namespace stat_filter_page_mobile_impl {

bool tintedNow() {
    using namespace stat_providers;
    // While the applied period or books are not alive there is nothing to compare, so the button
    // keeps its plain colour.
    if (!statDateFilterProvider().isAlive() || !statBookFilterProvider().isAlive()) return false;
    return stat_filter::filterButtonTinted(statDateFilterProvider().get()->value(), *statBookFilterProvider().get(),
                                           *statMemberFilterProvider().get(),
                                           BookManager::instance().getCurrentBookId());
}

} // namespace stat_filter_page_mobile_impl

using namespace stat_filter_page_mobile_impl;

StatFilterPageForMobile::StatFilterPageForMobile(OnStatFilterPicked onFilterPicked, QWidget* parent)
    : BasePage(parent), _onFilterPicked(std::move(onFilterPicked)) {
    setObjectName(QStringLiteral("statFilterPageMobile"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The action goes through a guarded pointer, so a tap handled after the page is gone does
    // nothing.
    QPointer<StatFilterPageForMobile> self(this);
    _confirm = ZVAppBar::buildSimpleBarAction(this,
                                              [self] {
                                                  if (self) self->confirm();
                                              },
                                              {.title = s.common_confirm()});
    _confirm->setObjectName(QStringLiteral("statFilterConfirm"));
    col->addWidget(new ZVAppBar({.title = s.stat_title_custom(), .actions = {_confirm}}));
    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(metrics::space::m, 0, metrics::space::m, 0);
    _pane = new BillStatFilterList(false);
    bl->addWidget(_pane);
    col->addWidget(body, 1);
    // The automatic background is filled with the palette's Window colour, so the canvas colour is
    // written there again when the theme changes.
    AppTheme::watch(this, [this] {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, AppTheme::current().canvasColor);
        setPalette(pal);
    });
}

StatFilterPageForMobile::~StatFilterPageForMobile() = default;

void StatFilterPageForMobile::onStart() { setFocus(); }

void StatFilterPageForMobile::confirm() {
    // Books and members go into new objects, so the picked filters do not depend on the pane,
    // which may go away with the page.
    StatPickedFilters picked;
    picked.period = _pane->getDateFilter();
    picked.books = std::make_shared<BookFilter>();
    picked.books->copy(_pane->getBookFilter(), {.notify = false});
    picked.members = std::make_shared<BookMemberFilter>();
    picked.members->copy(&_pane->getMemberFilter(), {.notify = false});
    // Closing the route may destroy the page, so the callback is copied to the stack first and no
    // member is touched afterwards.
    const OnStatFilterPicked cb = _onFilterPicked;
    if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
    if (cb) cb(picked);
}

StatFilterActionButtonForMobile::StatFilterActionButtonForMobile(OnStatFilterPicked onFilterPicked, QWidget* parent)
    : ZVBarIconButton(
          {.asset = QStringLiteral("ic_appbar_filter.png"),
           .color = [](const ThemeData& t) { return tintedNow() ? t.scheme.secondary : t.appBarForeground; },
           .tooltip = S::of().stat_title_custom(),
           .onTap = {}},
          parent) {
    setObjectName(QStringLiteral("statFilterAction"));
    connect(this, &QAbstractButton::clicked, this,
            [this, onFilterPicked] { gotoPage(this, new StatFilterPageForMobile(onFilterPicked)); });
    using namespace stat_providers;
    const auto repaint = [this] { update(); };
    // The period and the refresh counter are watched through their providers, while books and
    // members change in place and report it by their own signal.
    statDateFilterProvider().watch(this, repaint);
    statRefreshProvider().watch(this, repaint);
    connect(holdBooks(this).get(), &BookFilter::changed, this, repaint);
    connect(holdMembers(this).get(), &BookMemberFilter::changed, this, repaint);
}

bool StatFilterActionButtonForMobile::tinted() const { return tintedNow(); }
