/*
 * Turns accounts into ready-made display items and paints them as rows of one list view.
 * AssetListItem::account works out texts, badges and credit figures once, the model hands the
 * items out by role, and the delegate measures and draws them. An item must therefore be rebuilt
 * when its account, the amount visibility or the day changes. heightOf and the paint functions
 * compute the same layout separately from shared fonts and helpers, so a change of spacing or text
 * in one needs the same change in the other.
 */
#include "ui/asset/preview/asset_list_rows.h"

#include "bean/bill.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "logic/asset/asset_stat_logic.h"
#include "ui/icons/icon_set.h"
#include "ui/parts/asset/asset_row_logic.h"
#include "ui/parts/asset/choose_asset_sheet_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_format.h"
#include "ui/widget/label/list_label_widget.h"
#include "ui/widget/list/item_swipe_controller.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "utils/clock.h"
#include "utils/currency_helper.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractItemView>
#include <algorithm>

namespace asset_list_rows_impl {

namespace sp = metrics::space;

constexpr int kIconSize = 32;
constexpr int kBarHeight = sp::xs;
// A badge: 3 px of padding across and 1 down inside, a hair of room either side, corners of 2.
constexpr int kBadgePadX = 3, kBadgePadY = 1, kBadgeRadius = 2;
// Six asterisks whatever the amount, so the length tells nothing of its size.
const QString kHiddenAmount = QStringLiteral("******");

const TextFormat kName = textformat::body;
const TextFormat kAmount = textformat::body;
const TextFormat kHeader = textformat::body.bold();
const TextFormat kLine = textformat::bodySmall;
const TextFormat kCaption = textformat::caption;

// An amount's font: a hidden one in the monospace face, as its label shows it.
QFont amountFont(const TextFormat& f, bool visible) {
    QFont font = fontOf(f);
    if (!visible) {
        font.setStyleHint(QFont::Monospace);
        font.setFamily(QStringLiteral("monospace"));
    }
    return font;
}

// A one-line text's height as a label measures it; a text cut with an ellipsis takes the font's
// height alone.
int lineHeight(const QFont& f) {
    return QFontMetrics(f).boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, QStringLiteral("x")).height();
}
int lineHeight(const TextFormat& f) { return lineHeight(fontOf(f)); }
int elidedHeight(const TextFormat& f) { return QFontMetrics(fontOf(f)).height(); }
int widthOf(const QFont& f, const QString& text) { return QFontMetrics(f).horizontalAdvance(text); }

// A text box of height h in the middle of r, as a layout places a label no taller than that.
QRect centred(const QRect& r, int h) { return {r.left(), r.top() + (r.height() - h) / 2, r.width(), h}; }

QFont badgeFont() { return AppTheme::current().bodySmall.font(); }
int badgeHeight() { return QFontMetrics(badgeFont()).height() + 2 * kBadgePadY; }
int badgeWidth(const QString& text) { return widthOf(badgeFont(), text) + 2 * kBadgePadX + 2 * sp::hair; }

QColor badgeColor(AssetListItem::Badge b) {
    switch (b) {
    case AssetListItem::Badge::Shared: return palette::badgeShared();
    case AssetListItem::Badge::Hidden: return palette::badgeHidden();
    case AssetListItem::Badge::NotInCount: return AppTheme::current().hintColor;
    }
    return {};
}

QString badgeText(AssetListItem::Badge b) {
    const S& s = S::of();
    switch (b) {
    case AssetListItem::Badge::Shared: return s.credit_limit_share_short();
    case AssetListItem::Badge::Hidden: return s.common_hidden();
    case AssetListItem::Badge::NotInCount: return s.asset_not_count();
    }
    return {};
}

// Paints the badges from the left of rect, centred in its height; returns the width they took.
int paintBadges(QPainter& p, const QRect& rect, const QList<AssetListItem::Badge>& badges) {
    const ThemeData& t = AppTheme::current();
    const QFont font = badgeFont();
    const int h = badgeHeight();
    int x = rect.left();
    for (AssetListItem::Badge b : badges) {
        const QString text = badgeText(b);
        const int w = badgeWidth(text);
        // A badge that does not fit whole is left out with the ones after it. QRect::right() is
        // the last pixel inside, hence the + 1: in a rect from 0 of width 100, a 40 px badge at x
        // = 60 fits and one of 41 does not.
        if (x + w > rect.right() + 1) break;
        const BaseListLabelWidget::Colors c = BaseListLabelWidget::colorsOf(badgeColor(b), false, t.isDark());
        const QRectF box(x + sp::hair, rect.top() + (rect.height() - h) / 2, w - 2 * sp::hair, h);
        p.setPen(Qt::NoPen);
        p.setBrush(c.background);
        p.drawRoundedRect(box, kBadgeRadius, kBadgeRadius);
        p.setFont(font);
        p.setPen(c.text);
        p.drawText(box.adjusted(kBadgePadX, kBadgePadY, -kBadgePadX, -kBadgePadY), Qt::AlignCenter, text);
        x += w + sp::xs;
    }
    return x - rect.left();
}

int badgesWidth(const QList<AssetListItem::Badge>& badges) {
    int w = 0;
    for (AssetListItem::Badge b : badges)
        w += badgeWidth(badgeText(b)) + sp::xs;
    // Takes off the gap after the last badge: widths of 30 and 40 give 70 plus one sp::xs, and no
    // badges give 0.
    return w > 0 ? w - sp::xs : 0;
}

// An amount at the right of rect in its whole width; returns its left edge.
int paintAmount(QPainter& p, const QRect& rect, const QString& text, const TextFormat& f, bool visible) {
    const QFont font = amountFont(f, visible);
    const int w = std::min(rect.width(), widthOf(font, text) + 1);
    // For a rect from 60 of width 200 and a text of 49, w is 50 and the box starts at 210, the
    // limit the callers set for the text to its left.
    const QRect box(rect.right() + 1 - w, rect.top(), w, rect.height());
    p.setFont(font);
    p.setPen(colorOf(f));
    p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
    return box.left();
}

void paintIcon(QPainter& p, const QRect& rect, const QString& glyph) {
    const int size = metrics::size::icon;
    IconSet::paint(p, QRectF(rect.left(), rect.top() + (rect.height() - size) / 2.0, size, size), glyph,
                   IconSet::roleColor(QStringLiteral("hint")));
}

// A credit card's line under its bar: the due date, "No limit", the badges and what is available.
int secondLineHeight(const AssetListItem& it) {
    // Texts that may be cut count elidedHeight, the "No limit" text its full label height; the
    // tallest part wins, and 0 means there is nothing to show. heightOf and paintAccount both call
    // this, so the row has the room the line takes.
    int h = it.payText.isEmpty() && it.available.isEmpty() ? 0 : elidedHeight(kCaption);
    if (!it.hasLimit) h = std::max(h, lineHeight(kCaption));
    return std::max(h, it.badges.isEmpty() ? 0 : badgeHeight());
}

// Draws a plain account as name over badges beside its amount, and a credit card as three bands
// from the top: name and amount, limit bar, second line. Their sum has to stay what heightOf adds
// up.
void paintAccount(QPainter& p, const QRect& r, const AssetListItem& it) {
    const int side = halfListTilePadding();
    const QRect inner = r.adjusted(side, sp::m, -side, -sp::m);
    const QRect icon(inner.left(), it.credit ? inner.top() : inner.top() + (inner.height() - kIconSize) / 2, kIconSize,
                     kIconSize);
    AssetIconWidget::paintIcon(p, QRectF(icon), it.asset);
    // Runs to the right edge of inner: with inner at 0 to 299 the icon ends at 31, and a left of
    // 32 + sp::m with a width of 268 - sp::m ends at 299 again.
    const QRect col(icon.right() + 1 + sp::m, inner.top(), inner.right() - icon.right() - sp::m, inner.height());
    if (!it.credit) {
        // The amount goes first, as its left edge decides how wide the name and badges may be.
        const int left = paintAmount(p, col, it.amount, kAmount, it.amountVisible);
        const int nameH = elidedHeight(kName);
        const int colH = nameH + (it.badges.isEmpty() ? 0 : sp::xs + badgeHeight());
        const int top = col.top() + (col.height() - colH) / 2;
        const QRect text(col.left(), top, std::max(0, left - sp::m - col.left()), nameH);
        paintText(p, text, it.name, kName);
        if (!it.badges.isEmpty())
            paintBadges(p, QRect(col.left(), top + nameH + sp::xs, text.width(), badgeHeight()), it.badges);
        return;
    }
    const int topH = std::max(elidedHeight(kName), lineHeight(amountFont(kAmount, it.amountVisible)));
    const QRect top(col.left(), col.top(), col.width(), topH);
    const int left = paintAmount(p, top, it.amount, kAmount, it.amountVisible);
    paintText(p,
              centred(QRect(top.left(), top.top(), std::max(0, left - sp::s - top.left()), topH), elidedHeight(kName)),
              it.name, kName);

    // The limit bar: the share left in the secondary colour, a used-up limit full in the spend colour.
    const ThemeData& t = AppTheme::current();
    // The + 1 steps past QRect::bottom(), the last pixel inside. The bar is a QRectF, whose
    // bottom() is already the edge below it, so the second line adds none.
    const QRectF bar(col.left(), top.bottom() + 1 + sp::xs, col.width(), kBarHeight);
    const double radius = bar.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(t.dividerColor);
    p.drawRoundedRect(bar, radius, radius);
    // A full bar ignores the ratio and is painted over its whole length, while a ratio of 0.25 on
    // a 200 px bar paints 50 px.
    const double share = it.barFull ? 1.0 : it.barRatio;
    if (share > 0) {
        p.setBrush(it.barFull ? rowpaint::amountColor(Bill::Spend) : t.scheme.secondary);
        p.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * share, bar.height()), radius, radius);
    }

    const int lineH = secondLineHeight(it);
    const QRect line(col.left(), int(bar.bottom()) + sp::xs, col.width(), lineH);
    int right = line.right() + 1;
    if (!it.available.isEmpty()) {
        // Never cut: the due date before it gives way first.
        const int w = std::min(line.width(), textWidth(kCaption, it.available) + 1);
        paintText(p, QRect(right - w, line.top(), w, lineH), it.available, kCaption, Qt::AlignRight | Qt::AlignVCenter);
        right -= w + sp::s;
    }
    int x = line.left();
    const QString noLimit = it.hasLimit ? QString() : S::of().asset_credit_no_limit();
    // Room kept for "No limit" and the badges before the due date gets its width: with 200 px free
    // and 80 kept, the date has at most 120.
    const int fixed = (noLimit.isEmpty() ? 0 : textWidth(kCaption, noLimit) + sp::s) +
                      (it.badges.isEmpty() ? 0 : badgesWidth(it.badges) + sp::s);
    if (!it.payText.isEmpty()) {
        const int w = std::clamp(textWidth(kCaption, it.payText) + 1, 0, std::max(0, right - x - fixed));
        const QRect pay(x, line.top(), w, lineH);
        if (it.paySpend)
            paintTextInColor(p, pay, it.payText, kCaption, rowpaint::amountColor(Bill::Spend));
        else
            paintText(p, pay, it.payText, kCaption);
        x += w + sp::s;
    }
    if (!noLimit.isEmpty()) {
        const int w = std::min(textWidth(kCaption, noLimit) + 1, std::max(0, right - x));
        paintText(p, QRect(x, line.top(), w, lineH), noLimit, kCaption);
        x += w + sp::s;
    }
    if (!it.badges.isEmpty()) paintBadges(p, QRect(x, line.top(), std::max(0, right - x), lineH), it.badges);
}

// Places from right to left: the arrow, the amount, then the name in the remaining width. The rect
// it gets no longer holds the gap above the card, which paint has cut off.
void paintHeader(QPainter& p, const QRect& r, const AssetListItem& it) {
    const int side = halfListTilePadding();
    const QRect inner = r.adjusted(side, sp::m, -side, -sp::m);
    const int icon = metrics::size::icon;
    IconSet::paint(p, QRectF(inner.right() + 1 - icon, inner.top() + (inner.height() - icon) / 2.0, icon, icon),
                   it.open ? QStringLiteral("keyboard_arrow_up") : QStringLiteral("keyboard_arrow_down"),
                   IconSet::roleColor(QStringLiteral("hint")));
    const QRect rest = inner.adjusted(0, 0, -(icon + sp::s), 0);
    const int left = paintAmount(p, rest, it.amount, kHeader, it.amountVisible);
    paintText(p,
              centred(QRect(rest.left(), rest.top(), std::max(0, left - sp::s - rest.left()), rest.height()),
                      elidedHeight(kHeader)),
              it.name, kHeader);
}

// Serves the grace and the installment line, which differ in icon, title and amount. The title
// takes its width before the grace line's name, so on a narrow row the name shrinks first.
void paintLine(QPainter& p, const QRect& r, const AssetListItem& it) {
    const S& s = S::of();
    const int side = halfListTilePadding();
    const QRect inner = r.adjusted(side, sp::s, -side, -sp::s);
    const bool grace = it.kind == AssetListItem::Kind::Grace;
    paintIcon(p, inner, grace ? QStringLiteral("event_available") : QStringLiteral("event_repeat"));
    const int x = inner.left() + metrics::size::icon + sp::s;
    const QString title = grace ? s.grace_period_today() : s.installment_list_title();
    const QRect rest(x, inner.top(), inner.right() + 1 - x, inner.height());
    // A grace line's amount is its number of days, so it shows even while amounts are hidden.
    const int left = grace ? paintAmount(p, rest, it.amount, kLine.bold(), true)
                           : paintAmount(p, rest, it.amount, kLine, it.amountVisible);
    const int titleW = std::min(textWidth(kLine, title) + 1, std::max(0, left - sp::s - x));
    paintText(p, QRect(x, rest.top(), titleW, rest.height()), title, kLine);
    if (grace) {
        const int nameLeft = x + titleW + sp::s;
        paintText(p, QRect(nameLeft, rest.top(), std::max(0, left - sp::s - nameLeft), rest.height()), it.name, kLine,
                  Qt::AlignRight | Qt::AlignVCenter);
    }
}

} // namespace asset_list_rows_impl

namespace alr = asset_list_rows_impl;

// ---- AssetListItem

AssetListItem AssetListItem::account(const Asset& asset, bool amountVisible) {
    const S& s = S::of();
    AssetListItem it;
    it.kind = Kind::Account;
    it.asset = asset;
    it.name = asset.name;
    it.amountVisible = amountVisible;
    it.credit = asset.type == Asset::Credit;
    const Money balance = AssetStat::shownBalance(asset);
    it.amount =
        amountVisible ? CurrencyHelper::getAssetMoneyFormat(balance.value(), asset.currency) : alr::kHiddenAmount;
    // The badges are added in the order they are painted, so on a narrow row NotInCount drops out
    // before Hidden and Shared.
    if (it.credit && asset.creditInfo && (asset.creditInfo->shareid || asset.creditInfo->shareMoney))
        it.badges << Badge::Shared;
    if (asset.status != Asset::Shown) it.badges << Badge::Hidden;
    if (asset.incount != 1) it.badges << Badge::NotInCount;
    if (!it.credit) return it;
    const asset_row::CreditFigures f = asset_row::creditFigures(asset);
    it.hasLimit = f.hasLimit;
    it.barRatio = f.barRatio;
    it.barFull = f.barFull && f.hasLimit;
    // Uses the day on which the item is built; repainting does not renew this text.
    const asset_row::PayText pay = asset_row::payDateText(asset, balance, Clock::now().date());
    it.payText = pay.text;
    it.paySpend = pay.tone == asset_row::PayTone::Spend;
    if (f.hasLimit) {
        // Where the credit info has a shareAsset, the available sum is formatted in that account's
        // currency and not in this one's.
        const std::optional<QString> holderCurrency =
            asset.creditInfo && asset.creditInfo->shareAsset ? asset.creditInfo->shareAsset->currency : asset.currency;
        const QString value = amountVisible ? CurrencyHelper::getAssetMoneyFormat(f.available.value(), holderCurrency)
                                            : alr::kHiddenAmount;
        it.available = s.asset_credit_available() + QStringLiteral(": ") + value;
    }
    return it;
}

QStringList AssetListItem::badgeTexts() const {
    QStringList out;
    for (Badge b : badges)
        out << alr::badgeText(b);
    return out;
}

QString AssetListItem::spokenText() const {
    // Built from the texts as shown, so a hidden account amount reaches a screen reader as its
    // asterisks and not as a figure.
    const S& s = S::of();
    switch (kind) {
    case Kind::Header: return ComposedTexts::spokenParts({name, amount});
    case Kind::Account: {
        QStringList parts{name};
        parts << badgeTexts() << amount << payText;
        if (credit && !hasLimit) parts << s.asset_credit_no_limit();
        parts << available;
        return ComposedTexts::spokenParts(parts);
    }
    case Kind::Grace: return ComposedTexts::spokenParts({s.grace_period_today(), name, amount});
    case Kind::Installment: return ComposedTexts::spokenParts({s.installment_list_title(), amount});
    }
    return {};
}

// ---- AssetListModel

void AssetListModel::setItems(QList<AssetListItem> items) {
    // The reset makes the view drop its indexes, current row included, so a caller that wants to
    // keep its place has to find the row again, by KeyRole for one.
    beginResetModel();
    _items = std::move(items);
    endResetModel();
}

QVariant AssetListModel::data(const QModelIndex& index, int role) const {
    const AssetListItem* it = at(index.row());
    if (!it) return {};
    switch (role) {
    case Qt::DisplayRole: return it->name;
    case Qt::AccessibleTextRole: return it->spokenText();
    case KeyRole:
        // The key names a row across rebuilds, where its row number may shift. The letter keeps
        // account 5 (a5) apart from header 5 (h5). An Account item must hold its asset, which is
        // read here unchecked; the grace and installment keys are fixed, so two such lines would
        // share one.
        switch (it->kind) {
        case AssetListItem::Kind::Account: return QStringLiteral("a%1").arg(it->asset->id);
        case AssetListItem::Kind::Header: return QStringLiteral("h%1").arg(it->item);
        case AssetListItem::Kind::Grace: return QStringLiteral("grace");
        case AssetListItem::Kind::Installment: return QStringLiteral("installment");
        }
        return {};
    case RowRole: return index.row();
    default: return {};
    }
}

// ---- AssetListDelegate

void AssetListDelegate::setView(QAbstractItemView* view, ItemSwipeController* swipe) {
    // Both may be missing: without a view no row counts as focused, and without a swipe controller
    // rows are drawn unshifted.
    _view = view;
    _swipe = swipe;
}

// Adds up what the painter of each kind lays out, padding above and below included. Fonts enter
// the result, so it can change with them even for the same item.
int AssetListDelegate::heightOf(const AssetListItem& it) {
    namespace sp = metrics::space;
    switch (it.kind) {
    case AssetListItem::Kind::Header: {
        const int amountH = it.amount.isEmpty() ? 0 : alr::lineHeight(alr::amountFont(alr::kHeader, it.amountVisible));
        const int h = std::max({alr::elidedHeight(alr::kHeader), amountH, metrics::size::icon});
        return h + 2 * sp::m + (it.gapAbove ? sp::m : 0);
    }
    case AssetListItem::Kind::Account: {
        const int amountH = alr::lineHeight(alr::amountFont(alr::kAmount, it.amountVisible));
        int col = 0;
        if (!it.credit) {
            col = alr::elidedHeight(alr::kName) + (it.badges.isEmpty() ? 0 : sp::xs + alr::badgeHeight());
            col = std::max(col, amountH);
        } else {
            // The two sp::xs are the gaps above and below the bar. As kBarHeight is sp::xs too, a
            // 20 px top band and a 16 px second line give 36 plus three times sp::xs.
            col = std::max(alr::elidedHeight(alr::kName), amountH) + 2 * sp::xs + alr::kBarHeight +
                  alr::secondLineHeight(it);
        }
        return std::max(col, alr::kIconSize) + 2 * sp::m;
    }
    case AssetListItem::Kind::Grace:
    case AssetListItem::Kind::Installment: {
        const int text = std::max(alr::lineHeight(alr::kLine.bold()),
                                  alr::lineHeight(alr::amountFont(alr::kLine, it.amountVisible)));
        return std::max(text, metrics::size::icon) + 2 * sp::s;
    }
    }
    return 0;
}

QSize AssetListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const AssetListModel*>(index.model());
    const AssetListItem* it = model ? model->at(index.row()) : nullptr;
    return {option.rect.width(), it ? heightOf(*it) : 0};
}

bool AssetListDelegate::focused(const QModelIndex& index) const {
    if (!_view || !_view->hasFocus()) return false;
    const QModelIndex current = _view->currentIndex();
    return current.isValid() && current.data(AssetListModel::KeyRole) == index.data(AssetListModel::KeyRole);
}

void AssetListDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const AssetListModel*>(index.model());
    const AssetListItem* it = model ? model->at(index.row()) : nullptr;
    if (!it) return;
    const ThemeData& t = AppTheme::current();
    QRect box = option.rect;
    // Moving the top alone keeps the bottom, so the box shrinks by the gap, and clip, card and
    // focus ring all leave it out.
    if (it->kind == AssetListItem::Kind::Header && it->gapAbove) box.setTop(box.top() + metrics::space::m);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Set before the translation: the clip stays on the row's own place while the content slides,
    // so nothing spills out at the left.
    p->setClipRect(box);
    const double offset = _swipe ? _swipe->offset(index) : 0;
    // The actions are drawn first and unshifted, then the card moves over them: an offset of 80
    // leaves the last 80 px at the right uncovered, where they show.
    if (offset > 0) {
        _swipe->paintActions(*p, box, index);
        p->translate(-offset, 0);
    }
    const QPainterPath shape = it->corners.path(QRectF(box));
    p->fillPath(shape, t.cardColor);
    if (it->bottomLine) {
        // At least one device pixel: with a theme thickness of 0 and a pixel ratio of 2 the line
        // is 0.5 high, which is one pixel on the screen.
        const double h = std::max(t.dividerThickness, 1.0 / p->device()->devicePixelRatioF());
        p->fillRect(QRectF(box.left(), box.bottom() + 1 - h, box.width(), h), t.dividerColor);
    }
    switch (it->kind) {
    case AssetListItem::Kind::Header: alr::paintHeader(*p, box, *it); break;
    case AssetListItem::Kind::Account: alr::paintAccount(*p, box, *it); break;
    case AssetListItem::Kind::Grace:
    case AssetListItem::Kind::Installment: alr::paintLine(*p, box, *it); break;
    }
    // Comes last so that the card does not cover it, and 1 px inside so that the clip does not cut
    // it.
    if (focused(index)) rowpaint::focusRing(*p, it->corners.path(QRectF(box).adjusted(1, 1, -1, -1)));
    p->restore();
}

QString AssetListDelegate::spokenText(const QModelIndex& index) const {
    return index.data(Qt::AccessibleTextRole).toString();
}

std::optional<bool> AssetListDelegate::rowExpanded(const QModelIndex& index) const {
    const auto* model = qobject_cast<const AssetListModel*>(index.model());
    const AssetListItem* it = model ? model->at(index.row()) : nullptr;
    // No value means the row cannot be opened at all; false is a header that is closed.
    if (!it || it->kind != AssetListItem::Kind::Header) return std::nullopt;
    return it->open;
}
