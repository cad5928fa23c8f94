/*
 * Shows the category grid in a scroll area and builds its content anew from ChooseCategoryLogic
 * whenever that reports a change. Taps on cells go to the logic, which updates the choice or the
 * opened parent and calls back into rebuildGrid, so the cells keep no state of their own. Category
 * events and a new book also enter through the logic. A long press or right click on a cell opens
 * a sheet of options, whose actions come from BillEntryParts.
 */
#include "ui/bill/submit/choose_category_page.h"

#include "core/api_configs.h"
#include "core/book_manager.h"
#include "generated/s.h"
#include "logic/doors/bill_entry_parts.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/bill/submit/submit_bill_presenter.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/category/category_item.h"
#include "ui/widget/listtile/zv_listtile.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace choose_category_page_impl {

constexpr qint64 kLongPressMs = 500;
// The category id a grid cell stands for, so that a rebuilt grid gives the focus back to it.
constexpr const char* kCellIdProperty = "zvCategoryId";

// Turns a press held for half a second (or a right click) into the long-press action and
// swallows the click that would follow.
class LongPress : public QObject {
public:
    // The target is the parent, so the filter is deleted together with its cell and needs no other
    // owner.
    LongPress(QWidget* target, std::function<void()> action) : QObject(target), _action(std::move(action)) {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            // A right click acts on the press itself. Returning true keeps that press from the
            // cell.
            if (m->button() == Qt::RightButton) {
                _action();
                return true;
            }
            // The press still goes on to the cell, because a short one has to end as a normal
            // click.
            _timer.start();
        } else if (e->type() == QEvent::MouseButtonRelease && _timer.isValid() && _timer.elapsed() >= kLongPressMs) {
            _timer.invalidate();
            _action();
            return true;
        }
        return false;
    }

private:
    std::function<void()> _action;
    QElapsedTimer _timer;
};

// The rounded panel under a row with the pointer towards the opened parent's column.
class SubPanel : public QWidget {
public:
    SubPanel(int columns, int column, QWidget* parent) : QWidget(parent), _columns(columns), _column(column) {}
    // Serves as the pointer's height and as half its width. rebuildGrid adds it to the panel's top
    // margin so that the cells start below the pointer.
    static constexpr int kPointer = 12;

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::current();
        QColor c = t.hintColor;
        c.setAlphaF(t.isDark() ? 0.25 : 0.1);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // The body leaves the top strip free for the pointer, whose base lies on the body's upper
        // edge.
        const QRectF body(0, kPointer, width(), height() - kPointer);
        p.drawRoundedRect(body, metrics::radius::l + 4, metrics::radius::l + 4);
        // The pointer is centred on the opened parent's column: at width 500 with 5 columns,
        // column 2 has a slot of 100 and cx = 250, so the base runs from 238 to 262. The lower
        // bound of 1 prevents a division by zero.
        const double slot = double(width()) / std::max(1, _columns);
        const double cx = slot * (_column + 0.5);
        QPolygonF tri;
        tri << QPointF(cx - kPointer, kPointer) << QPointF(cx, 0) << QPointF(cx + kPointer, kPointer);
        p.drawPolygon(tri);
    }

private:
    int _columns;
    int _column;
};

} // namespace choose_category_page_impl

using namespace choose_category_page_impl;

ChooseCategoryPage::ChooseCategoryPage(Options o, QWidget* parent) : BasePage(parent), _o(std::move(o)) {
    // The notifier is looked up by type, so the spend and the income grid each keep a choice of
    // their own.
    _logic = std::make_unique<ChooseCategoryLogic>(
        chooseCategoryProvider().get(_o.type),
        ChooseCategoryLogic::Args{.type = _o.type,
                                  .initCategoryId = _o.initCategoryId,
                                  .expandSubListDefault = UserApiConfigs::isExpandSubList(),
                                  .onSelected = _o.onSelected});
    _logic->onChanged = [this] { rebuildGrid(); };
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    col->addWidget(_scroll);
    // A placeholder until the first list has been read. The scroll area owns it and deletes it
    // when rebuildGrid sets the real content.
    auto* spinner = new QWidget;
    auto* sl = new QVBoxLayout(spinner);
    sl->addWidget(new ActivityIndicator(metrics::size::spinner, spinner), 0, Qt::AlignCenter);
    _scroll->setWidget(spinner);
}

std::optional<BaseState::Handlers> ChooseCategoryPage::initEventBus() {
    // An event for the other type is ignored. For this type only the local list is read again,
    // with no request to the server.
    auto reload = [this](int type) {
        if (type == _o.type) _logic->reloadLocal();
    };
    return Handlers()
        .on(events::categoryUpdate, [reload](int type) { reload(type); })
        .on(events::categoryReorder, [reload](int type) { reload(type); })
        .on(events::categoryDelete, [reload](const QList<qint64>& v) {
            // The second element is read as the type, so a shorter list is dropped before it is
            // indexed.
            if (v.size() >= 2) reload(int(v[1]));
        });
}

// The first read happens here; the constructor has only put up the spinner.
void ChooseCategoryPage::onStart() { _logic->initCategoryList(_o.bookId); }

void ChooseCategoryPage::setBook(qint64 bookId) {
    // The same book is skipped only once a list has been read; before that, even an unchanged id
    // has to load. The id is also kept in the options because onStart takes it from there.
    if (bookId == _o.bookId && _logic->hasRead()) return;
    _o.bookId = bookId;
    _logic->onBookChanged(bookId);
}

void ChooseCategoryPage::resizeEvent(QResizeEvent* e) {
    BasePage::resizeEvent(e);
    const QSize w = Responsive::windowSize(this);
    const auto grid =
        ChooseCategoryLogic::gridFor(Responsive::isSmallPhone(this), Responsive::isDesktop(this),
                                     Responsive::isTablet(this), Responsive::isLandscape(this), w.width(), w.height());
    // Only a new column count moves cells to other places, as from 6 to 8 when a tablet layout
    // becomes a desktop one; other size changes are left to the layouts. Before the first read the
    // spinner must stay, so nothing is built.
    if (grid.columns != _builtColumns && _logic->hasRead()) rebuildGrid();
}

QWidget* ChooseCategoryPage::buildCell(const Category& c, bool selected, const std::optional<Category>& shownSub,
                                       std::function<void()> onTap) {
    QString name = c.name.value_or(QString());
    std::optional<QString> icon = c.icon;
    // A parent whose sub-category is chosen shows both names and the sub-category's icon, for
    // example "Food-Lunch". The id and the long-press options below remain those of the parent.
    if (shownSub) {
        name += QLatin1Char('-') + shownSub->name.value_or(QString());
        icon = shownSub->icon;
    }
    QWidget* cell = category_item::buildCategoryItemBase(this, name, icon, selected, _o.color, std::move(onTap));
    cell->setProperty(kCellIdProperty, QVariant::fromValue(c.id.value_or(-1)));
    // The filter belongs to the cell from its constructor on. The category is captured by value,
    // since the logic may replace its list while the cell exists.
    new LongPress(cell, [this, c] { showCategoryOption(c); });
    return cell;
}

void ChooseCategoryPage::rebuildGrid() {
    const QSize w = Responsive::windowSize(this);
    const auto grid =
        ChooseCategoryLogic::gridFor(Responsive::isSmallPhone(this), Responsive::isDesktop(this),
                                     Responsive::isTablet(this), Responsive::isLandscape(this), w.width(), w.height());
    _builtColumns = grid.columns;
    // The focused cell is deleted with the old grid; its new twin takes the focus.
    std::optional<qint64> focusedId;
    if (QWidget* f = window()->focusWidget(); f && _content && _content->isAncestorOf(f))
        focusedId = f->property(kCellIdProperty).toLongLong();
    // Read before setWidget swaps the content and put back afterwards, so that a tap far down does
    // not send the user to the top. The scroll bar limits the value to its new range.
    const int scrollY = _scroll->verticalScrollBar() ? _scroll->verticalScrollBar()->value() : 0;
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    const int side = Responsive::isSmallPhone(this) ? metrics::space::s : metrics::space::m;
    col->setContentsMargins(side, metrics::space::s, side, metrics::space::s);
    col->setSpacing(metrics::space::xs);
    const QList<Category>& list = _logic->list();
    const int rows = ChooseCategoryLogic::rowCount(int(list.size()), grid.columns);
    const std::optional<OpenedCategoryNode>& node = _logic->node();
    const std::optional<Category> chosen = _logic->chosen();
    for (int r = 0; r < rows; ++r) {
        // Each row is a layout of its own so that the sub-category panel can be placed between two
        // rows.
        auto* row = new QGridLayout;
        row->setSpacing(metrics::space::xs);
        // Every column gets the same stretch, filled or not, so a short last row keeps its cell
        // width: 7 categories in 5 columns make 2 rows, the second with 2 cells and 3 empty
        // columns.
        for (int c = 0; c < grid.columns; ++c)
            row->setColumnStretch(c, 1);
        for (int c = 0; c < grid.columns; ++c) {
            const int i = r * grid.columns + c;
            if (i >= list.size()) break;
            const Category parent = list[i];
            std::optional<Category> sub;
            // Fills sub only when the chosen category is a child of this parent; buildCell then
            // shows the child in the parent's cell.
            const bool selected = _logic->parentSelected(parent, &sub);
            row->addWidget(
                buildCell(parent, selected, sub, [this, parent, r, c] { _logic->onClickParent(parent, r, c); }), 0, c);
        }
        col->addLayout(row);
        // The panel follows the row of the opened parent. A parent without sub-categories gets
        // none, so no empty box appears.
        if (node && node->row == r && node->category && node->category->getSubListCount() > 0) {
            auto* panel = new SubPanel(grid.columns, node->column, content);
            panel->setObjectName(QStringLiteral("subCategoryPanel"));
            auto* pl = new QGridLayout(panel);
            pl->setContentsMargins(metrics::space::xs, SubPanel::kPointer + metrics::space::xs, metrics::space::xs,
                                   metrics::space::xs);
            pl->setSpacing(metrics::space::xs);
            for (int k = 0; k < grid.columns; ++k)
                pl->setColumnStretch(k, 1);
            // Sub-categories wrap at the same column count as the main grid: with 5 columns, k = 6
            // lands in row 1, column 1.
            const QList<Category> subs = node->category->subList.value_or(QList<Category>{});
            for (int k = 0; k < subs.size(); ++k) {
                const Category sc = subs[k];
                const bool sel = chosen && chosen->id == sc.id;
                pl->addWidget(buildCell(sc, sel, std::nullopt, [this, sc] { _logic->onClickSub(sc); }),
                              k / grid.columns, k % grid.columns);
            }
            col->addWidget(panel);
        }
    }
    // Takes up the spare height, so that a short grid stays at the top of the viewport.
    col->addStretch(1);
    _scroll->setWidget(content);
    _content = content;
    if (_scroll->verticalScrollBar()) _scroll->verticalScrollBar()->setValue(scrollY);
    if (focusedId) {
        // Cells are found by object name and matched by the stored id. If the category is no
        // longer in the grid, no cell takes the focus.
        for (QWidget* cell : content->findChildren<QWidget*>(QStringLiteral("categoryItem")))
            if (cell->property(kCellIdProperty).toLongLong() == *focusedId) {
                cell->setFocus(Qt::OtherFocusReason);
                break;
            }
    }
}

void ChooseCategoryPage::showCategoryOption(const Category& c) {
    BillEntryParts& parts = BillEntryParts::instance();
    // The sheet can still be open when the page is gone, so each action that needs the page tests
    // this pointer first.
    QPointer<ChooseCategoryPage> self(this);
    openSheet(this, [self, c, &parts]() -> QWidget* {
        auto* box = new QWidget;
        box->setMinimumWidth(metrics::size::minSheetWidth);
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(0, metrics::space::s, 0, metrics::space::s);
        QLabel* title = themedLabel(S::of().common_option(), textformat::title.bold(), false);
        title->setAlignment(Qt::AlignCenter);
        col->addWidget(title);
        // Each entry closes the sheet before it runs its action, so that whatever the action opens
        // does not lie over the old sheet. An empty action makes an entry that only closes, as
        // Cancel does.
        auto add = [box, col](const QString& text, std::function<void()> action) {
            auto* tile = new ZVListTile({.title = text, .onTap = [box, action] {
                                             if (Navigator* nav = Navigator::of(box)) nav->closeRouteOf(box);
                                             if (action) action();
                                         }});
            tile->setAccessibleName(text);
            col->addWidget(tile);
        };
        // An entry appears only if its action has been installed in BillEntryParts, so the sheet
        // may hold nothing but Cancel.
        if (parts.manageCategories)
            add(S::of().category_option_manage(), [self, &parts] {
                if (self) parts.manageCategories(self, BookManager::instance().getCurrentBookId(), 0);
            });
        if (parts.categoryStats)
            add(S::of().category_option_stat(), [self, c, &parts] {
                if (self) parts.categoryStats(self, c);
            });
        // Categories have two levels, so this entry is also left out when the cell stands for a
        // sub-category.
        if (parts.addSubCategory && ChooseCategoryLogic::canAddSub(c))
            add(S::of().category_option_add_sub(), [self, c, &parts] {
                if (self) parts.addSubCategory(self, c);
            });
        add(S::of().common_cancel(), {});
        return box;
    });
}
