/*
 * Lays out the icon library as a column of group titles beside a grid of icons, both list views
 * over the same model class. The logic object holds the groups, the shown icons and the selection;
 * user input goes to it, and rebuild() copies its lists into the models when their version has
 * changed. Cell sizes come from relayoutGrid(), which must run again whenever the window or the
 * grid's width changes, since the grid delegate takes its size hint from the view. Loading starts
 * from the event loop once the page has started.
 */
#include "ui/widget/iconpicker/icon_list_page.h"

#include "responsive/responsive.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/category/category_item.h"
#include "ui/widget/category/category_picture.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/refreshindicator/zv_refresh_indicator.h"
#include "ui/widget/scroll/scroll_behavior_adaptive.h"
#include "utils/crash/detach.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace icon_list_page_impl {
constexpr double kPictureShare = 0.6;
constexpr double kTitleBgAlpha = 0.15;
constexpr double kFocusAlpha = 0.10;
constexpr int kTitleRadius = 8;
constexpr int kTitlePadV = 6;

// The 0.5 px line between the group column and the grid.
class VerticalDivider : public QWidget {
public:
    VerticalDivider() {
        setObjectName(QStringLiteral("iconListDivider"));
        setFixedWidth(metrics::size::divider);
        AppTheme::watch(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const ThemeData& t = AppTheme::current();
        p.fillRect(QRectF(0, 0, t.dividerThickness, height()), t.dividerColor);
    }
};

// Settings shared by both lists. The views' own selection is off because the delegates draw the
// chosen state from the logic, while the current index still moves with the keys. Mouse tracking
// gives the hover state that the grid cells paint.
void styleList(QListView* v) {
    v->setFrameShape(QFrame::NoFrame);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setSelectionMode(QAbstractItemView::NoSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setMouseTracking(true);
    v->viewport()->setAutoFillBackground(false);
    v->setAutoFillBackground(false);
    v->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
}
} // namespace icon_list_page_impl

void IconGridModel::setIcons(const QList<CategoryIcon>& icons) {
    // A reset drops the view's current index and the indexes it remembers, so rebuild() avoids
    // this call when the lists are unchanged.
    beginResetModel();
    _icons = icons;
    endResetModel();
}

// The list is flat, so a valid parent, which would be an item, has no children.
int IconGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_icons.size()); }

QVariant IconGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _icons.size()) return {};
    const CategoryIcon& c = _icons[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    // A non-empty group name wins over the icon's own name, and with neither the text is empty.
    // The group column relies on this too, as its model holds the group headers.
    case Qt::ToolTipRole: return c.groupname && !c.groupname->isEmpty() ? *c.groupname : c.name.value_or(QString());
    case IconRole: return c.icon.value_or(QString());
    default: return {};
    }
}

IconGridDelegate::IconGridDelegate(QListView* view, std::function<bool(int row)> selected)
    : QStyledItemDelegate(view), _view(view), _selected(std::move(selected)) {}

// The grid size set by relayoutGrid() is the single source of the cell size.
QSize IconGridDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return _view->gridSize(); }

void IconGridDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    using namespace icon_list_page_impl;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(option.rect).adjusted(2, 2, -2, -2);
    // The current cell keeps its focus mark only while the view itself has the focus.
    const bool focused = (option.state & QStyle::State_HasFocus) && _view->hasFocus();
    if (focused || (option.state & QStyle::State_MouseOver)) {
        QColor c = AppTheme::current().hintColor;
        c.setAlphaF(float(kFocusAlpha));
        QPainterPath path;
        path.addRoundedRect(r, kTitleRadius, kTitleRadius);
        p->fillPath(path, c);
        if (focused) rowpaint::focusRing(*p, path, {.width = 1.5});
    }
    const bool selected = _selected && _selected(index.row());
    category_item::CellLook look{index.data(Qt::DisplayRole).toString(), index.data(IconGridModel::IconRole).toString(),
                                 selected, std::nullopt, _layout.iconSize};
    const QColor tint = category_item::getCategoryIconColor(selected);
    // The picture takes 0.6 of the icon size, cut to a whole number: 44 gives 26.4 and so 26.
    const int px = int(_layout.iconSize * kPictureShare);
    // The callback may outlive the view. The QPointer turns null when the viewport is destroyed,
    // and the repaint is then skipped.
    QPointer<QWidget> viewport = _view->viewport();
    const QImage img =
        category_picture::picture(look.icon, px, tint, _view->devicePixelRatioF(), _view->viewport(), [viewport] {
            if (viewport) viewport->update();
        });
    category_item::paintCategoryCell(*p, r, look, img);
    p->restore();
}

IconGroupDelegate::IconGroupDelegate(QObject* parent, std::function<int()> shownGroup)
    : QStyledItemDelegate(parent), _shownGroup(std::move(shownGroup)) {}

QSize IconGroupDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const QFontMetrics fm(AppTheme::current().bodyMedium.font());
    // The last term is the gap below the title, which paint() takes off again. With a font height
    // of 20 the title itself is 20 + 2 * 6 = 32 px high.
    return {option.rect.width(), fm.height() + 2 * icon_list_page_impl::kTitlePadV + metrics::space::s};
}

void IconGroupDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    using namespace icon_list_page_impl;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = AppTheme::current();
    // The shown group is asked for on each paint and not stored, so a repaint is enough to move
    // the highlight. The function is called untested and must not be empty.
    const bool shown = index.row() == _shownGroup();
    // The gap between titles is the lower part of each row.
    const QRectF r = QRectF(option.rect).adjusted(0, 0, 0, -metrics::space::s);
    QPainterPath path;
    path.addRoundedRect(r, kTitleRadius, kTitleRadius);
    if (shown) {
        QColor bg = t.scheme.secondary;
        bg.setAlphaF(float(kTitleBgAlpha));
        p->fillPath(path, bg);
    }
    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(t.scheme.secondary, 1.5));
        p->drawPath(path);
    }
    const TextStyle style = shown ? t.bodyMedium.with(t.scheme.secondary, std::nullopt, 700) : t.bodyMedium;
    const QFont f = style.font();
    p->setFont(f);
    p->setPen(style.color);
    const QRectF text = r.adjusted(metrics::space::xs, 0, -metrics::space::xs, 0);
    // The text is shortened with the same font it is drawn in, so a bold shown title is measured
    // as bold.
    p->drawText(text, Qt::AlignCenter,
                QFontMetricsF(f).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
    p->restore();
}

IconListPage::IconListPage(std::optional<QString> initialIcon, std::function<void(const QString&)> onPick,
                           QWidget* parent)
    : IconListPage(IconListPageLogic::Options{.initialIcon = std::move(initialIcon), .onPick = std::move(onPick)},
                   parent) {}

IconListPage::IconListPage(IconListPageLogic::Options o, QWidget* parent) : BasePage(parent) {
    using namespace icon_list_page_impl;
    setObjectName(QStringLiteral("iconListPage"));
    // The logic must exist before the delegates and handlers below can run, as they all reach it
    // through _logic.
    _logic = std::make_unique<IconListPageLogic>(this, std::move(o));

    auto* row = new QHBoxLayout(this);
    _row = row;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    _groupList = new QListView;
    _groupList->setObjectName(QStringLiteral("iconGroupColumn"));
    styleList(_groupList);
    _groupList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view may measure one row and use that size for the rest, which holds here because the
    // height depends only on the font.
    _groupList->setUniformItemSizes(true);
    _groupModel = new IconGridModel(this);
    _groupList->setModel(_groupModel);
    _groupList->setItemDelegate(new IconGroupDelegate(_groupList, [this] { return _logic->shownGroupIndex(); }));
    _groupList->setAccessibleName(QStringLiteral("groups"));
    auto chooseGroup = [this](const QModelIndex& i) {
        if (i.isValid()) _logic->selectGroup(i.row());
    };
    connect(_groupList, &QListView::clicked, this, chooseGroup);
    connect(_groupList, &QListView::activated, this, chooseGroup);
    // Moving through the titles with the arrow keys shows each group at once; the focus test
    // leaves out changes made while the focus is elsewhere. This must follow setModel(), which
    // gives the view a new selection model.
    connect(_groupList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, chooseGroup](const QModelIndex& i) {
                if (_groupList->hasFocus()) chooseGroup(i);
            });
    _groupBox = new QWidget;
    _groupBox->setObjectName(QStringLiteral("iconGroupBox"));
    auto* box = new QVBoxLayout(_groupBox);
    box->setContentsMargins(metrics::space::s, metrics::space::m, metrics::space::s, metrics::space::m);
    box->addWidget(_groupList);
    row->addWidget(_groupBox, 1);

    _divider = new VerticalDivider;
    row->addWidget(_divider);

    _grid = new QListView;
    _grid->setObjectName(QStringLiteral("iconGrid"));
    styleList(_grid);
    _grid->setViewMode(QListView::IconMode);
    // Icon mode lets items be dragged about by default, so this has to come after the view mode to
    // keep the cells in place.
    _grid->setMovement(QListView::Static);
    _grid->setResizeMode(QListView::Adjust);
    _grid->setWrapping(true);
    _grid->setFlow(QListView::LeftToRight);
    _grid->setUniformItemSizes(true);
    _grid->setSpacing(0);
    _grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    ScrollBehaviorAdaptive::apply(_grid, Qt::Vertical);
    _gridModel = new IconGridModel(this);
    _grid->setModel(_gridModel);
    // The range test covers a paint that comes when the logic already has a shorter list and the
    // model still holds the old rows.
    _gridDelegate = new IconGridDelegate(_grid, [this](int r) {
        const QList<CategoryIcon>& shown = _logic->shownIcons();
        return r >= 0 && r < shown.size() && _logic->isSelected(shown[r]);
    });
    _grid->setItemDelegate(_gridDelegate);
    auto pickAt = [this](const QModelIndex& i) {
        if (i.isValid()) _logic->pick(i.row());
    };
    connect(_grid, &QListView::clicked, this, pickAt);
    connect(_grid, &QListView::activated, this, pickAt);
    // The view receives the keys and its viewport the size changes, so both are watched.
    _grid->installEventFilter(this);
    _grid->viewport()->installEventFilter(this);

    _refresh = new ZVRefreshIndicator({.child = _grid, .onRefresh = [this] { return _logic->refresh(); }});
    // The 4 is only a starting share against the column's 1; relayoutGrid() replaces it with the
    // layout's value.
    row->addWidget(_refresh, 4);

    AppTheme::watch(this, [this] {
        _groupList->viewport()->update();
        _grid->viewport()->update();
    });
    // _shownVersion is still empty and equals no version, so this first call fills both models.
    rebuild();
}

// From here isShown() answers false while the members are being destroyed.
IconListPage::~IconListPage() { _closing = true; }

IconGridLayout IconListPage::gridLayout() const {
    const QSize s = Responsive::windowSize(this);
    // The form grid has its own three cases: small phone, landscape on anything but a mobile, and
    // a tablet held upright. A tablet in landscape therefore does not count as a tablet there.
    if (_logic->options().grid == IconListPageLogic::Grid::form)
        return IconListPageLogic::formGridLayout(Responsive::isSmallPhone(s),
                                                 Responsive::isLandscape(s) && !Responsive::isMobile(s),
                                                 Responsive::isTablet(s) && !Responsive::isLandscape(s));
    return IconListPageLogic::gridLayout(Responsive::isSmallPhone(s), Responsive::isTablet(s),
                                         Responsive::isLandscape(s));
}

void IconListPage::rebuild() {
    // A pick changes no list: the grid keeps its rows, its current cell and its scroll place.
    if (_shownVersion == _logic->listVersion()) {
        _grid->viewport()->update(); // a toggled selection
        return;
    }
    _shownVersion = _logic->listVersion();
    QList<CategoryIcon> headers;
    for (const CategoryIconGroup& g : _logic->groups())
        headers << g.header;
    _groupModel->setIcons(headers);
    // With no groups the column and divider are hidden and the grid gets the whole width.
    const bool hasGroups = !headers.isEmpty();
    _groupBox->setVisible(hasGroups);
    _divider->setVisible(hasGroups);
    const int shown = _logic->shownGroupIndex();
    if (shown >= 0) {
        // Without the blocker, setting the current title would emit currentChanged, and with the
        // focus in the column that would call selectGroup() in the middle of a rebuild. The view
        // misses the signal as well, so the column is repainted at the end.
        const QSignalBlocker block(_groupList->selectionModel());
        _groupList->selectionModel()->setCurrentIndex(_groupModel->index(shown), QItemSelectionModel::NoUpdate);
    }
    _gridModel->setIcons(_logic->shownIcons());
    relayoutGrid();
    _groupList->viewport()->update();
}

void IconListPage::relayoutGrid() {
    const IconGridLayout layout = gridLayout();
    _gridDelegate->setLayout(layout);
    // The share is set only when it differs, because setting it starts a new layout pass whose
    // resize leads back here.
    if (_row->stretch(_row->indexOf(_refresh)) != layout.shares)
        _row->setStretch(_row->indexOf(_refresh), layout.shares);
    // The width the view lays its rows out in: it keeps room for a scroll bar that may come.
    int w = _grid->maximumViewportSize().width();
    if (_grid->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded)
        w -= _grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, _grid->verticalScrollBar());
    // A grid with no width yet keeps its old cell size; a later show or resize comes back here.
    if (w <= 0) return;
    // One pixel is held back so that a full row stays narrower than the view and the last column
    // does not wrap. A width of 401 with 4 columns gives 100 px cells. The column count must not
    // be 0.
    const int cellW = std::max(1, (w - 1) / layout.columns);
    // The ratio is width over height: 100 px at a ratio of 0.8 gives 125 px. The cell never gets
    // lower than its icon size needs.
    const int cellH = std::max(category_item::cellHeight(layout.iconSize), int(cellW / layout.ratio));
    const QSize cell(cellW, cellH);
    // Setting the grid size lays all cells out again, so an equal size is skipped.
    if (_grid->gridSize() != cell) _grid->setGridSize(cell);
}

// The page is the timer's context object, so the load does not start if the page is destroyed
// before the timer fires.
void IconListPage::onStart() {
    // After the first frame.
    QTimer::singleShot(0, this, [this] { detach(_logic->load(), "icon list"); });
}

void IconListPage::showEvent(QShowEvent* e) {
    BasePage::showEvent(e);
    // The pass made in the constructor can come before the page has its final size, so the cells
    // are measured again on each show.
    relayoutGrid();
}

void IconListPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayoutGrid();
}

bool IconListPage::eventFilter(QObject* watched, QEvent* e) {
    // The viewport can change width while the page does not, as when the group column appears or
    // the shares change.
    if (watched == _grid->viewport() && e->type() == QEvent::Resize) relayoutGrid();
    if (watched == _grid && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter reaches pick() through the activated signal, which the view does not send for
        // Space, so Space is handled here and kept from the view. With no current cell the key
        // passes on.
        if (k->key() == Qt::Key_Space && _grid->currentIndex().isValid()) {
            _logic->pick(_grid->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}
