/*
 * Builds the reimbursement manager's page and connects its widgets to BaoxiaoManageLogic. A
 * stacked layout shows either the upgrade screen or the content, which buildContent() makes once
 * the upgrade is known to be done. Taps and searches go down to the logic, which answers through
 * showMixedCurrency(), setPanelVisible() and redraw(); these can arrive while no content exists,
 * so the last two check for it. Clicks on list rows take a detour: the event filter notes the
 * mouse position, and the delegate uses it to tell a check box from the rest of the row.
 */
#include "ui/baoxiao/baoxiao_manage_page.h"

#include "core/api_configs.h"
#include "core/book_manager.h"
#include "generated/s.h"
#include "logic/doors/home_routes.h"
#include "ui/baoxiao/baoxiao_action_panel.h"
#include "ui/baoxiao/baoxiao_finish_sheet.h"
#include "ui/baoxiao/baoxiao_month_group_widget.h"
#include "ui/baoxiao/baoxiao_presenter.h"
#include "ui/baoxiao/baoxiao_select_notifier.h"
#include "ui/baoxiao/baoxiao_upgrade_widget.h"
#include "ui/base/navigator.h"
#include "ui/parts/book/choose_book_sheet.h"
#include "ui/theme/animation_switch.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/cupertino_segmented_control_item_widget.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/sliding_segmented_control.h"
#include "ui/widget/text_editing_controller.h"
#include "utils/crash/detach.h"
#include "utils/events.h"

#include <QCoroTask>
#include <QtCore/QEasingCurve>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace baoxiao_manage_page_impl {
constexpr int kSlideMs = 250;
// Maps a segment index to its filter; 0 and anything unexpected fall back to Not. The order of the
// items in buildContent() and the reverse mapping in redraw() must change together with this one.
BXFilterType typeAt(int i) { return i == 1 ? BXFilterType::OnlyHas : i == 2 ? BXFilterType::All : BXFilterType::Not; }
QString emptyText(BXFilterType t) {
    const S& s = S::of();
    switch (t) {
    case BXFilterType::Not: return s.common_no_baoxiao_not_bills();
    case BXFilterType::OnlyHas: return s.common_no_baoxiaoed_bills();
    case BXFilterType::All: return s.common_no_baoxiao_bills();
    }
    return {};
}
// Awaits the cancellation and drops its bool, which gives detach() a task without a result.
QCoro::Task<void> cancelTask(BaoxiaoManageLogic* logic) { co_await logic->cancel(); }
} // namespace baoxiao_manage_page_impl

using namespace baoxiao_manage_page_impl;

BxManagePage::BxManagePage(int, std::shared_ptr<IBxPresenter> presenter, QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("bxManagePage"));
    if (!presenter) presenter = std::make_shared<BxPresenterImpl>();
    // The logic is made on both paths, before any content, because buildContent() hands its
    // pointer and its model to the delegate, the list and the panel.
    _logic =
        std::make_unique<BaoxiaoManageLogic>(this, std::move(presenter), BookManager::instance().currentBook().bookid);
    _upgraded = BxPresenterImpl::isUpgraded();
    _stack = new QStackedLayout(this);
    if (_upgraded) {
        buildContent();
    } else {
        // The callback reaches the page through a QPointer, so a call after the page has gone does
        // nothing.
        QPointer<BxManagePage> self(this);
        _upgradeScreen = new BxManagePageBeforeUpgrade([self](bool v) {
            if (self) self->onUpgraded(v);
        });
        _stack->addWidget(_upgradeScreen);
    }
}

BxManagePage::~BxManagePage() = default;

BxManagePageBeforeUpgrade* BxManagePage::upgradeScreen() const { return _upgradeScreen; }

void BxManagePage::install() {
    home_routes::registerPage(QStringLiteral("baoxiao"),
                              [](const home_routes::PageArgs&) -> QWidget* { return new BxManagePage(0); });
}

// Each of these events reloads the whole list instead of patching single rows. Before the upgrade
// they are ignored.
std::optional<BaseState::Handlers> BxManagePage::initEventBus() {
    return Handlers()
        .on(events::billBaoxiaoChange, [this] { refreshIfUpgraded(); })
        .on(events::billOnSyncSuccess, [this](const QList<int>&) { refreshIfUpgraded(); })
        .on(events::billDelete, [this](const std::optional<Bill>&) { refreshIfUpgraded(); })
        .on(events::billAdd, [this](const Bill&) { refreshIfUpgraded(); });
}

void BxManagePage::onStart() {
    QPointer<BxManagePage> self(this);
    // The zero timer puts the first load off until control is back in the event loop, so onStart()
    // returns before any bills are read.
    QTimer::singleShot(0, this, [self] {
        if (self) self->refreshIfUpgraded();
    });
}

void BxManagePage::refreshIfUpgraded() {
    if (_upgraded) _logic->refresh();
}

void BxManagePage::onUpgraded(bool upgraded) {
    _upgraded = upgraded;
    if (!upgraded) return;
    // A repeated call with true reuses the content already built and only loads again.
    if (!_content) buildContent();
    _stack->setCurrentWidget(_content);
    // This can run inside a callback of that very screen, so it is deleted later, from the event
    // loop, and not under its own feet.
    if (_upgradeScreen) _upgradeScreen->deleteLater();
    // The sync started by the upgrade may be refused by its gate: load now, and again on its event.
    _logic->refresh();
}

void BxManagePage::buildContent() {
    const S& s = S::of();
    _content = new QWidget;
    _content->setObjectName(QStringLiteral("bxManageContent"));
    auto* col = new QVBoxLayout(_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QList<CupertinoSegItem*> items{new CupertinoSegItem({.text = s.baoxiao_not_short()}),
                                   new CupertinoSegItem({.text = s.baoxiao_ed_short()}),
                                   new CupertinoSegItem({.text = s.all()})};
    // The control is moved here at once. A tap on the segment already chosen goes no further than
    // setFilterType(), which returns early and keeps the selection.
    _segments = new SlidingSegmentedControl(items, 0, [this](int i) {
        _segments->setSelected(i);
        _logic->setFilterType(typeAt(i));
    });
    _segments->setObjectName(QStringLiteral("bxFilterSegments"));
    auto* book = new ZVBarIconButton({.asset = QStringLiteral("ic_appbar_filter.png"),
                                      .tooltip = s.title_choose_book(),
                                      .onTap = [this] { chooseBook(); }});
    book->setObjectName(QStringLiteral("bxBookAction"));
    col->addWidget(new ZVAppBar({.title = s.baoxiao_title(),
                                 .titleWidget = _segments,
                                 .actions = {book},
                                 .centerTitle = true,
                                 .tapScrollToTop = true}));

    _search = new TextEditingController(QString(), this);
    _delegate = new BaoxiaoListDelegate(_logic.get(), this);
    _list = new RefreshListView({
        .headerBuilder = [this](const QWidget*, int) -> QWidget* {
            // Each run of the header builder makes a new button. _searchOption follows the latest
            // one, and as a QPointer turns null when the list discards it, which redraw() checks.
            auto* option = new KitGlyphButton(QStringLiteral("tune"), metrics::size::icon, QMargins(4, 4, 4, 4),
                                              S::of().common_option());
            option->setObjectName(QStringLiteral("bxSearchOption"));
            option->setHighlighted(_logic->includeSubCategories());
            _searchOption = option;
            connect(option, &QAbstractButton::clicked, this, [this] { showSearchFilter(); });
            return new SearchWidgetInList(
                {.hint = UserApiConfigs::isTagEnabled() ? S::of().search_input_hint_tags() : S::of().bill_search_hint(),
                 .margin = QMargins(metrics::space::m, metrics::space::s, metrics::space::m, 0),
                 .controller = _search,
                 .onSearch = [this](const QString& t) { _logic->search(t); },
                 .searchOnChange = true,
                 .trailing = option});
        },
        .headerCount = 1,
        .model = &_logic->model(),
        .delegate = _delegate,
        .emptyView = [this]() -> QWidget* {
            // Until the first load an empty list only means waiting, so a spinner takes the place
            // of the hint.
            if (!_logic->loaded()) {
                auto* box = new QWidget;
                auto* v = new QVBoxLayout(box);
                v->setContentsMargins(0, metrics::space::xxl, 0, metrics::space::xxl);
                v->addWidget(new ActivityIndicator(metrics::size::spinner), 0, Qt::AlignHCenter);
                return box;
            }
            auto* empty = new EmptyListHintWidget({.hint = emptyText(_logic->filterType())});
            empty->setObjectName(QStringLiteral("bxEmptyHint"));
            return empty;
        },
        .padding = QMargins(0, 0, 0, metrics::space::l),
        .onItemClick = [this](int row) { clickRow(row, _lastPress); },
    });
    _list->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
    // The click callback delivers a row but no position, so the viewport's mouse events are
    // watched to learn where in the row the tap fell.
    _list->listView()->viewport()->installEventFilter(this);
    col->addWidget(_list, 1);

    _panelBox = new QWidget;
    _panelBox->setObjectName(QStringLiteral("bxPanelBox"));
    auto* pv = new QVBoxLayout(_panelBox);
    pv->setContentsMargins(0, 0, 0, 0);
    _panel = new BaoxiaoActionPanel(_logic.get(), [this] { onCancel(); });
    pv->addWidget(_panel);
    // The panel starts hidden, matching the logic's _panelVisible, which starts as false; the
    // logic reports only changes from there.
    _panelBox->setVisible(false);
    col->addWidget(_panelBox);
    _slide = new QVariantAnimation(this);
    _slide->setDuration(kSlideMs);
    _slide->setEasingCurve(QEasingCurve::InOutCubic);
    // The value runs from 0 to 1 and scales the panel's preferred height: with a size hint of 200,
    // a value of 0.25 caps the box at 50 pixels. The hint is read at each step, so a panel that
    // changes size during the slide still ends at the right height.
    connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _panelBox->setMaximumHeight(int(v.toDouble() * _panel->sizeHint().height()));
    });
    // Lifting the cap at the end lets the panel grow later with its content; otherwise it would
    // stay cut at the height it had when the slide ended.
    connect(_slide, &QVariantAnimation::finished, this, [this] { _panelBox->setMaximumHeight(QWIDGETSIZE_MAX); });
    _stack->addWidget(_content);
    _stack->setCurrentWidget(_content);
}

// Runs before the view handles the event, so _lastPress is current when a click is reported. Press
// and release both overwrite it, in viewport coordinates. The event is then passed on, so the list
// still reacts to it.
bool BxManagePage::eventFilter(QObject* o, QEvent* e) {
    if (_list && o == _list->listView()->viewport() &&
        (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease))
        _lastPress = static_cast<QMouseEvent*>(e)->position().toPoint();
    return BasePage::eventFilter(o, e);
}

// The index found under the point serves only for the row's rectangle, in the same viewport
// coordinates as pos; the row itself comes from the caller. If the point hits no item, the
// delegate gets an empty rectangle.
void BxManagePage::clickRow(int row, QPoint pos) {
    QAbstractItemView* view = _list->listView();
    const QModelIndex index = view->indexAt(pos);
    _delegate->onClick(this, row, index.isValid() ? view->visualRect(index) : QRect(), pos);
}

void BxManagePage::chooseBook() {
    QPointer<BxManagePage> self(this);
    ChooseBookSheet::open(this, {.title = S::of().title_choose_book(),
                                 .single = true,
                                 .initialSelectedId = _logic->bookId(),
                                 .onSelect = [self](const Book& b, QWidget* sheet) {
                                     // Picking the book already shown leaves the sheet open and
                                     // changes nothing. Another book closes the sheet first and
                                     // then reloads the list.
                                     if (!self || b.bookid == self->_logic->bookId()) return;
                                     if (Navigator* nav = Navigator::of(sheet)) nav->closeRouteOf(sheet);
                                     self->_logic->chooseBook(b.bookid);
                                 }});
}

void BxManagePage::showSearchFilter() {
    const S& s = S::of();
    QPointer<BxManagePage> self(this);
    const bool include = _logic->includeSubCategories();
    // The last value of each entry is true for the choice now in force. Picking that one again
    // changes nothing, since setIncludeSubCategories() returns false when the flag is already so,
    // and the extra redraw is skipped.
    showSimpleOptionsDialog(this, s.common_option(), std::nullopt,
                            {{s.search_include_sub_category(),
                              [self] {
                                  if (self && self->_logic->setIncludeSubCategories(true)) self->redraw();
                              },
                              include},
                             {s.search_exclude_sub_category(),
                              [self] {
                                  if (self && self->_logic->setIncludeSubCategories(false)) self->redraw();
                              },
                              !include}});
}

void BxManagePage::onCancel() { detach(cancelTask(_logic.get()), "reimbursement cancellation"); }

void BxManagePage::showMixedCurrency() { BoxiaoFinishSheet::showMixedCurrencyDialog(this); }

void BxManagePage::setPanelVisible(bool visible) {
    // The selection is shared, so a change made elsewhere can arrive before buildContent() has
    // made the panel.
    if (!_panelBox) return;
    // A slide still running would go on setting the height, so it stops before either branch.
    // Stopping it early does not emit finished(), so the cap stays where it was until the code
    // below sets it.
    _slide->stop();
    if (visible) {
        // The height goes to zero before the box becomes visible; the other way round the full
        // panel could flash up before the first step of the slide.
        _panelBox->setMaximumHeight(0);
        _panelBox->setVisible(true);
        _slide->setStartValue(0.0);
        _slide->setEndValue(1.0);
        kit::startAnimation(_slide);
    } else {
        // Hiding takes effect at once; only showing is animated.
        _panelBox->setVisible(false);
    }
}

void BxManagePage::redraw() {
    if (!_list) return;
    const int segment = _logic->filterType() == BXFilterType::OnlyHas ? 1
                        : _logic->filterType() == BXFilterType::All   ? 2
                                                                      : 0;
    // The segment is derived from the logic's filter, so a filter set by code moves the control
    // too.
    if (_segments->selected() != segment) _segments->setSelected(segment);
    if (_searchOption) _searchOption->setHighlighted(_logic->includeSubCategories());
    _delegate->repaint();
    _list->listView()->viewport()->update();
    // The empty view follows the load and the filter; headers are kept otherwise.
    const int emptyKey = (_logic->loaded() ? 10 : 0) + int(_logic->filterType());
    // The key joins both conditions in one number: a filter with enum value 2 gives 2 before the
    // first load and 12 after it. This holds while the enum values stay within 0 to 9. The options
    // are set again only when the key changes, so that an ordinary redraw, such as one after a tap
    // on a check box, leaves the search field alone.
    if (emptyKey != _emptyKey) {
        _emptyKey = emptyKey;
        _list->setOptions(_list->options());
    }
}

KitGlyphButton* BxManagePage::searchOption() const { return _searchOption; }
