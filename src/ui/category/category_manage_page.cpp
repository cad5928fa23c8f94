/*
 * Runs the category manager: two sliding tabs, one for each category type, with cards that open to
 * a grid of sub-categories. CategoryManagePage holds the segments, the refresh button, the add
 * button and both animations, and hears from its tabs through onLoading and onScroll. A
 * CateManageSinglePage reads its tree with loadList, may refresh it in a coroutine, and rebuilds
 * its cards from _tree and _open. Changes to categories arrive as events and lead back to
 * loadData. The tabs have no list widgets until their first rebuild.
 */
#include "ui/category/category_manage_page.h"

#include "core/global/root_hooks.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/category/cate_sort_page.h"
#include "ui/category/category_delete_check_page.h"
#include "ui/category/category_dialogs.h"
#include "ui/category/category_manage_logic.h"
#include "ui/category/category_submit_page.h"
#include "ui/common/lazy_load_empty_page.h"
#include "ui/icons/icon_set.h"
#include "ui/parts/category/category_view_logic.h"
#include "ui/parts/category/category_views.h"
#include "ui/parts/category/choose_category_sheet.h"
#include "ui/theme/animation_switch.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/zv_button_secondary.h"
#include "ui/widget/category/category_item.h"
#include "ui/widget/cupertino_segmented_control_item_widget.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"
#include "ui/widget/refreshindicator/zv_refresh_indicator.h"
#include "ui/widget/scroll/scroll_hide_view_wrapper.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/sliding_segmented_control.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zelvo_dialog.h"
#include "utils/crash/detach.h"
#include "utils/log_categories.h"
#include "utils/ui_hooks.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace category_manage_page {

constexpr int kLoadDelayMs = 250;
constexpr int kTabSlideMs = 400;
constexpr int kAddSlideMs = 250;
constexpr int kMoreIcon = 20;
constexpr int kIconSize = 34;

using category_manage_logic::Option;

QLabel* nameLabel(const QString& text) { return themedLabel(text, textformat::body, false); }

// The add-circle cell that ends an open card's grid.
class AddSubCell : public ZVTapRow {
public:
    explicit AddSubCell(std::function<void()> onTap) {
        setObjectName(QStringLiteral("addSubCategory"));
        setBackground(QColor(Qt::transparent));
        setOnTap(std::move(onTap));
        setAccessibleName(S::of().category_option_add_sub());
        setToolTip(S::of().category_option_add_sub());
    }
    // The height reserves icon, gap, one text line and padding, so the font must be the one
    // paintEvent uses, or the name would not fit.
    QSize sizeHint() const override {
        const QFontMetrics fm(TextStyle{QColor(), category_item::getCategoryTextSize(), std::nullopt}.font());
        return {kIconSize + 2 * metrics::space::xs,
                kIconSize + metrics::space::hair + fm.height() + 2 * metrics::space::xs};
    }
    // Keeps the grid from squeezing the cell below the size of its icon and name.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* e) override {
        // The base class paints first, so that icon and name lie on top of whatever it draws.
        ZVTapRow::paintEvent(e);
        QPainter p(this);
        const ThemeData& t = AppTheme::current();
        const QFont f = TextStyle{QColor(), category_item::getCategoryTextSize(), std::nullopt}.font();
        const QFontMetricsF fm(f);
        // Centres icon, gap and name as one block: a height of 60 with 56 of content gives a top
        // of 2. The lower bound keeps the icon inside a cell that is too low.
        const double top = std::max(0.0, (height() - (kIconSize + metrics::space::hair + fm.height())) / 2);
        const QRectF box(width() / 2.0 - kIconSize / 2.0, top, kIconSize, kIconSize);
        // Rendered in device pixels and drawn into the logical box: at a ratio of 2, the icon of
        // 34 is an image of 68 by 68.
        const QImage img = IconSet::renderAsset(
            QStringLiteral("ic_add_circle.svg"),
            QSize(int(kIconSize * devicePixelRatioF()), int(kIconSize * devicePixelRatioF())), t.hintColor);
        if (!img.isNull()) p.drawImage(box, img);
        const QRectF nameRect(0, box.bottom() + metrics::space::hair, width(), fm.height());
        category_item::paintCellName(p, nameRect, S::of().category_option_add_sub(), t.hintColor);
    }
};

// Gathers the window classes from which subGridColumns derives the number of columns.
category_view_logic::LayoutClass layoutOf(const QWidget* w) {
    return {.desktop = Responsive::isDesktop(w),
            .tablet = Responsive::isTablet(w),
            .smallPhone = Responsive::isSmallPhone(w),
            .landscape = Responsive::isLandscape(w),
            .mobile = Responsive::isMobile(w)};
}

} // namespace category_manage_page

namespace category_item {

// The card is built for one state: open decides the arrow and whether the sub-category grid is
// appended, so a toggle needs a new card. context only serves to find the grid's column count.
QWidget* buildCategoryItemForManage(const QWidget* context, const Category& c, bool open,
                                    const ManageCardActions& actions) {
    using namespace category_manage_page;
    auto* card = new ZVTapRow;
    card->setObjectName(QStringLiteral("categoryCard"));
    card->setCorners({metrics::radius::m, metrics::radius::m, metrics::radius::m, metrics::radius::m});
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* row = new ZVTapRow;
    row->setObjectName(QStringLiteral("categoryCardRow"));
    row->setBackground(QColor(Qt::transparent));
    row->setAccessibleName(c.name.value_or(QString()));
    row->setOnTap(actions.onTap);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::s, metrics::space::m);
    h->setSpacing(metrics::space::m);
    h->addWidget(buildCategoryIconView(c.name.value_or(QString()), c.icon,
                                       {.size = kIconSize, .withBadge = c.getSubListCount() > 0}));
    h->addWidget(nameLabel(c.name.value_or(QString())), 1);
    // The tap handler keeps its own copies of the callback and the category, because actions and c
    // are references that may be gone by the time of a tap.
    auto* more = new ZVBarIconButton({.asset = QStringLiteral("ic_more_circle_vert.svg"),
                                      .color = [](const ThemeData& t) { return t.hintColor; },
                                      .tooltip = S::of().common_edit(),
                                      .onTap =
                                          [f = actions.onOptions, c] {
                                              if (f) f(c);
                                          },
                                      .size = kMoreIcon});
    more->setObjectName(QStringLiteral("categoryMore"));
    h->addWidget(more);
    auto* arrow = new QLabel;
    arrow->setObjectName(QStringLiteral("categoryOpenArrow"));
    const QString arrowAsset = open ? QStringLiteral("ic_arrow_up.svg") : QStringLiteral("ic_chevron_down.svg");
    // The pixmap carries the theme's hint colour, so it has to be rendered anew when the theme
    // changes. The asset is fixed, since a toggle builds a new card.
    AppTheme::watch(arrow, [arrow, arrowAsset] {
        const double dpr = arrow->devicePixelRatioF();
        QImage img =
            IconSet::renderAsset(arrowAsset, QSize(int(metrics::size::icon * dpr), int(metrics::size::icon * dpr)),
                                 AppTheme::current().hintColor);
        // Without the ratio the label would take the device pixels for logical ones and show the
        // arrow too large on a scaled screen.
        img.setDevicePixelRatio(dpr);
        arrow->setPixmap(QPixmap::fromImage(img));
    });
    h->addWidget(arrow);
    col->addWidget(row);
    if (open) col->addWidget(buildCategorySubList(context, c, actions));
    return card;
}

QWidget* buildCategorySubList(const QWidget* context, const Category& c, const ManageCardActions& actions) {
    using namespace category_manage_page;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("categorySubGrid"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(metrics::space::s, 0, metrics::space::s, metrics::space::m);
    grid->setSpacing(metrics::space::xs);
    // Must be at least 1, because it is the divisor for the row and column below.
    const int columns = category_view_logic::subGridColumns(layoutOf(context));
    int i = 0;
    for (const Category& sub : c.subList.value_or(QList<Category>())) {
        QWidget* cell = buildCategoryItemForSelect(i, sub, false,
                                                   [f = actions.onOptions](const Category& s, int) {
                                                       if (f) f(s);
                                                   },
                                                   std::nullopt, {.withBackground = false});
        // Cells fill row by row: with 4 columns, index 5 lands in row 1, column 1.
        grid->addWidget(cell, i / columns, i % columns);
        ++i;
    }
    // i now equals the number of sub-categories, so the add cell takes the next free place, or row
    // 0, column 0 when there are none.
    grid->addWidget(new AddSubCell([f = actions.onAddSub, c] {
                        if (f) f(c);
                    }),
                    i / columns, i % columns);
    // Equal stretch keeps the columns equally wide even when there are fewer cells than columns.
    for (int k = 0; k < columns; ++k)
        grid->setColumnStretch(k, 1);
    return box;
}

} // namespace category_item

CateManageSinglePage::CateManageSinglePage(Options o, QWidget* parent) : BasePage(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("cateManageTab%1").arg(_o.type));
    _root = new QVBoxLayout(this);
    _root->setContentsMargins(0, 0, 0, 0);
    _root->setSpacing(0);
    // Stands in for the list until the first rebuild replaces it.
    _placeholder = new LazyLoadEmptyPage;
    _root->addWidget(_placeholder, 1);
}

std::optional<BaseState::Handlers> CateManageSinglePage::initEventBus() {
    // Update and reorder events name a type, so only the matching tab reloads; a delete reloads
    // the tab whatever its type. These reloads pass false and so do not start a refresh.
    return Handlers()
        .on(events::categoryUpdate,
            [this](int type) {
                if (type == _o.type) loadData(false);
            })
        .on(events::categoryReorder,
            [this](int type) {
                if (type == _o.type) loadData(false);
            })
        .on(events::categoryDelete, [this](const QList<qint64>&) { loadData(false); });
}

void CateManageSinglePage::onStart() {
    QPointer<CateManageSinglePage> self(this);
    // The first load is put off by 250 ms, and it is the one load that asks for a refresh
    // afterwards.
    QTimer::singleShot(category_manage_page::kLoadDelayMs, this, [self] {
        if (self) self->loadData(true);
    });
}

void CateManageSinglePage::loadData(bool refreshAfter) {
    _tree = _presenter.loadList(_o.book.bookid, _o.type);
    ++_loadCount;
    _loaded = true;
    rebuild();
    // The tree just read is already on screen when the refresh starts. An empty tree forces the
    // refresh, as there is nothing to show otherwise.
    if (refreshAfter) detach(onRefresh(_tree.isEmpty()), QStringLiteral("category screen"));
}

QCoro::Task<void> CateManageSinglePage::forceRefresh() { return onRefresh(true); }

QCoro::Task<void> CateManageSinglePage::onRefresh(bool forced) {
    // A refresh that is not due ends here, before onLoading hears of it, so the refresh button is
    // not left in its loading state.
    if (!ManagePresenter::refreshDue(forced, _o.book.membercount, _o.book.bookid, _o.type)) co_return;
    QPointer<CateManageSinglePage> self(this);
    const auto report = _o.onLoading;
    if (report) report(true);
    const QList<QList<Category>> result = co_await _presenter.refresh(_o.book.bookid, _o.type);
    if (report) report(false);
    // The tab may have been closed during the wait, and the code below touches its members.
    if (!self) co_return;
    // The answer holds one list per type at the index of that type; value gives an empty list if
    // the index is out of range.
    const QList<Category> list = result.value(_o.type);
    // An empty list keeps the present tree instead of clearing the page.
    if (!list.isEmpty()) {
        _tree = list;
        rebuild();
    }
}

void CateManageSinglePage::resizeEvent(QResizeEvent* e) {
    BasePage::resizeEvent(e);
    // The hint is in no layout, so it has to follow the page's size by hand. It is null until the
    // first rebuild.
    if (_empty) _empty->setGeometry(rect());
}

QWidget* CateManageSinglePage::cardOf(qint64 id) const {
    if (!_cards) return nullptr;
    // Finds the card by the categoryId property that rebuild sets. The search covers direct
    // children only and so does not descend into the cards.
    for (QWidget* w : _cards->findChildren<QWidget*>(QStringLiteral("categoryCard"), Qt::FindDirectChildrenOnly)) {
        if (w->property("categoryId").toLongLong() == id) return w;
    }
    return nullptr;
}

void CateManageSinglePage::toggleCard(qint64 id) {
    // _open holds ids, not widgets, so a card stays open across rebuilds and reloads of the tree.
    if (_open.contains(id))
        _open.remove(id);
    else
        _open.insert(id);
    rebuild();
}

void CateManageSinglePage::rebuild() {
    using namespace category_manage_page;
    // Runs only on the first rebuild; later calls find _placeholder null and reuse the scroll
    // area, the refresh indicator and the hint made here.
    if (_placeholder) {
        _placeholder->deleteLater();
        _placeholder = nullptr;
        _scroll = new QScrollArea;
        _scroll->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
        _scroll->setWidgetResizable(true);
        _scroll->setFrameShape(QFrame::NoFrame);
        _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A pull is an explicit request, so it forces the refresh.
        _refresh = new ZVRefreshIndicator(
            {.child = _scroll, .onRefresh = [this]() -> QCoro::Task<void> { return onRefresh(true); }});
        _root->addWidget(_refresh, 1);
        _scrollHide = new ScrollHideViewWrapper(this);
        _scrollHide->init(_scroll, [this](bool shown) {
            if (_o.onScroll) _o.onScroll(shown);
        });
        _empty = new EmptyListHintWidget({.showImage = true});
        _empty->setParent(this);
        // The hint covers the whole page and would otherwise keep mouse events from the list
        // beneath it.
        _empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Replacing the content resets the scroll bar, so the position is read here and put back after
    // setWidget; otherwise opening a card would jump to the top.
    const int scrollPos = _scroll->verticalScrollBar()->value();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("categoryCards"));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    col->setSpacing(metrics::space::m);
    for (const Category& c : _tree) {
        const qint64 id = c.id.value_or(-1);
        // The handlers work with a copied id or with the category passed to them, not with a
        // reference into _tree, which a reload replaces.
        category_item::ManageCardActions actions{
            .onTap = [this, id] { toggleCard(id); },
            .onOptions = [this](const Category& x) { showOptions(x); },
            .onAddSub =
                [this](const Category& parent) {
                    gotoPage(this, new CategorySubmitPage({.type = 0, .parent = parent}));
                },
        };
        QWidget* card = category_item::buildCategoryItemForManage(this, c, _open.contains(id), actions);
        card->setProperty("categoryId", id);
        col->addWidget(card);
    }
    // The footer leaves room for the add button.
    col->addSpacing(metrics::size::fab + metrics::space::l);
    col->addStretch(1);
    _cards = content;
    _scroll->setWidget(content);
    _scroll->verticalScrollBar()->setValue(scrollPos);
    // The hint depends on the tree alone, so it is shown or hidden anew on each rebuild.
    _empty->setVisible(_tree.isEmpty());
    _empty->setGeometry(rect());
    _empty->raise();
}

std::optional<Category> CateManageSinglePage::parentOf(const Category& sub) const {
    // Looks through the first level only, since that is where parents are; the result is empty
    // when the tree does not hold the parent.
    for (const Category& c : _tree) {
        if (c.id == sub.parentId) return c;
    }
    return std::nullopt;
}

void CateManageSinglePage::showOptions(const Category& c) {
    using category_manage_logic::Option;
    QList<Option> options;
    if (c.isSecondLevel()) {
        const auto parent = parentOf(c);
        // A parent that is not found counts as 0 siblings, which leaves Sort out of the options.
        options = category_manage_logic::subOptions(parent ? parent->getSubListCount() : 0);
    } else {
        options = category_manage_logic::firstLevelOptions();
    }
    QList<SimpleDialogChoice> choices;
    // Each choice keeps copies of the category and the option, because it can run after this
    // method has returned.
    for (Option o : options)
        choices << SimpleDialogChoice{category_manage_logic::optionTitle(o), [this, c, o] { runOption(c, int(o)); }};
    showSimpleOptionsDialog(this, c.name.value_or(QString()), std::nullopt, choices);
}

void CateManageSinglePage::runOption(const Category& c, int option) {
    using category_manage_logic::Option;
    switch (Option(option)) {
    case Option::edit: gotoPage(this, new CategorySubmitPage({.type = 0, .category = c})); break;
    case Option::sort:
        // Sorting from a sub-category orders it among its siblings, so the parent is handed over.
        // subOptions offers Sort only with two or more siblings, which requires that parentOf
        // found the parent.
        if (c.isSecondLevel())
            CateSortPage::start(this, _o.book.bookid, _o.type, parentOf(c));
        else
            CateSortPage::start(this, _o.book.bookid, _o.type, std::nullopt);
        break;
    case Option::remove: onDelete(c); break;
    // Both level options share one method, which reads the direction from the category itself.
    case Option::toLevel2: onChangeLevel(c); break;
    case Option::toLevel1: onChangeLevel(c); break;
    case Option::moveToOtherParent: onMoveSub(c); break;
    case Option::stat:
        if (!RootHooks::openCategoryStat(this, _o.book.bookid, c.id.value_or(-1), c.type))
            functions::toast(S::of().not_support());
        break;
    }
}

void CateManageSinglePage::onDelete(const Category& c) {
    // First of three steps: the local rules here, then the question, then doDeleteCheck, which
    // finds out whether the category is in use.
    switch (category_manage_logic::beforeDelete(c)) {
    case category_manage_logic::DeleteStep::refuseHasSubs:
        functions::toast(category_manage_logic::hasSubsDeleteToast());
        return;
    case category_manage_logic::DeleteStep::refuseDefault:
        functions::toast(category_manage_logic::defaultDeleteToast());
        return;
    case category_manage_logic::DeleteStep::confirm: break;
    }
    QPointer<CateManageSinglePage> self(this);
    category_dialogs::confirm(this, S::of().common_delete(), S::of().category_delete_msg(),
                              [self, c] {
                                  if (self) detach(self->doDeleteCheck(c), QStringLiteral("category screen"));
                              },
                              {.confirmColor = AppTheme::current().scheme.error});
}

// The category is taken by value, because the coroutine still needs it after the wait, when the
// dialog's callback may be gone.
QCoro::Task<void> CateManageSinglePage::doDeleteCheck(Category c) {
    QPointer<CateManageSinglePage> self(this);
    const RouteHandle loading = showLoadingDialog(this);
    std::optional<DeleteCategoryCheckResult> check;
    try {
        check = co_await _presenter.deleteCheck(c.id.value_or(-1));
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "category delete check failed:" << e.what();
    }
    // Closed before the result is looked at, so the loading dialog goes away after success and
    // failure alike.
    loading.close();
    if (!self) co_return;
    if (!check) {
        functions::toast(S::of().common_error_failed());
        co_return;
    }
    // One count above 0 is enough to need a replacement: 0 and 2 lead to the check page, 0 and 0
    // to the delete right away.
    if (check->count > 0 || check->other > 0) {
        gotoPage(this, new CategoryDeleteCheckPage(c, *check));
        co_return;
    }
    co_await doDelete(c);
}

QCoro::Task<void> CateManageSinglePage::doDelete(Category c) {
    const RouteHandle loading = showLoadingDialog(this);
    bool deleted = false;
    try {
        // The -1 stands for no replacement, as the check found nothing to move.
        deleted = co_await ManagePresenter().deleteCategory(c.id.value_or(-1), -1);
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "category delete failed:" << e.what();
    }
    loading.close();
    // The tree is not changed here; the event makes the tabs reload. After a failure no event goes
    // out and the list stays as it is.
    if (deleted) send(events::categoryDelete, QList<qint64>{c.id.value_or(-1), qint64(c.type)});
}

void CateManageSinglePage::onChangeLevel(const Category& c) {
    QPointer<CateManageSinglePage> self(this);
    // A first-level category moves down and needs a parent to be chosen. Any other moves up, which
    // takes just a confirmation and -1 as the new parent id.
    if (c.isFirstLevel() && c.parentId == -1) {
        // Its own sub-categories would otherwise end up below the second level.
        if (!category_manage_logic::canBecomeSub(c)) {
            functions::toast(category_manage_logic::hasSubsLevelToast());
            return;
        }
        // A category cannot become its own sub-category.
        openParentChooser(c, ComposedTexts::categoryChooseParentTitle(c.name.value_or(QString())), {c.id.value_or(-1)},
                          false);
        return;
    }
    category_dialogs::confirm(this, S::of().common_tips(), S::of().category_move_to_level1_msg(), [self, c] {
        if (self) detach(self->doChangeLevel(c, -1, false), QStringLiteral("category screen"));
    });
}

void CateManageSinglePage::onMoveSub(const Category& c) {
    // The present parent is excluded, since a move there would change nothing. The final true
    // makes doChangeLevel call moveSubCategory.
    openParentChooser(c, ComposedTexts::categoryChooseNewParentTitle(c.name.value_or(QString())),
                      {c.parentId.value_or(-1)}, true);
}

void CateManageSinglePage::openParentChooser(const Category& c, const QString& title, const QList<qint64>& excluded,
                                             bool move) {
    QPointer<CateManageSinglePage> self(this);
    // Shared with the select handler, which needs the route id that openSheet returns only later.
    auto route = std::make_shared<int>(0);
    *route = openSheet(this, [self, c, title, excluded, move, route] {
        return new ChooseCategorySheetWidget(
            {.title = title,
             .onSelect =
                 [self, c, move, route](const Category& parent, const std::optional<Book>&) {
                     if (!self) return;
                     // The chooser is closed first, so that the loading dialog of doChangeLevel
                     // does not open on top of it.
                     if (auto* nav = Navigator::of(self)) nav->closeRoute(*route);
                     detach(self->doChangeLevel(c, parent.id.value_or(-1), move), QStringLiteral("category screen"));
                 },
             .bookId = c.bookId.value_or(-1),
             .type = c.type,
             .excluded = excluded,
             .mode = 1});
    });
}

QCoro::Task<void> CateManageSinglePage::doChangeLevel(Category c, qint64 parentId, bool move) {
    QPointer<CateManageSinglePage> self(this);
    const RouteHandle loading = showLoadingDialog(this);
    std::optional<Category> answer;
    try {
        // A move keeps the sub-category on its level under another parent, while changeLevel takes
        // it up or down, with parentId -1 meaning the first level.
        if (move)
            answer = co_await _presenter.moveSubCategory(c.id.value_or(-1), parentId);
        else
            answer = co_await _presenter.changeLevel(c.id.value_or(-1), parentId);
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "category level change failed:" << e.what();
    }
    loading.close();
    // Without an answer the list stays as it is; with one, the tree is read again without a
    // refresh.
    if (self && answer) self->loadData(false);
}

CategoryManagePage::CategoryManagePage(Book book, int initType, QWidget* parent)
    : BasePage(parent), _book(std::move(book)), _initType(initType) {
    using namespace category_manage_page;
    setObjectName(QStringLiteral("categoryManagePage"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    QList<CupertinoSegItem*> items{new CupertinoSegItem({.text = S::of().spend()}),
                                   new CupertinoSegItem({.text = S::of().income()})};
    // Starts at the first tab whatever _initType says; onStart makes the switch later.
    _segments = new SlidingSegmentedControl(items, 0, [this](int i) { showTab(i); });
    _segments->setObjectName(QStringLiteral("categoryTypeSegments"));
    _refreshButton = new ZVRefreshAppBarButton({.onRefresh = [this] {
        // Only the tab in view is refreshed.
        if (CateManageSinglePage* t = tab(_tab)) detach(t->forceRefresh(), QStringLiteral("category screen"));
    }});
    auto* help = new ZVBarIconButton(
        {.asset = QStringLiteral("ic_help.svg"), .tooltip = S::of().common_help(), .onTap = [this] { showGuide(); }});
    help->setObjectName(QStringLiteral("categoryHelp"));
    col->addWidget(new ZVAppBar({.title = S::of().category_manage(),
                                 .titleWidget = _segments,
                                 .actions = {_refreshButton.data(), help},
                                 .centerTitle = true,
                                 .tapScrollToTop = true}));

    _pages = new QWidget;
    _pages->setObjectName(QStringLiteral("categoryTabs"));
    col->addWidget(_pages, 1);
    // Both tabs get the same handlers, each bound to its type. Reports from the tab out of view
    // are dropped, because the refresh button and the add button reflect the visible tab alone.
    auto tabOptions = [this](int type) {
        return CateManageSinglePage::Options{
            .type = type,
            .book = _book,
            .onLoading =
                [this, type](bool loading) {
                    if (type != _tab || !_refreshButton) return;
                    _refreshButton->updateRefreshState(loading);
                },
            .onScroll =
                [this, type](bool shown) {
                    if (type == _tab) setAddShown(shown);
                },
        };
    };
    // Children of _pages without a layout, because placePages moves them during the slide.
    _spend = new CateManageSinglePage(tabOptions(0), _pages);
    _income = new CateManageSinglePage(tabOptions(1), _pages);

    _add = new ZVSecondaryButton(S::of().category_title_add(), [this] {
        // The tab index doubles as the category type, 0 or 1.
        gotoPage(this, new CategorySubmitPage({.bookId = _book.bookid, .type = _tab}));
    });
    _add->setObjectName(QStringLiteral("categoryAdd"));
    // A child of the page but in no layout, so it floats above the lists where placeAddButton puts
    // it.
    _add->setParent(this);

    _slide = new QVariantAnimation(this);
    _slide->setDuration(kTabSlideMs);
    _slide->setEasingCurve(QEasingCurve::InOutQuad);
    // _pagePos is the place between the tabs: 0 shows the first, 1 the second, and the values
    // between show part of both.
    connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _pagePos = v.toDouble();
        placePages();
    });
    // stop does not emit finished, so an interrupted slide leaves _idle false until the next one
    // reaches its end.
    connect(_slide, &QVariantAnimation::finished, this, [this] { _idle = true; });
    _addSlide = new QVariantAnimation(this);
    _addSlide->setDuration(kAddSlideMs);
    _addSlide->setEasingCurve(QEasingCurve::InOutCubic);
    connect(_addSlide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _addOffset = v.toDouble();
        placeAddButton();
    });
}

void CategoryManagePage::start(const QWidget* context, const Book& book, int type) {
    gotoPage(context, new CategoryManagePage(book, type));
}

void CategoryManagePage::onStart() {
    // Both tabs start together, though only one of them is in view.
    _spend->start();
    _income->start();
    if (_initType != 0) {
        QPointer<CategoryManagePage> self(this);
        // The switch runs from the event loop after onStart has returned. Any type other than 0
        // opens the second tab.
        QTimer::singleShot(0, this, [self] {
            if (self) self->showTab(1);
        });
    }
}

void CategoryManagePage::showTab(int index) {
    if (index == _tab || index < 0 || index > 1) return;
    // Set before setSelected, so that a callback from the control with the same index would return
    // at the check above.
    _tab = index;
    _segments->setSelected(index);
    _idle = false;
    _slide->stop();
    // Starts from the current position, so a tap during a slide turns it round without a jump: at
    // 0.4, going back runs from 0.4 to 0.
    _slide->setStartValue(_pagePos);
    _slide->setEndValue(double(index));
    kit::startAnimation(_slide);
    // The loading state on the button belonged to the tab just left, whose further reports are now
    // dropped, so it is switched off here.
    if (_refreshButton) _refreshButton->updateRefreshState(false);
}

void CategoryManagePage::showGuide() {
    const QStringList titles{S::of().category_mange_guide1(), S::of().category_mange_guide2(),
                             S::of().category_mange_guide3()};
    const QStringList hints{S::of().category_mange_guide1_hint(), S::of().category_mange_guide2_hint(),
                            S::of().category_mange_guide3_hint()};
    openSheet(this, [titles, hints] {
        AbsListSheetWidget<QString> w;
        w.title = S::of().common_guide_title();
        w.data = titles;
        // The option sheet serves as a plain list of tips: hints go in as subtitles, and the index
        // -1 matches no entry.
        return new SimpleOptionListSheet(w, {.options = titles, .subtitles = hints, .selectedIndex = -1});
    });
}

void CategoryManagePage::setAddShown(bool shown) {
    // Repeated reports of the same state would otherwise restart the slide again and again.
    if (shown == _addShown) return;
    _addShown = shown;
    _addSlide->stop();
    _addSlide->setStartValue(_addOffset);
    // Offset 0 is the button's resting place, 1 is below the lower edge; the start value lets a
    // reversal continue from where the button is.
    _addSlide->setEndValue(shown ? 0.0 : 1.0);
    kit::startAnimation(_addSlide);
}

void CategoryManagePage::resizeEvent(QResizeEvent* e) {
    BasePage::resizeEvent(e);
    // Tabs and add button are placed by hand, so a new size means placing them again.
    placePages();
    placeAddButton();
}

void CategoryManagePage::placePages() {
    const int w = _pages->width();
    const int h = _pages->height();
    // The tabs stay edge to edge: with a width of 400 and a position of 0.25, the first lies at
    // -100 and the second at 300.
    _spend->setGeometry(int(-_pagePos * w), 0, w, h);
    _income->setGeometry(int((1 - _pagePos) * w), 0, w, h);
    // A tab fully out of view is hidden; between 0 and 1 both are visible.
    _spend->setVisible(_pagePos < 1);
    _income->setVisible(_pagePos > 0);
}

void CategoryManagePage::placeAddButton() {
    const int h = _add->sizeHint().height();
    const int m = metrics::space::l;
    const int shownTop = height() - h - m;
    // With a page height of 600, a button of 48 and a margin of 16, it rests at 536; offset 1 adds
    // 65 and gives 601, just past the lower edge.
    const int top = shownTop + int(_addOffset * (h + m + 1));
    _add->setGeometry(m, top, width() - 2 * m, h);
    _add->setVisible(_addOffset < 1);
    // Keeps the button above the tabs, which fill the same area.
    _add->raise();
}
