/*
 * Builds a sheet with a title, a list of rows, an empty hint and a loading mark, and works out how
 * tall it wants to be. onStart() builds the frame once, fills it through rebuild() and then starts
 * loading. Rows come in two forms, chosen by buildDelegate(): with a delegate a model feeds a
 * painted list, without one each item becomes a widget in a scroll area. The size methods add up
 * title and rows for whichever form is in use, and small event filters keep the widget form's
 * height and scroll bar up to date.
 */
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"
#include "ui/base/clear_layout.h"
#include "ui/theme/metrics.h"

#include "generated/s.h"
#include "ui/base/decorations.h"
#include "ui/icons/icon_view.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/image/cached_network_image.h"
#include "ui/widget/image/network_image_cache.h"
#include "ui/widget/refreshlist/refresh_list_view.h"

#include <QtCore/QAbstractListModel>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QVBoxLayout>

namespace zelvo_list_sheet_impl {

// The items of a sheet as a model: it asks the sheet for the count and the data.
class SheetRows : public QAbstractListModel {
public:
    // The model is a child of the sheet, and both callbacks reach into that sheet.
    SheetRows(AbsListSheetBase* sheet, std::function<int()> count, std::function<QVariant(int, int)> data)
        : QAbstractListModel(sheet), _count(std::move(count)), _data(std::move(data)) {}

    // A new list of items.
    void reload() {
        beginResetModel();
        // The count is taken once per reset and kept, so the view sees a steady number of rows
        // until the next reload() even if the sheet's items change in between.
        _rows = _count();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : _rows; }
    QVariant data(const QModelIndex& i, int role) const override {
        return i.isValid() && i.row() < _rows ? _data(i.row(), role) : QVariant();
    }

private:
    std::function<int()> _count;
    std::function<QVariant(int, int)> _data;
    int _rows = 0;
};

// An option row painted: the text with its subtitle under it, a picture before and the check
// mark of the chosen option after, a divider line on top.
class OptionRowDelegate : public QStyledItemDelegate {
public:
    OptionRowDelegate(int imageSize, QObject* parent) : QStyledItemDelegate(parent), _imageSize(imageSize) {}

    // The height is that of the text plus subtitle, or of the picture if that is taller, plus the
    // padding above and below. With a text of 20, a picture of 32 and a padding of 10 it is 52.
    // paint() uses the same fonts and gaps, so a change to one needs the same change in the other.
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        const ThemeData& t = AppTheme::current();
        int h = QFontMetrics(t.bodyMedium.with(std::nullopt, 14).font()).height();
        if (!i.data(SimpleOptionListSheet::SubtitleRole).toString().isEmpty())
            h += metrics::space::hair + QFontMetrics(t.bodySmall.font()).height();
        if (!i.data(SimpleOptionListSheet::ImageRole).toString().isEmpty()) h = std::max(h, _imageSize);
        return {o.rect.width(), h + 2 * metrics::space::rowVertical};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        const ThemeData& t = AppTheme::current();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(t.dividerColor, 0.5));
        // A pen 0.5 wide centred at 0.25 covers 0 to 0.5, which keeps the line inside the row.
        // QRect::right() is one less than the true edge, hence the + 1.
        p->drawLine(QPointF(o.rect.left(), o.rect.top() + 0.25), QPointF(o.rect.right() + 1, o.rect.top() + 0.25));
        QRect r = o.rect.adjusted(metrics::space::l, metrics::space::rowVertical, -metrics::space::l,
                                  -metrics::space::rowVertical);
        const QString image = i.data(SimpleOptionListSheet::ImageRole).toString();
        if (!image.isEmpty()) {
            const QRect box(r.left(), r.center().y() - _imageSize / 2, _imageSize, _imageSize);
            const double dpr = o.widget ? o.widget->devicePixelRatioF() : 1.0;
            // The picture is requested in device pixels to stay sharp: 40 px at a ratio of 1.5
            // asks for 60. The same request serves peek() and load().
            const ImageRequest req(image, QSize(qRound(_imageSize * dpr), qRound(_imageSize * dpr)));
            const QImage img = NetworkImageCache::instance().peek(req);
            if (!img.isNull()) {
                p->drawImage(QRectF(box), img);
            } else if (o.widget) {
                // Painted again when the picture comes.
                QPointer<QWidget> view(const_cast<QWidget*>(o.widget));
                // The view may be gone when the picture arrives, so a guarded pointer is captured.
                // A null result must not cause an update, since painting again would start the
                // same load again.
                NetworkImageCache::instance().load(req, view, [view](const QImage& got) {
                    if (view && !got.isNull()) view->update();
                });
            }
            r.setLeft(box.right() + 1 + metrics::space::m);
        }
        if (i.data(SimpleOptionListSheet::SelectedRole).toBool()) {
            const TextStyle check{t.scheme.secondary, 16, std::nullopt};
            p->setFont(check.font());
            p->setPen(check.color);
            const QString mark = QStringLiteral("\u2714");
            const int w = p->fontMetrics().horizontalAdvance(mark);
            // The mark takes the right end and the text gives way to it. With right() at 299, a
            // mark 14 wide and a gap of 12, the mark starts at 286 and the text ends at 273.
            p->drawText(QRect(r.right() + 1 - w, r.top(), w, r.height()), Qt::AlignVCenter | Qt::AlignRight, mark);
            r.setRight(r.right() - w - metrics::space::m);
        }
        const TextStyle text = t.bodyMedium.with(std::nullopt, 14);
        const QString sub = i.data(SimpleOptionListSheet::SubtitleRole).toString();
        const QFontMetrics tm(text.font());
        const int subH = sub.isEmpty() ? 0 : metrics::space::hair + QFontMetrics(t.bodySmall.font()).height();
        // Text and subtitle are centred as one block: heights of 20 and 18 (gap included) put the
        // top 19 px above the centre.
        const int top = r.center().y() - (tm.height() + subH) / 2;
        p->setFont(text.font());
        p->setPen(text.color);
        p->drawText(QRect(r.left(), top, r.width(), tm.height()), Qt::AlignVCenter | Qt::AlignLeft,
                    tm.elidedText(i.data().toString(), Qt::ElideRight, r.width()));
        if (!sub.isEmpty()) {
            const QFontMetrics sm(t.bodySmall.font());
            p->setFont(t.bodySmall.font());
            p->setPen(t.bodySmall.color);
            p->drawText(QRect(r.left(), top + tm.height() + metrics::space::hair, r.width(), sm.height()),
                        Qt::AlignVCenter | Qt::AlignLeft, sm.elidedText(sub, Qt::ElideRight, r.width()));
        }
        p->restore();
    }

private:
    int _imageSize;
};

// The sheet's own layout. A dialog or bottom sheet asks the layout of the widget it holds how
// tall that is at a width, not the widget: this layout answers with the sheet's title and every
// row, wrapped, so the sheet grows to its rows before it scrolls.
class SheetFrame : public QGridLayout {
public:
    explicit SheetFrame(AbsListSheetBase* sheet) : QGridLayout(sheet), _sheet(sheet) {}
    bool hasHeightForWidth() const override { return true; }
    // The sheet calculates the answer and asks gridHeightForWidth() for the grid's share.
    int heightForWidth(int w) const override { return _sheet->heightForWidth(w); }
    // What the grid alone asks: the title, the list's own hint, the empty view.
    int gridHeightForWidth(int w) const {
        // The calls name QGridLayout explicitly. Going through the overrides would lead back to
        // the sheet, which calls this method, and never end. A grid with no height for width falls
        // back to its size hint.
        const int h = QGridLayout::hasHeightForWidth() ? QGridLayout::heightForWidth(w) : -1;
        return h >= 0 ? h : QGridLayout::sizeHint().height();
    }

private:
    AbsListSheetBase* _sheet;
};

// Rows added to a shown sheet show a moment later, and the scroll area holding them keeps their
// new height to itself: the sheet asks its holder to lay it out again.
class RowsWatch : public QObject {
public:
    // The watcher is a child of the rows widget and goes with it, while the sheet is held by a
    // guarded pointer.
    RowsWatch(QWidget* rows, QWidget* sheet) : QObject(rows), _sheet(sheet) { rows->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::LayoutRequest && _sheet) _sheet->updateGeometry();
        return false;
    }

private:
    QPointer<QWidget> _sheet;
};

// Wrapped rows grow taller when a scroll bar narrows them, and a scroll area keeps a bar it once
// needed: rows that fit the area's whole width turn the bar off, so a sheet grown to its rows
// never scrolls.
class ScrollBarFit : public QObject {
public:
    // Both widgets are watched because either can change the outcome: the area by being resized,
    // the rows by a new layout.
    ScrollBarFit(QScrollArea* area, QWidget* rows) : QObject(area), _area(area), _rows(rows) {
        area->installEventFilter(this);
        rows->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest) fit();
        return false;
    }

private:
    void fit() {
        // Wrapped rows are as tall as their width makes them: the height they once needed at
        // another width is no floor.
        const bool wraps = _rows->layout() && _rows->layout()->hasHeightForWidth();
        const auto vertical = wraps ? QSizePolicy::Ignored : QSizePolicy::Preferred;
        if (_rows->sizePolicy().verticalPolicy() != vertical) _rows->setSizePolicy(QSizePolicy::Preferred, vertical);
        // The area's whole width is used, not the viewport's, which is narrower while a bar shows.
        // Say rows need 400 px at full width and 420 beside a bar: in an area 400 tall, measuring
        // beside the bar would keep it forever.
        const int w = _area->width();
        const int need = _rows->hasHeightForWidth() ? _rows->heightForWidth(w) : _rows->sizeHint().height();
        const auto policy = need <= _area->height() ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
        // The policy is set only when it differs, because a change can cause the very events that
        // call fit().
        if (_area->verticalScrollBarPolicy() != policy) _area->setVerticalScrollBarPolicy(policy);
    }
    QScrollArea* _area;
    QWidget* _rows;
};

} // namespace zelvo_list_sheet_impl

using namespace zelvo_list_sheet_impl;

// Nothing is built here: buildFrame() calls hooks that derived sheets override, and a base
// constructor can't reach those.
AbsListSheetBase::AbsListSheetBase(Common c, bool needLoad, QWidget* parent)
    : BasePage(parent), _c(std::move(c)), _needLoad(needLoad) {
    setObjectName(QStringLiteral("listSheet"));
}

void AbsListSheetBase::buildFrame() {
    // Both onStart() and rebuild() call this, so the flag keeps a second call from adding another
    // frame.
    if (_framed) return;
    _framed = true;
    auto* grid = new SheetFrame(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget;
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (_c.title) {
        _title = buildTitle(*_c.title, _c.subTitle);
        col->addWidget(_title);
    }
    // The form of the rows is settled here for the life of the sheet. The painted form sets _model
    // and _list, the widget form _scroll, _rowsBox and _rows; other methods test these pointers to
    // tell which one they have.
    if (QAbstractItemDelegate* delegate = buildDelegate()) {
        col->addWidget(buildPaintedRows(delegate), 1);
    } else {
        _scroll = new QScrollArea;
        _scroll->setObjectName(QStringLiteral("listSheetList"));
        _scroll->setWidgetResizable(true);
        _scroll->setFrameShape(QFrame::NoFrame);
        _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _rowsBox = new QWidget;
        _rows = new QVBoxLayout(_rowsBox);
        _rows->setContentsMargins(0, 0, 0, 0);
        _rows->setSpacing(0);
        _scroll->setWidget(_rowsBox);
        _rowsBox->setAutoFillBackground(false); // setWidget turns it on; the sheet's colour shows through
        new RowsWatch(_rowsBox, this);
        new ScrollBarFit(_scroll, _rowsBox);
        _scroll->viewport()->setAutoFillBackground(false);
        col->addWidget(_scroll, 1);
    }
    grid->addWidget(column, 0, 0);
    // The hint and the loading mark share the grid cell of the column and lie over it; rebuild()
    // and setLoading() show or hide them.
    _empty = buildEmptyPlaceHolder();
    grid->addWidget(_empty, 0, 0, Qt::AlignCenter);
    _loadingView = buildLoading();
    grid->addWidget(_loadingView, 0, 0, Qt::AlignCenter);
}

QWidget* AbsListSheetBase::buildPaintedRows(QAbstractItemDelegate* delegate) {
    // An item view doesn't own its delegate, so the sheet takes it as a child.
    delegate->setParent(this);
    _model = new SheetRows(
        this, [this] { return itemCount(); }, [this](int row, int role) { return rowData(row, role); });
    _list = new RefreshListView(
        {.model = _model, .delegate = delegate, .onItemClick = [this](int row) { rowClicked(row); }});
    _list->setObjectName(QStringLiteral("listSheetList"));
    return _list;
}

QWidget* AbsListSheetBase::buildTitle(const QString& title, const std::optional<QString>& subTitle) {
    return new SheetTitleWidget({title, subTitle, nullptr, buildActions()});
}

QWidget* AbsListSheetBase::buildEmptyPlaceHolder() {
    auto* empty = new EmptyListHintWidget({.hint = _c.emptyHint, .showImage = true});
    // The hint lies over the list, so mouse events have to pass through it.
    empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    return empty;
}

QWidget* AbsListSheetBase::buildLoading() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("listSheetLoading"));
    box->setFixedSize(32, 32);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new ActivityIndicator(10), 0, Qt::AlignCenter);
    return box;
}

void AbsListSheetBase::onStart() {
    buildFrame();
    // Rows are filled in before loading starts, so the sheet is complete while it waits.
    rebuild();
    startLoading();
}

void AbsListSheetBase::setLoading(bool v) {
    _loading = v;
    // The state may be set before the frame exists; it is kept, and rebuild() applies it later. A
    // sheet that needs no loading never shows the mark.
    if (_loadingView) _loadingView->setVisible(_needLoad && _loading);
}

QList<QWidget*> AbsListSheetBase::rowWidgets() const {
    QList<QWidget*> l;
    if (!_rows) return l;
    for (int i = 0; i < _rows->count() - 1; ++i)
        if (QWidget* w = _rows->itemAt(i)->widget()) l << w;
    return l;
}

QVariant AbsListSheetBase::rowData(int, int) const { return {}; }

QAbstractItemModel* AbsListSheetBase::rowsModel() const { return _model; }

QAbstractItemView* AbsListSheetBase::rowsView() const { return _list ? _list->listView() : nullptr; }

// Refreshes the rows after the items change. The painted form only resets its model; the widget
// form empties the layout and builds every row anew, leaving out items for which buildRow()
// returns null. Both end with updateGeometry(), because the number of rows alters the height the
// sheet asks for.
void AbsListSheetBase::rebuild() {
    buildFrame();
    if (_model) {
        _model->reload();
        _empty->setVisible(_model->rowCount() == 0);
        _loadingView->setVisible(_needLoad && _loading);
        updateGeometry();
        return;
    }
    kit::clearLayout(_rows);
    const int n = itemCount();
    for (int i = 0; i < n; ++i)
        if (QWidget* w = buildRow(i)) _rows->addWidget(w);
    auto* spacer = new QWidget; // the bottom safe area
    spacer->setObjectName(QStringLiteral("safeAreaSpacer"));
    spacer->setFixedHeight(0);
    _rows->addWidget(spacer);
    // The stretch takes up spare height so that few rows stay at the top instead of spreading out.
    if (!_c.shrinkWrap) _rows->addStretch(1);
    _empty->setVisible(n == 0);
    _loadingView->setVisible(_needLoad && _loading);
    updateGeometry();
}

QSize AbsListSheetBase::sizeHint() const {
    // As tall as the title and every row: the sheet or dialog holding it bounds that by what its
    // form may take, and the rows scroll past it.
    QSize s = BasePage::sizeHint();
    const int titleH = _title ? _title->sizeHint().height() : 0;
    if (_list) {
        int rows = 0;
        // Adding stops once the sum reaches 2000 px, which bounds the work for long lists: with
        // rows of 48 px it ends after 42 of them, at 2016.
        for (int i = 0; i < _list->rowCount() && rows < 2000; ++i)
            rows += std::max(0, _list->rowRect(i).height());
        s.setHeight(_c.shrinkWrap ? titleH + rows : std::max(s.height(), titleH + rows));
    } else if (_rowsBox) {
        const int content = titleH + _rowsBox->sizeHint().height();
        // A shrink-wrapped sheet takes just the height of its content; otherwise the page's own
        // hint is the lower bound.
        s.setHeight(_c.shrinkWrap ? content : std::max(s.height(), content));
    }
    return s.expandedTo(QSize(320, 120));
}

// Answers for SheetFrame how tall the sheet is at a width. Before the frame is built there is
// nothing to add up, so the base class answers.
int AbsListSheetBase::heightForWidth(int w) const {
    auto* frame = dynamic_cast<const SheetFrame*>(layout());
    if (!frame || (!_list && !_rowsBox)) return BasePage::heightForWidth(w);
    const auto heightOf = [w](const QWidget* x) {
        return x->hasHeightForWidth() ? x->heightForWidth(w) : x->sizeHint().height();
    };
    const int titleH = _title ? heightOf(_title) : 0;
    int rows = 0;
    if (_list) {
        for (int i = 0; i < _list->rowCount() && rows < 2000; ++i)
            rows += std::max(0, _list->rowRect(i).height());
    } else {
        rows = heightOf(_rowsBox);
    }
    const int content = titleH + rows;
    // Shrink-wrapped, a title of 50 with rows of 200 gives 250, and with rows of 40 gives the
    // minimum of 120. Otherwise the grid's height counts too, so a taller empty hint still fits.
    return std::max(_c.shrinkWrap ? content : std::max(frame->gridHeightForWidth(w), content), 120);
}

SimpleOptionListSheet::SimpleOptionListSheet(AbsListSheetWidget<QString> w, Options o, QWidget* parent)
    : AbsListSheetState<QString>(std::move(w), parent), _o(std::move(o)) {}

// The options are handed over at construction, so this returns a copy of them and the other two
// loading steps have nothing to add.
QCoro::Task<std::optional<QList<QString>>> SimpleOptionListSheet::loadFromDB() { co_return _o.options; }

QCoro::Task<bool> SimpleOptionListSheet::needRefresh(std::optional<QList<QString>>) { co_return false; }

QCoro::Task<std::optional<QList<QString>>> SimpleOptionListSheet::loadFromAPI() { co_return std::nullopt; }

namespace zelvo_list_sheet_impl {

// One option: reached by Tab, pressed by a tap, Enter or Space.
class OptionRow : public PressableWidget {
public:
    OptionRow(const QString& text, std::function<void()> onTap) {
        setObjectName(QStringLiteral("optionRow"));
        setCursor(Qt::PointingHandCursor);
        // A button may not be narrower than its one-line text; a row wraps its texts to the sheet.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        setAccessibleName(text);
        setRing({.radius = 0});
        connect(this, &QAbstractButton::clicked, this, [tap = std::move(onTap)] {
            if (tap) tap();
        });
        AppTheme::watch(this, [this] { update(); });
    }

protected:
    void paintContent(QPainter& p) override {
        p.save();
        p.setPen(QPen(AppTheme::current().dividerColor, 0.5));
        p.drawLine(QPointF(0, 0.25), QPointF(width(), 0.25));
        p.restore();
        // The divider goes down first, and the pen is restored so that it doesn't carry over into
        // the base class's painting.
        PressableWidget::paintContent(p);
    }
};

} // namespace zelvo_list_sheet_impl

QAbstractItemDelegate* SimpleOptionListSheet::buildDelegate() {
    // A custom builder makes widgets, so it rules out painting; otherwise only more than
    // kWidgetRows options are painted. The count comes from _o.options, since onStart() builds the
    // frame before loading begins.
    if (_o.itemBuilder || _o.options.size() <= kWidgetRows) return nullptr;
    return new OptionRowDelegate(_o.imageSize, this);
}

QVariant SimpleOptionListSheet::rowData(int index, int role) const {
    if (index < 0 || index >= items().size()) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return items().at(index);
    // value() gives an empty string past the end, so a subtitle or picture list may be shorter
    // than the options; the delegate treats empty as absent.
    case SubtitleRole: return _o.subtitles ? _o.subtitles->value(index) : QString();
    case ImageRole: return _o.images ? _o.images->value(index) : QString();
    case SelectedRole: return index == _o.selectedIndex;
    default: return {};
    }
}

void SimpleOptionListSheet::rowClicked(int index) {
    if (index < 0 || index >= items().size()) return;
    if (const auto& select = widget().onSelect) select(items().at(index), index);
}

QWidget* SimpleOptionListSheet::buildItem(const QString& item, int index) {
    // A custom row replaces everything below, including the tap: onSelect is not connected to it
    // here.
    if (_o.itemBuilder) return _o.itemBuilder(index);
    auto select = widget().onSelect;
    // The closure holds copies, so a tap reports the item the row was built with.
    auto* row = new OptionRow(item, [select, item, index] {
        if (select) select(item, index);
    });
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(metrics::space::l, metrics::space::rowVertical, metrics::space::l,
                          metrics::space::rowVertical);
    l->setSpacing(metrics::space::m);
    // Once there are pictures, each row gets a picture box of fixed size, even if it has no
    // picture of its own, and the texts line up.
    if (_o.images && !_o.images->isEmpty()) {
        auto* img = new CachedNetworkImage(_o.images->value(index), {.box = QSize(_o.imageSize, _o.imageSize)});
        img->setObjectName(QStringLiteral("optionImage"));
        img->setFixedSize(_o.imageSize, _o.imageSize);
        l->addWidget(img);
    }
    auto* col = new QVBoxLayout;
    col->setSpacing(metrics::space::hair);
    // Long texts wrap inside the sheet's width.
    auto* text = new QLabel(item);
    // Without this a label guesses the format, and an option that looks like markup would be
    // rendered as such.
    text->setTextFormat(Qt::PlainText);
    text->setObjectName(QStringLiteral("optionText"));
    text->setWordWrap(true);
    col->addWidget(text);
    QLabel* sub = nullptr;
    if (_o.subtitles && index < _o.subtitles->size()) {
        sub = new QLabel(_o.subtitles->at(index));
        sub->setTextFormat(Qt::PlainText);
        sub->setObjectName(QStringLiteral("optionSubtitle"));
        sub->setWordWrap(true);
        col->addWidget(sub);
    }
    // The stretch gives the text column all spare width, which pushes the check mark to the right
    // edge.
    l->addLayout(col, 1);
    if (index == _o.selectedIndex) {
        auto* check = new IconView({.glyph = QStringLiteral("check_circle"),
                                    .size = metrics::size::icon,
                                    .role = QStringLiteral("secondary")});
        check->setObjectName(QStringLiteral("optionCheck"));
        l->addWidget(check);
    }
    AppTheme::watch(row, [text, sub] {
        const ThemeData& t = AppTheme::current();
        applyTextStyle(text, t.bodyMedium.with(std::nullopt, 14));
        if (sub) applyTextStyle(sub, t.bodySmall);
    });
    return row;
}
