/*
 * Draws a wallet card in two settings, as a standalone widget and as a row painted by a list
 * delegate. Both go through the same pair: layoutOf turns a card and a width into rectangles, and
 * paint fills them. Size hints come from layoutOf as well, so the measured height and the painted
 * height agree as long as width and handle flag match. Pictures are peeked from the image cache
 * while painting; a missing one is requested and its arrival triggers another paint. The list
 * model owns copies of the cards and lends out pointers to them.
 */
#include "ui/card/card_item_widget.h"

#include "bean/bill.h"
#include "generated/composed_texts.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/image/network_image_cache.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/reorder/sort_handle_widget.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace card_item_paint {

namespace card_item_paint_impl {

// These formats are used both to measure in layoutOf and to draw in paint. Changing one in only
// one of the two places would make text and rectangle heights differ.
constexpr TextFormat kCardBankFormat = textformat::title.bold();
constexpr TextFormat kCardInfoFormat = textformat::bodySmall;
constexpr TextFormat kCardNumberFormat = TextFormat{TextRole::Headline, TextColor::Main, 500};
constexpr int kCardHandleWidth = 32;

int cardLineHeight(const TextFormat& f) { return QFontMetrics(fontOf(f)).height(); }

} // namespace card_item_paint_impl

using namespace card_item_paint_impl;

// An unset holder or remark still takes its place in the join, so the result can contain double or
// trailing spaces. spokenText runs simplified() on it for that reason.
QString infoLine(const Card& card) {
    return QStringList{Card::getCardName(card.type), card.owner.value_or(QString()), card.remark.value_or(QString())}
        .join(QLatin1Char(' '));
}

QString spokenText(const Card& card) {
    return ComposedTexts::spokenParts(
        {card.bank.value_or(QString()), infoLine(card).simplified(), card.cardno.value_or(QString())});
}

// Keys without an address are skipped, so the result can be shorter than card.images, while
// layoutOf reserves a tile for every key. paint matches the two by index and leaves the surplus
// tiles at the end unfilled.
QStringList thumbUrls(const Card& card) {
    QStringList out;
    for (const QString& key : card.images.value_or(QStringList()))
        if (const std::optional<QString> url = Bill::getImageUrls(key, true)) out << *url;
    return out;
}

// Stacks the parts from the top with a running y; without a bank its rectangle stays null and the
// info line moves up. Thumbnails wrap inside the inner width. Supposing a pad of 16 and a gap of
// 8, width 200 without handle gives inner 168: tiles start at 16, 64 and 112, and a fourth at 160
// would end at 200, past 184, so it opens a new row.
Layout layoutOf(const Card& card, int width, bool handle) {
    Layout l;
    const int pad = metrics::space::m;
    const int inner = std::max(0, width - 2 * pad - (handle ? kCardHandleWidth : 0));
    int y = pad;
    if (!card.bank.value_or(QString()).isEmpty()) {
        l.bank = QRect(pad, y, inner, cardLineHeight(kCardBankFormat));
        y += l.bank.height() + metrics::space::hair;
    }
    l.info = QRect(pad, y, inner, cardLineHeight(kCardInfoFormat));
    y += l.info.height() + metrics::space::s;
    l.number = QRect(pad, y, inner, cardLineHeight(kCardNumberFormat));
    y += l.number.height();
    const int thumbs = int(card.images.value_or(QStringList()).size());
    if (thumbs > 0) {
        y += metrics::space::s;
        int x = pad;
        for (int i = 0; i < thumbs; ++i) {
            // The x > pad test keeps the first tile of a row in place even when the width is
            // smaller than a tile; otherwise a blank row would come before it.
            if (x > pad && x + kThumbSize > pad + inner) {
                x = pad;
                y += kThumbSize + metrics::space::s;
            }
            l.thumbs << QRect(x, y, kThumbSize, kThumbSize);
            x += kThumbSize + metrics::space::s;
        }
        // Inside the loop y is the top of the current row, so the last row's height is added here.
        y += kThumbSize;
    }
    l.height = y + pad;
    // The handle strip covers the full card height, so it can only be set once the height is
    // known.
    if (handle) l.handle = QRect(width - pad - kCardHandleWidth, 0, kCardHandleWidth, l.height);
    return l;
}

void paint(QPainter& p, const QRect& rect, const Card& card, bool handle, const QObject* receiver,
           const std::function<void()>& repaint) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect.topLeft());
    const QRect box(0, 0, rect.width(), rect.height());
    rowpaint::card(p, box, RoundCorners{kCardRadius, kCardRadius, kCardRadius, kCardRadius});
    const Layout l = layoutOf(card, box.width(), handle);
    if (!l.bank.isEmpty()) paintText(p, l.bank, card.bank.value_or(QString()), kCardBankFormat);
    paintText(p, l.info, infoLine(card), kCardInfoFormat);
    paintText(p, l.number, card.cardno.value_or(QString()), kCardNumberFormat);
    const QStringList urls = thumbUrls(card);
    // The image is requested in device pixels: a 40 pixel tile on a screen with ratio 2 asks for
    // 80 by 80. The drawing below still uses the logical tile.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    for (int i = 0; i < l.thumbs.size(); ++i) {
        const QRect t = l.thumbs[i];
        QPainterPath clip;
        clip.addRoundedRect(QRectF(t), kThumbRadius, kThumbRadius);
        // The divider colour fills the tile first and stays visible while the picture is missing
        // or has no address.
        p.fillPath(clip, AppTheme::current().dividerColor);
        if (i >= urls.size()) continue;
        const ImageRequest req(urls[i], QSize(kThumbSize, kThumbSize) * dpr, std::nullopt,
                               Qt::KeepAspectRatioByExpanding);
        const QImage img = NetworkImageCache::instance().peek(req);
        if (img.isNull()) {
            if (receiver && repaint)
                NetworkImageCache::instance().load(req, receiver, [repaint](const QImage& got) {
                    // Only a real image causes a repaint. Repainting after a failed load would
                    // peek, miss and request again without end.
                    if (!got.isNull()) repaint();
                });
            continue;
        }
        // The inner save and restore limit the clip to this tile, so the next ones are not cut by
        // it.
        p.save();
        p.setClipPath(clip);
        p.drawImage(QRectF(t), img);
        p.restore();
    }
    p.restore();
}

} // namespace card_item_paint

CardItemWidget::CardItemWidget(Card card, std::function<void()> onTap, bool showHandle, QWidget* parent)
    : QWidget(parent), _card(std::move(card)), _onTap(std::move(onTap)), _handle(showHandle) {
    setObjectName(QStringLiteral("cardItem"));
    // Reads the member, because the card parameter has already been moved from.
    setAccessibleName(_card.bank.value_or(QString()) + QLatin1Char(' ') + _card.cardno.value_or(QString()));
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Fixed);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    if (_handle) _handleWidget = new SortHandleWidget(this);
}

void CardItemWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (!_handleWidget) return;
    // Lays the card out again at the current width only to find the handle strip, then centres the
    // handle widget in it.
    const QRect h = card_item_paint::layoutOf(_card, width(), true).handle;
    const QSize s = _handleWidget->sizeHint();
    _handleWidget->setGeometry(QRect(QPoint(h.center().x() - s.width() / 2, (height() - s.height()) / 2), s));
}

QSize CardItemWidget::sizeHint() const {
    // Before the first resize there may be no width yet, so the height is worked out for the
    // minimum sheet width.
    const int w = width() > 0 ? width() : metrics::size::minSheetWidth;
    return {metrics::size::minSheetWidth, heightForWidth(w)};
}

int CardItemWidget::heightForWidth(int w) const { return card_item_paint::layoutOf(_card, w, _handle).height; }

void CardItemWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The image callback can run after the widget is gone, so it holds a guarded pointer.
    QPointer<CardItemWidget> self(this);
    card_item_paint::paint(p, rect(), _card, _handle, this, [self] {
        if (self) self->update();
    });
}

void CardItemWidget::mouseReleaseEvent(QMouseEvent* e) {
    // The tap fires on release, and letting go outside the card drops it.
    if (_onTap && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) _onTap();
    QWidget::mouseReleaseEvent(e);
}

// Replacing the list invalidates every pointer handed out earlier by at(), so callers must not
// keep one across this call.
void CardListModel::setCards(const QList<Card>& cards) {
    beginResetModel();
    _cards = cards;
    endResetModel();
}

QVariant CardListModel::data(const QModelIndex& index, int role) const {
    const Card* c = at(index.row());
    if (!c) return {};
    if (role == Qt::DisplayRole) return c->bank.value_or(QString()) + QLatin1Char(' ') + c->cardno.value_or(QString());
    if (role == Qt::AccessibleTextRole) return card_item_paint::spokenText(*c);
    return {};
}

CardItemDelegate::CardItemDelegate(QWidget* view, QObject* parent) : QStyledItemDelegate(parent), _view(view) {}

void CardItemDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const CardListModel*>(index.model());
    const Card* c = model ? model->at(index.row()) : nullptr;
    if (!c) return;
    // The callback keeps neither row nor card, since the model may have changed by the time the
    // image arrives; it updates the whole view instead.
    QPointer<QWidget> view = _view;
    card_item_paint::paint(*p, option.rect, *c, false, this, [view] {
        if (view) view->update();
    });
    // Drawn after the card so that the ring lies on top of its background.
    if (option.state & QStyle::State_HasFocus) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        rowpaint::focusRing(*p, option.rect, card_item_paint::kCardRadius);
        p->restore();
    }
}

// Must measure with the same handle flag as paint above, false, or rows would be cut or leave
// gaps. A row without a card gets height 0.
QSize CardItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const CardListModel*>(index.model());
    const Card* c = model ? model->at(index.row()) : nullptr;
    const int w = option.rect.width() > 0 ? option.rect.width() : metrics::size::minSheetWidth;
    return {w, c ? card_item_paint::layoutOf(*c, w, false).height : 0};
}
