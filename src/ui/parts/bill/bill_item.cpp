/*
 * Shows bills either as rows that a delegate paints into a list view or as widgets of their own.
 * Both ways turn a bill into content through bill_item_logic and let bill_item_paint measure and
 * draw it. Pictures are asked for while painting: BillRowImages returns what it has, loads the
 * rest and emits arrived, which leads to a repaint that asks again. A changed display switch also
 * leads to a repaint. Delegates own no widget, so they remember the views they painted into. The
 * functions at the end build the widgets for callers.
 */
#include "ui/parts/bill/bill_item.h"

#include "bean/asset.h"
#include "bean/bean_env.h"
#include "bean/billlist/bill_list_model.h"
#include "bean/import_pack.h"
#include "core/upload/file_upload_processor.h"
#include "core/upload/image_compress_handler.h"
#include "generated/composed_texts.h"
#include "logic/doors/bill_doors.h"
#include "logic/state/home_state_provider.h"
#include "ui/parts/bill/bill_preview_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/image/network_image_cache.h"
#include "utils/app_helper.h"
#include "utils/events.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>

namespace bill_item_impl {

// Without a check handler the checked value stays none instead of false, which keeps a row outside
// selection apart from an unchecked one.
BillRowOptions rowOptions(const bill_item::RowOptions& o, bool isGroupEnd) {
    return {.showDate = o.showDate,
            .fullDate = o.fullDate,
            .inAssetList = o.asset != nullptr,
            .withPrefixDot = o.withPrefixDot,
            .isGroupEnd = isGroupEnd,
            .checked = o.onCheckClicked ? std::optional<bool>(o.isChecked) : std::nullopt,
            .mainListBatch = o.isMainListBatch};
}

// The first setting present wins: border sets top and bottom alike, then the explicit corners,
// then the group end. A border of false with roundTop true thus gives square corners.
bill_item_paint::RowFrame frameOf(const bill_item::RowOptions& o, bool isGroupEnd) {
    bill_item_paint::RowFrame f;
    if (o.border) {
        f.roundTop = f.roundBottom = *o.border;
    } else if (o.roundTop || o.roundBottom) {
        f.roundTop = o.roundTop;
        f.roundBottom = o.roundBottom;
    } else {
        f.roundBottom = isGroupEnd;
    }
    f.withDivider = o.withDivider;
    f.canClick = o.canClick;
    return f;
}

// Remembers a view a delegate painted into, so that it can be repainted later.
void rememberView(QList<QPointer<QWidget>>& views, const QWidget* w) {
    if (!w) return;
    // Painting hands out a const widget, but a later update needs a mutable one.
    auto* view = const_cast<QWidget*>(w);
    // Runs on each paint of a row, so a view already known ends the search without changing the
    // list.
    for (const auto& v : views)
        if (v == view) return;
    // Views that were destroyed are cleared out when a new one joins, which keeps the list short.
    views.removeIf([](const QPointer<QWidget>& v) { return v.isNull(); });
    views << view;
}

void updateViews(const QList<QPointer<QWidget>>& views) {
    for (const auto& v : views) {
        if (!v) continue;
        // An item view draws its rows on its viewport, so updating the view itself would not
        // repaint them.
        if (auto* list = qobject_cast<QAbstractItemView*>(v.data()))
            list->viewport()->update();
        else
            v->update();
    }
}

// Runs a function on a left click of the watched widget.
class ImageTapFilter : public QObject {
public:
    ImageTapFilter(QObject* parent, std::function<void()> onTap) : QObject(parent), _onTap(std::move(onTap)) {}

protected:
    // Returning true uses up the release, so the watched widget does not see it. Other events and
    // buttons pass through.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            _onTap();
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> _onTap;
};

// Holds one listener of the bus for as long as its parent lives.
class DeleteListener : public QObject {
public:
    // The model is held by QPointer because it may be destroyed before the owner; a deletion
    // reported after that is ignored, as is an event without a bill.
    DeleteListener(QObject* owner, QPointer<BillListModel> model) : QObject(owner) {
        _token = listen(events::billDelete, [model](const std::optional<Bill>& b) {
            if (model && b) model->removeBill(*b);
        });
    }
    // Runs when the owner deletes its children, so the bus keeps no callback of a dead listener.
    ~DeleteListener() override { unlisten(events::billDelete, _token); }

private:
    EventBus::Token _token = 0;
};

} // namespace bill_item_impl

using namespace bill_item_impl;

// ---- switches and pictures

BillRowSwitchWatcher::BillRowSwitchWatcher(QObject* owner, std::function<void()> onChange) {
    // The returned handles are kept because switches() reads the current values from them.
    _remarkFirst = home_providers::billRemarkFirstSwitchProvider().watch(owner, onChange);
    _fullCategory = home_providers::billFullCategorySwitchProvider().watch(owner, onChange);
    _showIcon = home_providers::billShowIconSwitchProvider().watch(owner, onChange);
}

BillRowSwitches BillRowSwitchWatcher::switches() const {
    return {
        .remarkFirst = _remarkFirst->value(), .fullCategory = _fullCategory->value(), .showIcon = _showIcon->value()};
}

// Answers at once, with a null image while the picture is still on its way. A leading slash marks
// a local file; anything else goes through the network cache. Sizes are multiplied by dpr: 40 x 40
// at a ratio of 2 asks for 80 x 80 pixels.
QImage BillRowImages::image(const QString& url, QSize logicalSize, qreal dpr) {
    if (url.startsWith(QLatin1Char('/'))) return localImage(url, logicalSize * dpr);
    const ImageRequest r(url, logicalSize * dpr, std::nullopt, Qt::KeepAspectRatioByExpanding);
    QImage img = NetworkImageCache::instance().peek(r);
    // An address being loaded is not asked for twice, and one that failed is not tried again
    // during this object's life. Without this, each repaint would start another load.
    if (!img.isNull() || _pending.contains(url) || _failed.contains(url)) return img;
    // Marked before the load starts, so that the callback finds the entry to remove however early
    // it comes.
    _pending.insert(url);
    NetworkImageCache::instance().load(r, this, [this, url](const QImage& loaded) {
        _pending.remove(url);
        if (loaded.isNull()) _failed.insert(url);
        // Sent after a failure too; the failed mark then keeps the repaint from loading again.
        emit arrived();
    });
    // Looks once more in case the load has already put the picture into the cache.
    return NetworkImageCache::instance().peek(r);
}

// Decodes a file on a worker and keeps the result by its path alone, so the longer side of the
// first request sets the size that later ones get. For 80 x 60 pixels that is 80.
QImage BillRowImages::localImage(const QString& path, QSize pixels) {
    if (const auto it = _local.constFind(path); it != _local.constEnd()) return *it;
    if (_pending.contains(path) || _failed.contains(path)) return {};
    _pending.insert(path);
    ImageCompressHandler::decodeOnWorker(this, path, std::max(pixels.width(), pixels.height()),
                                         [this, path](const QImage& img) {
                                             _pending.remove(path);
                                             if (img.isNull())
                                                 _failed.insert(path);
                                             else
                                                 _local.insert(path, img);
                                             emit arrived();
                                         });
    return {};
}

// Ties the painter's picture requests to one pixel ratio. The function holds this object by
// pointer and must not be used after it is gone.
bill_item_paint::ImageSource BillRowImages::source(qreal dpr) {
    return [this, dpr](const QString& url, QSize size) { return image(url, size, dpr); };
}

namespace bill_item {

void openBill(const QWidget* context, const Bill& listed, bool editable, bool withBindBills) {
    const Bill& shown = bill_item_logic::shownBill(listed);
    // A reimbursement pack has a page of its own instead of the preview sheet; when no such door
    // is set, nothing opens.
    if (shown.type == Bill::BaoxiaoPack) {
        if (billDoors().packPage) billDoors().packPage(context, shown);
        return;
    }
    showBillPreviewSheet(context, shown, {.withBindBills = withBindBills, .editable = editable});
}

} // namespace bill_item

// ---- the list delegate

BillItemDelegate::BillItemDelegate(Options o, QObject* parent)
    : QStyledItemDelegate(parent), _o(o), _switches(this, [this] { repaintViews(); }),
      _images(new BillRowImages(this)) {
    // Repaints directly, so an arriving picture does not raise _repaints, which counts changes of
    // switches and selection.
    connect(_images, &BillRowImages::arrived, this, [this] { updateViews(_views); });
}

void BillItemDelegate::repaintViews() {
    ++_repaints;
    updateViews(_views);
}

// The check marks are read from the selection while painting, so replacing it needs a repaint to
// show.
void BillItemDelegate::setSelection(Selection s) {
    _selection = std::move(s);
    repaintViews();
}

namespace bill_item_impl {
// A list row's options, all but the check box state.
BillRowOptions listRowOptions(const BillItemDelegate::Options& o, const BillItemDelegate::Selection& s,
                              const BillListRow& row) {
    // sizeHint measures with these options and contentOf paints with them. An option that changes
    // the lines of a row has to be set here, or the painted content would no longer fit its
    // height.
    return {.showDate = o.showDate,
            .fullDate = o.fullDate,
            .inAssetList = o.inAssetList,
            .withPrefixDot = o.withPrefixDot,
            .isGroupEnd = row.isLastInGroup,
            .mainListBatch = s.on && s.mainListBatch};
}
} // namespace bill_item_impl

BillRowContent BillItemDelegate::contentOf(const BillListRow& row) const {
    BillRowOptions o = listRowOptions(_o, _selection, row);
    // With selection on, a missing isChecked gives false, an unchecked box; with it off the value
    // stays none and the row has no check state.
    if (_selection.on) o.checked = _selection.isChecked && _selection.isChecked(*row.bill);
    return bill_item_logic::build(*row.bill, _switches.switches(), o, app_helper::isNetworkPeakPeriod(),
                                  BeanEnv::loginUserId());
}

namespace bill_item_impl {
// Finds the row behind an index for measuring, painting and speaking alike. A BillListModel gives
// its row directly; another model hands over the address of a Bill through BillPointerRole, and
// that bill has to stay alive while the row is used.
std::optional<BillListRow> rowOf(const QModelIndex& index) {
    if (const auto* model = qobject_cast<const BillListModel*>(index.model())) {
        const BillListRow* row = model->rowAt(index.row());
        return row ? std::optional<BillListRow>(*row) : std::nullopt;
    }
    const auto* bill = reinterpret_cast<const Bill*>(index.data(BillItemDelegate::BillPointerRole).value<quintptr>());
    if (!bill || !index.model()) return std::nullopt;
    // Such a model has no groups, so the last row closes the card: row 9 of 10 gives 9 + 1 == 10.
    return BillListRow{.bill = bill, .isLastInGroup = index.row() + 1 == index.model()->rowCount(index.parent())};
}
} // namespace bill_item_impl

QSize BillItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const std::optional<BillListRow> row = rowOf(index);
    // Stays in force when the index leads to no row, matching the error that paint draws then.
    int h = bill_item_paint::dataErrorHeight();
    // Only the lines a row has decide its height: no text is made here.
    if (row && row->isGroup())
        h = bill_item_paint::groupHeaderHeight({}); // a bill group's header never has a hint
    else if (row && row->bill)
        h = bill_item_paint::rowHeight(
            bill_item_logic::rowLines(*row->bill, listRowOptions(_o, _selection, *row), BeanEnv::loginUserId()));
    return {option.rect.width(), h};
}

void BillItemDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The delegate learns its views here, as a view hands itself over when it asks for a row to be
    // painted.
    rememberView(_views, option.widget);
    const std::optional<BillListRow> row = rowOf(index);
    const QRect card = option.rect.adjusted(kCardInset, 0, -kCardInset, 0);
    // While selecting, a row looks as inert as onItemClick treats it: no hover and no pressed
    // state.
    const bool canClick = _o.canClick && !_selection.on;
    const bool hovered = (option.state & QStyle::State_MouseOver) && canClick;
    if (row && row->isGroup()) {
        bill_item_paint::paintGroupHeader(*p, card, bill_item_logic::buildBillGroup(*row->group),
                                          bill_item_paint::kGroupTopMargin, false);
        return;
    }
    if (!row || !row->bill) {
        bill_item_paint::paintDataError(*p, card);
        return;
    }
    const BillRowContent c = contentOf(*row);
    bill_item_paint::RowFrame f;
    f.roundBottom = row->isLastInGroup;
    f.canClick = canClick;
    f.hovered = hovered;
    // Builds on hovered, so a row that cannot be clicked does not look pressed either.
    f.pressed = hovered && (option.state & QStyle::State_Sunken);
    f.focused = option.state & QStyle::State_HasFocus;
    // Pictures are requested in the pixels of the device painted on, with a ratio of 1 when the
    // painter has none.
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    bill_item_paint::paintRow(*p, card, c, f, {.context = option.widget, .image = _images->source(dpr)});
}

// Uses the same content as paint, so what is spoken follows the switches and the check state on
// screen.
QString BillItemDelegate::spokenText(const QModelIndex& index) const {
    const std::optional<BillListRow> row = rowOf(index);
    if (row && row->isGroup()) return bill_item_logic::spokenText(bill_item_logic::buildBillGroup(*row->group));
    if (!row || !row->bill) return {};
    return bill_item_logic::spokenText(contentOf(*row));
}

// Opens the bill of a clicked row. During selection it does nothing, leaving the click to the
// caller, and a group header is passed over because it has no bill.
void BillItemDelegate::onItemClick(const QWidget* context, const BillListModel& model, int row) const {
    if (!_o.canClick || _selection.on) return;
    const BillListRow* r = model.rowAt(row);
    if (!r || !r->bill) return;
    bill_item::openBill(context, *r->bill, _o.editable);
}

// ---- one row as a widget

BillItemWidget::BillItemWidget(int index, Bill bill, bill_item::RowOptions o, QWidget* parent)
    : PressableWidget(parent), _index(index), _given(std::move(bill)), _o(std::move(o)),
      _switches(this, [this] { update(); }), _images(new BillRowImages(this)) {
    // qOverload picks the update() without arguments among its overloads.
    connect(_images, &BillRowImages::arrived, this, qOverload<>(&QWidget::update));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    updatePressable();
    // A release on the check box of selection mode checks; anything else taps.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A click that has no point cannot be on the check box and counts as a tap.
        const std::optional<QPoint> at = clickPoint();
        if (_o.onCheckClicked && at && bill_item_paint::prefixBox(rect(), content()).contains(*at))
            tapCheck();
        else
            tap();
    });
    const BillRowContent c = content();
    setAccessibleName(bill_item_logic::spokenText(c));
    AppTheme::watch(this, [this] { update(); });
}

// The bill handed to the check callbacks, which may differ from the given one; the group end is
// still read from the given bill.
const Bill& BillItemWidget::bill() const { return bill_item_logic::shownBill(_given); }

// Made anew on each call, so height, painting and the hit test of the check box agree on the
// current switches and check state.
BillRowContent BillItemWidget::content() const {
    return bill_item_logic::build(_given, _switches.switches(), rowOptions(_o, _given.isLastInGroup),
                                  app_helper::isNetworkPeakPeriod(), BeanEnv::loginUserId());
}

// Both hints share one height, which the fixed vertical policy then holds; they differ in width
// alone.
QSize BillItemWidget::sizeHint() const { return {metrics::size::minSheetWidth, bill_item_paint::rowHeight(content())}; }
QSize BillItemWidget::minimumSizeHint() const { return {metrics::size::row, bill_item_paint::rowHeight(content())}; }

void BillItemWidget::setOnTap(std::function<void()> onTap) {
    // An own handler can make a row tappable that was not, so the press settings are worked out
    // again.
    _onTap = std::move(onTap);
    updatePressable();
}

void BillItemWidget::updatePressable() {
    // Splits tapping from checking: a row with just a check handler takes presses, but gets
    // neither keyboard focus nor the hand cursor.
    const bool taps = _o.canClick || bool(_onTap);
    setPressable(taps || bool(_o.onCheckClicked));
    setFocusPolicy(taps ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(taps ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void BillItemWidget::tap() {
    if (!_o.canClick && !_onTap) return;
    // An own handler replaces opening the bill; it does not run in addition.
    if (_onTap) {
        _onTap();
        return;
    }
    bill_item::openBill(this, _given, _o.editable);
}

void BillItemWidget::tapCheck() {
    if (!_o.onCheckClicked) return;
    // The early check can veto the change: when it returns false, neither the mark nor the handler
    // is touched.
    if (_o.onPreCheckClicked && !_o.onPreCheckClicked(bill())) return;
    // Flipped before the handler is called, so code running from there meets the row in its new
    // state.
    _o.isChecked = !_o.isChecked;
    update();
    _o.onCheckClicked(bill());
}

void BillItemWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    bill_item_paint::RowFrame f = frameOf(_o, _given.isLastInGroup);
    f.canClick = _o.canClick || bool(_onTap);
    // Any state but idle counts as hovered, also for a row with just a check box, whereas pressed
    // and focused need a row that can be tapped.
    f.hovered = state() != State::Idle;
    f.pressed = isDown() && f.canClick;
    f.focused = hasFocus() && f.canClick;
    bill_item_paint::paintRow(p, rect(), content(), f,
                              {.context = this, .image = _images->source(devicePixelRatioF())});
}

// ---- headers, special rows and companions

BillGroupHeaderWidget::BillGroupHeaderWidget(bill_item_logic::GroupHeaderContent g, int topMargin,
                                             std::function<void()> onClick, QWidget* parent)
    : PressableWidget(parent), _g(std::move(g)), _topMargin(topMargin), _onClick(std::move(onClick)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A header without a handler is plain text and takes no presses.
    setPressable(bool(_onClick));
    setRing({.radius = double(metrics::radius::s)});
    setAccessibleName(_g.title);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_onClick) _onClick();
    });
    AppTheme::watch(this, [this] { update(); });
}

QSize BillGroupHeaderWidget::sizeHint() const {
    // Measured from the same content and margin that paintEvent uses; both have to change
    // together.
    return {metrics::size::minSheetWidth, bill_item_paint::groupHeaderHeight(_g, _topMargin)};
}

void BillGroupHeaderWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    bill_item_paint::paintGroupHeader(p, rect(), _g, _topMargin, state() != State::Idle);
    // Drawn last so that the header does not cover the ring.
    paintFocusRing(p);
}

BillSpecialRowWidget::BillSpecialRowWidget(Kind kind, bill_item_logic::SpecialRowContent c, bool roundBottom,
                                           QWidget* parent)
    : QWidget(parent), _kind(kind), _c(std::move(c)), _roundBottom(roundBottom), _images(new BillRowImages(this)) {
    connect(_images, &BillRowImages::arrived, this, qOverload<>(&QWidget::update));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Title, money and subtitle are joined into one name, since the row is painted and has no
    // child labels to be read out.
    setAccessibleName(ComposedTexts::spokenParts({_c.title, _c.money, _c.subtitle}));
    AppTheme::watch(this, [this] { update(); });
}

QSize BillSpecialRowWidget::sizeHint() const {
    // The two kinds have layouts of their own, so the height must come from the same kind that
    // paintEvent draws.
    return {metrics::size::minSheetWidth,
            _kind == Kind::Import ? bill_item_paint::importRowHeight(_c) : bill_item_paint::installmentRowHeight(_c)};
}

void BillSpecialRowWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bill_item_paint::PaintEnv env{.context = this, .image = _images->source(devicePixelRatioF())};
    if (_kind == Kind::Import)
        bill_item_paint::paintImportRow(p, rect(), _c, _roundBottom, env);
    else
        bill_item_paint::paintInstallmentRow(p, rect(), _c, env);
}

BillSpecialRowDelegate::BillSpecialRowDelegate(BillSpecialRowWidget::Kind kind, ContentOf contentOf, QObject* parent)
    : QStyledItemDelegate(parent), _kind(kind), _contentOf(std::move(contentOf)), _images(new BillRowImages(this)) {
    // Pictures come after the paint that asked for them, so the remembered views are painted once
    // more.
    connect(_images, &BillRowImages::arrived, this, [this] { updateViews(_views); });
}

QString BillSpecialRowDelegate::spokenText(const QModelIndex& index) const {
    if (!_contentOf) return {};
    // The content is asked for afresh here and when measuring and painting, so nothing has to be
    // refreshed when the model changes.
    const bill_item_logic::SpecialRowContent c = _contentOf(index);
    return ComposedTexts::spokenParts({c.title, c.money, c.subtitle, c.noteLabel.value_or(QString())});
}

QSize BillSpecialRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Unlike spokenText, measuring and painting expect the content function to be set.
    const auto c = _contentOf(index);
    return {option.rect.width(), _kind == BillSpecialRowWidget::Kind::Import
                                     ? bill_item_paint::importRowHeight(c)
                                     : bill_item_paint::installmentRowHeight(c)};
}

void BillSpecialRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    rememberView(_views, option.widget);
    const auto c = _contentOf(index);
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    const bill_item_paint::PaintEnv env{.context = option.widget, .image = _images->source(dpr)};
    if (_kind == BillSpecialRowWidget::Kind::Import) {
        // The last row of an import list closes the card.
        const bool last = index.model() && index.row() == index.model()->rowCount(index.parent()) - 1;
        bill_item_paint::paintImportRow(*p, option.rect, c, last, env);
    } else
        bill_item_paint::paintInstallmentRow(*p, option.rect, c, env);
}

BillBookWidget::BillBookWidget(QString bookName, QWidget* parent) : QWidget(parent), _name(std::move(bookName)) {
    setAccessibleName(_name);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QSize BillBookWidget::sizeHint() const {
    // The font has to be the one the label is painted with, or the name would not fit the width
    // measured here.
    const QFont f = AppTheme::current().bodySmall.with(std::nullopt, metrics::font::caption).font();
    return {QFontMetrics(f).horizontalAdvance(_name) + 3 * metrics::space::xs,
            metrics::space::l + metrics::space::hair};
}

void BillBookWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Fills in the book label alone, so the label line of the bill rows can be reused to draw it.
    BillRowContent c;
    c.bookLabel = _name;
    bill_item_paint::paintLabelLine(p, rect(), c);
}

BillItemTypeDot::BillItemTypeDot(int billType, QWidget* parent) : QWidget(parent), _type(billType) {
    setFixedSize(sizeHint());
}

QSize BillItemTypeDot::sizeHint() const { return {metrics::size::icon, metrics::size::icon}; }

void BillItemTypeDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    bill_item_paint::paintTypeDot(p, rect(), _type, this);
}

CommonImageWidget::CommonImageWidget(QString url, int size, int radius, QMargins margin, QWidget* parent)
    : QWidget(parent), _url(std::move(url)), _size(size), _radius(radius), _margin(margin),
      _images(new BillRowImages(this)) {
    connect(_images, &BillRowImages::arrived, this, qOverload<>(&QWidget::update));
    // Works in the constructor because size and margin were set in the initializer list above.
    setFixedSize(sizeHint());
}

QSize CommonImageWidget::sizeHint() const {
    // The margins lie outside the picture: a size of 60 with a right margin of 8 gives a widget of
    // 68 x 60.
    return {_size + _margin.left() + _margin.right(), _size + _margin.top() + _margin.bottom()};
}

void CommonImageWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Starts at the left and top margin, which leaves the others free on the far sides.
    const QRect box(_margin.left(), _margin.top(), _size, _size);
    bill_item_paint::paintPicture(p, box, _url, _radius,
                                  {.context = this, .image = _images->source(devicePixelRatioF())});
}

namespace bill_item {

BillItemWidget* buildBillItemRow(int index, const Bill& bill, const RowOptions& o) {
    // Made without a parent, so the caller has to place it in a layout or delete it.
    return new BillItemWidget(index, bill, o);
}

// The pointer is not kept because the owner deletes the listener as its child, which also ends the
// listening.
void removeRowsOnDelete(QObject* owner, BillListModel* model) { new DeleteListener(owner, model); }

QWidget* buildBillGroup(const QWidget*, const AbsBillGroup& group, const GroupOptions& o) {
    bill_item_logic::GroupHeaderContent g = bill_item_logic::buildBillGroup(group);
    // The header always takes taps; they reach onClick when one is given.
    auto onClick = o.onClick;
    return new BillGroupHeaderWidget(g, o.topMargin, [onClick] {
        if (onClick) onClick();
    });
}

QWidget* buildCommonGroup(const QWidget*, const QString& title, const std::optional<QString>& total,
                          const GroupOptions& o) {
    // The handler is passed on as it is, so unlike a bill group's header this one takes presses
    // just when a handler was given.
    return new BillGroupHeaderWidget(bill_item_logic::buildCommonGroup(title, total, o.hint), o.topMargin, o.onClick);
}

QWidget* buildBillImageItem(const QString& key, int index, int size, int radius, const ImageItemOptions& o) {
    // A picture still waiting for its upload shows its local copy, as the entry's strip does.
    const QString copy = imageUploadProcessor().pendingCopy(key);
    // The waiting copy goes first, then the address made from the key; a key without an address
    // gives an empty one instead of stopping the build.
    const QString address = !copy.isEmpty() ? copy : Bill::getImageUrls(key, true).value_or(QString());
    auto* w = new CommonImageWidget(address, size, radius, QMargins(0, 0, o.marginRight, 0));
    // Lets the widget be found again by its image key.
    w->setObjectName(key);
    if (o.onTap) {
        w->setCursor(Qt::PointingHandCursor);
        // Copies the handler and index, since the options are a reference that may end with this
        // call. The filter is a child of the picture and goes with it.
        auto* filter = new ImageTapFilter(w, [onTap = o.onTap, index] { onTap(index); });
        w->installEventFilter(filter);
    }
    return w;
}

QWidget* buildImportBillItemRow(const QWidget*, const ImportBill& bill, bool roundBottom, bool showTags) {
    return new BillSpecialRowWidget(BillSpecialRowWidget::Kind::Import, bill_item_logic::buildImportRow(bill, showTags),
                                    roundBottom);
}

QWidget* buildInstallmentPlanBillItemRow(const QWidget*, const Bill& bill, int index, bool highlighted) {
    // The false is for the bottom corners, which the installment kind does not use when painting.
    return new BillSpecialRowWidget(BillSpecialRowWidget::Kind::Installment,
                                    bill_item_logic::buildInstallmentPlanRow(bill, index, highlighted), false);
}

} // namespace bill_item
