/*
 * Shows the budget manager and turns taps into calls on BudgetManageLogic, which holds the period,
 * the set and the unsaved edits. The logic answers through the IBudgetManagePageView methods, and
 * redraw() then copies its state into the widgets. Until the logic has loaded once, just a
 * placeholder is on screen; the first redraw() after that builds the fixed parts, and later ones
 * replace the list inside them. Dialog and sheet callbacks can run after the page is gone, so they
 * hold it through a QPointer.
 */
#include "ui/budget/budget_manage_page.h"

#include "core/book_manager.h"
#include "core/goto_handler.h"
#include "generated/s.h"
#include "logic/doors/budget_openers.h"
#include "logic/doors/home_routes.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/common/lazy_load_empty_page.h"
#include "ui/parts/budget/budget_views.h"
#include "ui/parts/budget/budget_views_logic.h"
#include "ui/parts/category/choose_category_sheet.h"
#include "ui/parts/date/date_filter_pick_widget.h"
#include "ui/parts/date/date_picker_title_widget.h"
#include "ui/theme/metrics.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/guide/zv_page_guide_widget.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"
#include "ui/widget/refreshindicator/zv_refresh_indicator.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/zelvo_dialog.h"
#include "ui/widget/zv_process_button.h"
#include "utils/app_config.h"
#include "utils/crash/detach.h"
#include "utils/events.h"
#include "utils/ui_hooks.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QTimer>
#include <QtCore/QUrlQuery>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace budget_manage_page {

constexpr const char* kHelpPath = "/budget.html";
constexpr const char* kGuideKey = "show_budget_guide2";

QString what() { return QStringLiteral("budget screen"); }

TextFieldDialogOptions amountDialog() {
    return {.inputFormatters = ZVMoneyFormatter::getInputFormatterForMoney(2, 12),
            .keyboardType = KeyboardType::Number};
}

} // namespace budget_manage_page

using namespace budget_manage_page;

// Makes just the placeholder. The bar, list and save button stay null until buildContent(), so
// code that can run earlier has to check them or go through redraw(), which waits for loaded().
BudgetManagePage::BudgetManagePage(const std::optional<DateFilter>& initial, QWidget* parent)
    : BasePage(parent), _logic(this, initial) {
    setObjectName(QStringLiteral("budgetManagePage"));
    _stack = new QStackedLayout(this);
    _placeholder = new LazyLoadEmptyPage({.title = S::of().budget_manage_title(), .centerTitle = true});
    _stack->addWidget(_placeholder);
}

BudgetManagePage::~BudgetManagePage() = default;

void BudgetManagePage::install() {
    home_routes::registerPage(QStringLiteral("budgets"), [](const home_routes::PageArgs& args) -> QWidget* {
        return new BudgetManagePage(args.period);
    });
    // A link gives no period, so the page picks its default one. False is returned when the link's
    // context yields no widget to open from.
    GotoHandler::instance().registerTarget(QStringLiteral("open_budget"), [](QObject* context, const QUrlQuery&) {
        const QWidget* where = linkContext(context);
        if (!where) return false;
        gotoPage(where, new BudgetManagePage);
        return true;
    });
}

QString BudgetManagePage::helpUrl() { return AppConfig::docsUrl(QString::fromLatin1(kHelpPath)); }

// Turns false for good after the first loaded redraw(): _placeholder is then null while the stack
// shows _content.
bool BudgetManagePage::showingPlaceholder() const { return _stack->currentWidget() == _placeholder; }

// An account change needs no new load here: redraw() asks canEdit() again, for the refresh button
// and for each row's editable flag.
std::optional<BaseState::Handlers> BudgetManagePage::initEventBus() {
    return Handlers().on(events::accountChange, [this](bool) { redraw(); }).on(events::bookSwitch, [this] {
        if (_bar) _bar->setBookConfig(BookManager::instance().currentBook().config);
        // Goes straight to the logic with the unchanged period, because the page's own
        // changePeriod() would return early on an equal filter. The call is needed to drop the
        // edits made for the previous book before reload() runs.
        _logic.changePeriod(_logic.filter());
        reload();
    });
}

void BudgetManagePage::onStart() {
    QPointer<BudgetManagePage> self(this);
    // Starts the first load from the event loop, after onStart() has returned. With the page as
    // the timer's context, the load is not started if the page is destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (self) detach(self->_logic.doRefresh(), what());
    });
}

void BudgetManagePage::buildContent() {
    const S& s = S::of();
    _content = new QWidget;
    _content->setObjectName(QStringLiteral("budgetContent"));
    auto* col = new QVBoxLayout(_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    _title = new DatePickerTitleWidget(_logic.filter(), [this](const DateFilter& f) { changePeriod(f); });
    _refreshButton = new ZVRefreshAppBarButton({.onRefresh = [this] { detach(_logic.refreshFromServer(), what()); }});
    _refreshButton->setObjectName(QStringLiteral("budgetRefresh"));
    _help = new ZVBarIconButton({.asset = QStringLiteral("ic_help.svg"), .tooltip = s.common_help(), .onTap = [this] {
                                     // helpUrl() is empty without a documentation host, and the
                                     // tap then does nothing.
                                     const QString url = helpUrl();
                                     if (!url.isEmpty()) GotoHandler::instance().open(this, url);
                                 }});
    _help->setObjectName(QStringLiteral("budgetHelp"));
    col->addWidget(new ZVAppBar({.title = s.budget_manage_title(),
                                 .titleWidget = _title,
                                 .actions = {_refreshButton.data(), _help},
                                 .withDivider = false,
                                 .centerTitle = true,
                                 .tapScrollToTop = true}));

    _bar = new DateFilterPickWidget({.filter = _logic.filter(),
                                     .bookConfig = BookManager::instance().currentBook().config,
                                     .onChange = [this](const DateFilter& f) { changePeriod(f); },
                                     .expand = true,
                                     .beforeSwitch = [this](bool) { return _logic.beforeSwitch(); }});
    col->addWidget(_bar);

    _scroll = new QScrollArea;
    _scroll->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
    // The list must follow the viewport's width, and its height when the list is short, where the
    // stretch at its end takes up the spare room.
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _indicator = new ZVRefreshIndicator(
        {.child = _scroll, .onRefresh = [this]() -> QCoro::Task<void> { return _logic.doRefresh(); }});
    col->addWidget(_indicator, 1);

    // Added to the outer column and not to the scroll area, so Save stays in view while the list
    // moves. redraw() decides when it is visible.
    _saveBar = new QWidget;
    _saveBar->setObjectName(QStringLiteral("budgetSaveBar"));
    auto* saveRow = new QVBoxLayout(_saveBar);
    saveRow->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::l, metrics::space::l);
    _save = new ProcessButton(s.common_save(), [this] { save(); });
    _save->setObjectName(QStringLiteral("budgetSave"));
    saveRow->addWidget(_save);
    col->addWidget(_saveBar);

    _stack->addWidget(_content);
}

// Can be called at any moment, also before the first load, when it returns at once. The order
// matters: the content must exist before it is put on the stack, and both before the widgets below
// are touched.
void BudgetManagePage::redraw() {
    if (!_logic.loaded()) return;
    if (!_content) buildContent();
    // Entered once, since _content stays current afterwards. deleteLater() leaves the placeholder
    // alive until control is back in the event loop, so the pointer is cleared here to keep later
    // code off it.
    if (_stack->currentWidget() != _content) {
        _stack->setCurrentWidget(_content);
        _placeholder->deleteLater();
        _placeholder = nullptr;
    }
    // A new period can come from the title or from the bar, so both are set from the logic's
    // filter to keep them in step.
    _title->setDateFilter(_logic.filter());
    _bar->setDateFilter(_logic.filter());
    if (_refreshButton) _refreshButton->setVisible(_logic.showRefreshButton());
    // Pulling is off while edits wait for Save, just as showRefreshButton() hides the button, so
    // neither offers a refresh over them.
    _indicator->setPullEnabled(!_logic.hasUnsavedChanges());
    _saveBar->setVisible(_logic.hasUnsavedChanges());
    _save->setLoading(_logic.saving());
    rebuildList();
}

// Builds a new list each time instead of updating rows. setWidget() deletes the previous content,
// so pointers to old rows must not be kept. The scroll position is read before the swap and put
// back after it; the scroll bar limits it to its range if the new list is shorter.
void BudgetManagePage::rebuildList() {
    const int scrollPos = _scroll->verticalScrollBar()->value();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("budgetList"));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::l);
    col->setSpacing(0);
    const BudgetSetV2& set = _logic.set();
    const bool editable = BudgetManageLogic::canEdit();
    col->addWidget(
        new FullBudgetWidget(set, _logic.filter(), BookManager::instance().currentBook(), [this] { tapTotal(); }));
    col->addSpacing(metrics::space::m);

    // Indexes of the category budgets alone, so that the tests for the last row and the next row
    // skip other entries. With the total at 0 and categories at 1 and 2, rows is [1, 2] and k = 1
    // is the last.
    QList<int> rows;
    for (int i = 0; i < set.budgets.size(); ++i)
        if (set.budgets[i].flag == UserBudget::ForCategory) rows << i;
    col->addWidget(new BudgetCategoryTitleRow(set, rows.isEmpty(), [this] { tapCategoryTitle(); }));
    const double ratio = budget_views::swipeRatio(Responsive::isDesktop(this), Responsive::isMobile(this));
    for (int k = 0; k < rows.size(); ++k) {
        const UserBudget& b = set.budgets[rows[k]];
        // True when the next row belongs to the same parent group as this one. For Food (id 5),
        // Lunch and Dinner (both with parent 5) and then Travel, a top category, the rows get
        // true, true, false, false: Lunch matches Food's id, Dinner shares Lunch's parent, Travel
        // is no sub-budget, and the last row has no next. A budget without its category gets
        // false.
        bool nextIsSub = false;
        if (k + 1 < rows.size()) {
            const UserBudget& next = set.budgets[rows[k + 1]];
            nextIsSub = BudgetSetV2::isSubBudget(next) && b.category &&
                        (next.category->parentId == b.cateid ||
                         (BudgetSetV2::isSubBudget(b) && next.category->parentId == b.category->parentId));
        }
        col->addWidget(new BudgetCategoryWidget(
            {.budget = b,
             .editable = editable,
             .last = k == rows.size() - 1,
             .nextIsSubOfSameParent = nextIsSub,
             .onInput = [this](const UserBudget& budget, const Category& c,
                               double limit) { inputCategoryLimit(budget, c, limit); },
             .onDelete = [this](const UserBudget& budget) { _logic.deleteBudget(budget); },
             .onOpen =
                 [this](const UserBudget& budget) { budget_openers::openCategoryBills(this, budget, _logic.filter()); },
             .swipeRatio = ratio}));
    }
    col->addSpacing(metrics::space::m);
    const S& s = S::of();
    auto* guide = new ZVPageGuideWidget(
        {.title = s.budget_rules(),
         .settingsKey = QString::fromLatin1(kGuideKey),
         .lines = QStringList{s.budget_tip_1(), s.budget_tip_copy(), s.budget_tip_2(), s.budget_tip_5()}});
    col->addWidget(guide);
    col->addStretch(1);
    _scroll->setWidget(content);
    _scroll->verticalScrollBar()->setValue(scrollPos);
}

void BudgetManagePage::reload() {
    // This branch starts no load itself: it relies on showRefresh() to run the indicator's
    // onRefresh, which is doRefresh(). The direct call below serves the time before the content is
    // built and the case of an indicator that is already refreshing.
    if (_indicator && !_indicator->refreshing()) {
        detach(_indicator->showRefresh(), what());
        return;
    }
    detach(_logic.doRefresh(), what());
}

void BudgetManagePage::changePeriod(const DateFilter& filter) {
    // Stops a second load when a control reports the period it already shows, for example after
    // redraw() has set it. For a real change the logic must get the period before reload(),
    // because doRefresh() takes no period of its own.
    if (filter == _logic.filter()) return;
    _logic.changePeriod(filter);
    reload();
}

void BudgetManagePage::tapTotal() {
    if (!BudgetManageLogic::canEdit()) return;
    QPointer<BudgetManagePage> self(this);
    openTextFieldAlertDialog(
        this, S::of().budget_input_full_limit_title(), QString(), date_utils::formatMoney(_logic.totalLimit()),
        [self](const QString& text) {
            if (self) self->_logic.inputTotal(text);
        },
        amountDialog());
}

void BudgetManagePage::tapCategoryTitle() {
    if (!BudgetManageLogic::canEdit()) return;
    QPointer<BudgetManagePage> self(this);
    // The route id is known only once openSheet() returns, yet the selection callback needs it to
    // close the sheet. The shared int is filled in afterwards and read when a category is picked.
    auto route = std::make_shared<int>(0);
    const qint64 bookId = BookManager::instance().currentBook().bookid;
    *route = openSheet(this, [self, route, bookId] {
        return new ChooseCategorySheetWidget({.title = S::of().choose_category(),
                                              .onSelect =
                                                  [self, route](const Category& c, const std::optional<Book>&) {
                                                      if (!self) return;
                                                      if (auto* nav = Navigator::of(self)) nav->closeRoute(*route);
                                                      // No budget and a limit of 0 mark a category picked
                                                      // from the sheet, as opposed to a tap on an existing
                                                      // row, which passes its own budget and limit.
                                                      self->inputCategoryLimit(std::nullopt, c, 0);
                                                  },
                                              .bookId = bookId,
                                              .type = 0,
                                              .mode = 2});
    });
}

// Shared by the rows and the category sheet. The callback keeps copies of the budget and the
// category, because it runs after this call has returned and a redraw() may have replaced the row
// that passed them.
void BudgetManagePage::inputCategoryLimit(const std::optional<UserBudget>& budget, const Category& category,
                                          double currentLimit) {
    if (!BudgetManageLogic::canEdit()) return;
    QPointer<BudgetManagePage> self(this);
    openTextFieldAlertDialog(
        this, S::of().budget_input_category_limit_title(), QString(), date_utils::formatMoney(currentLimit),
        [self, budget, category, currentLimit](const QString& text) {
            if (self) self->_logic.inputCategory(budget, category, currentLimit, text);
        },
        amountDialog());
}

// Returns before the answer arrives; the button's loading state follows saving() at the next
// redraw().
void BudgetManagePage::save() { detach(_logic.startSave(), what()); }

void BudgetManagePage::showToast(const QString& text) { functions::toast(text); }

void BudgetManagePage::setRefreshBusy(bool busy) {
    // The logic may report a busy state before buildContent() has made the button.
    if (_refreshButton) _refreshButton->updateRefreshState(busy);
}

// With no cancel button and no closing by a tap outside, the user is led to the confirm button,
// which runs onDone.
void BudgetManagePage::showOverSumNotice(std::function<void()> onDone) {
    const S& s = S::of();
    detach(platform_utils::showDialogReact(this, s.common_tips(), s.budget_tips_total_category_over_full(),
                                           {.barrierDismissible = false,
                                            .confirmCallback = std::move(onDone),
                                            .confirmText = s.common_i_see(),
                                            .withCancel = false}),
           what());
}
