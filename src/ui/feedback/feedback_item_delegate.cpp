/*
 * Draws feedback cards, sizes them and finds what a mouse release hit. All three start from
 * layoutOf, whose rectangles are relative to the card's top-left corner, so height, drawing and
 * hit areas agree for the same width and ratios. Painting a row also starts the measuring of its
 * attachments; when that calls back, the row's size hint is announced as changed and the layout is
 * computed anew with the shared ratio cache. A hit on a link opens a dialog to copy or open it.
 */
#include "ui/feedback/feedback_item_delegate.h"

#include "core/goto_handler.h"
#include "core/upload/file_item.h"
#include "generated/s.h"
#include "ui/base/navigator.h"
#include "ui/base/snack_bar.h"
#include "ui/feedback/feedback_card_logic.h"
#include "ui/feedback/feedback_list_logic.h"
#include "ui/feedback/feedback_paint.h"
#include "ui/parts/image/image_preview_page.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/image/network_image_cache.h"
#include "ui/widget/list/row_painter.h"
#include "utils/date_utils.h"
#include "utils/ui_hooks.h"

#include <QtCore/QEvent>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace feedback_item_delegate_impl {

constexpr int kFbPad = metrics::space::m; // inside the card
constexpr int kFbGap = metrics::space::s;

const TextFormat kFbName = textformat::body.withWeight(500);
const TextFormat kFbTime = textformat::bodySmall;

QString feedbackTimeText(const pellora::Feedback& f) {
    return DateFormatUtils::formatTimeAgo(f.createdAt.toLocalTime());
}

} // namespace feedback_item_delegate_impl

using namespace feedback_item_delegate_impl;

FeedbackItemDelegate::FeedbackItemDelegate(QWidget* context, QObject* parent)
    : QStyledItemDelegate(parent), _context(context) {}

// y runs down the card as the next free position; optional blocks leave it alone when absent.
// Nothing is stored, so callers compute the layout again whenever they need it.
FeedbackItemDelegate::Layout FeedbackItemDelegate::layoutOf(const pellora::Feedback& f, int width,
                                                            const waterfall::RatioCache& ratios) {
    using namespace feedback_paint;
    Layout l;
    // Below twice the padding the inner width would be zero or negative; 1 keeps the text and its
    // rectangle at a positive width.
    const int inner = std::max(1, width - 2 * kFbPad);
    int y = kFbPad;
    l.avatar = QRect(kFbPad, y, kAvatar, kAvatar);
    const int textLeft = kFbPad + kAvatar + kFbPad;
    // Name and time share the avatar's height, the name 4 pixels taller: a 40 pixel avatar would
    // give 22 and 18.
    l.name = QRect(textLeft, y, std::max(1, width - textLeft - kFbPad), kAvatar / 2 + 2);
    l.time = QRect(textLeft, y + kAvatar / 2 + 2, l.name.width(), kAvatar / 2 - 2);
    y += kAvatar + kFbGap;
    const LaidText laid = layText(f.content, inner);
    l.text = QRect(kFbPad, y, inner, laid.height);
    y += laid.height;
    if (f.attachments && !f.attachments->isEmpty()) {
        // The blocks start one padding lower only when there is media among them. b.bottom is a
        // position in the card, not a height, so it replaces y instead of being added.
        const bool media = !waterfall::_categorizeAttachments(*f.attachments).media.isEmpty();
        const Blocks b = layBlocks(*f.attachments, ratios, kFbPad, y + (media ? kFbPad : 0), inner);
        l.cells = b.cells;
        l.rows = b.rows;
        y = b.bottom;
    }
    // paint tests the badge rectangle for emptiness, so it stays unset when the card has neither a
    // badge nor a comment.
    const bool badges = !feedback_card::badgesOf(f).isEmpty() || f.commentCount > 0;
    if (badges) {
        y += kFbPad;
        l.badges = QRect(kFbPad, y, inner, kBadgeHeight);
        y += kBadgeHeight;
    }
    l.height = y + kFbPad;
    return l;
}

int FeedbackItemDelegate::pieceAt(const pellora::Feedback& f, const QRect& textRect, const QPoint& at) {
    if (!textRect.contains(at)) return -1;
    // Laid out again at the width of the rectangle, so the lines break as they did in layoutOf;
    // the point is then made relative to the text's corner.
    const feedback_paint::LaidText laid = feedback_paint::layText(f.content, textRect.width());
    return feedback_paint::pieceAt(laid, at - textRect.topLeft());
}

QSize FeedbackItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const FeedbackListModel*>(index.model());
    const pellora::Feedback* f = model ? model->at(index.row()) : nullptr;
    // A model of another type, such as a proxy, or a row out of range takes no height.
    if (!f) return {option.rect.width(), 0};
    // The row may have no width yet; 400 stands in so that the text can still be laid out.
    const int width = option.rect.width() > 0 ? option.rect.width() : 400;
    return {width, layoutOf(*f, width, _ratios).height};
}

void FeedbackItemDelegate::measure(const pellora::Feedback& f, const QModelIndex& index) const {
    if (!f.attachments) return;
    // The callback can come after the delegate is gone or the row removed. The persistent index
    // also follows the row when others are inserted above it, where a plain index would point at
    // the wrong one.
    QPointer<FeedbackItemDelegate> self(const_cast<FeedbackItemDelegate*>(this));
    const QPersistentModelIndex row(index);
    feedback_paint::measure(_ratios, _asked, *f.attachments, this, [self, row] {
        if (self && row.isValid()) emit self->sizeHintChanged(row);
    });
}

void FeedbackItemDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const FeedbackListModel*>(index.model());
    const pellora::Feedback* f = model ? model->at(index.row()) : nullptr;
    if (!f) return;
    measure(*f, index);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // From here on the painter uses card coordinates, those of layoutOf; restore undoes this for
    // the next row.
    p->translate(option.rect.topLeft());
    const QRect box(0, 0, option.rect.width(), option.rect.height());
    rowpaint::card(*p, box,
                   RoundCorners{metrics::radius::m, metrics::radius::m, metrics::radius::m, metrics::radius::m});
    const Layout l = layoutOf(*f, box.width(), _ratios);
    feedback_paint::paintAvatar(*p, l.avatar, f->author, this, _context);
    paintText(*p, l.name, feedback_card::authorName(f->author), kFbName);
    paintText(*p, l.time, feedbackTimeText(*f), kFbTime);

    // Same content and width as in layoutOf, so the lines fit the height reserved for them.
    const feedback_paint::LaidText laid = feedback_paint::layText(f->content, l.text.width());
    p->setPen(colorOf(textformat::body));
    laid.layout->draw(p, l.text.topLeft());

    if (f->attachments)
        feedback_paint::paintBlocks(*p, feedback_paint::Blocks{l.cells, l.rows, 0}, *f->attachments, this, _context);

    // Badges, then the comment count.
    if (!l.badges.isEmpty()) {
        // The count begins at the x returned by paintBadges and gets what is left up to the right
        // edge.
        const int x = feedback_paint::paintBadges(*p, l.badges, feedback_card::badgesOf(*f));
        const QString count = feedback_card::commentCountText(*f);
        if (!count.isEmpty())
            paintText(*p, QRect(x, l.badges.top(), l.badges.right() - x, l.badges.height()), count, kFbTime);
    }
    if (option.state & QStyle::State_HasFocus) rowpaint::focusRing(*p, box, metrics::radius::m);
    p->restore();
}

bool FeedbackItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* m = qobject_cast<const FeedbackListModel*>(model);
    const pellora::Feedback* f = m ? m->at(index.row()) : nullptr;
    if (!f) return false;
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint() - option.rect.topLeft();
    const Layout l = layoutOf(*f, option.rect.width(), _ratios);
    const int piece = pieceAt(*f, l.text, at);
    if (piece >= 0) {
        // Links are tried before attachments. The index comes from the laid text and is used in
        // this list, so both must split the content alike. A piece without a dialog falls through
        // to the attachments.
        const auto pieces = rich_text_links::pieces(f->content);
        if (const auto dialog = rich_text_links::dialogFor(pieces[piece])) {
            showFeedbackLinkDialog(_context, *dialog, pieces[piece].text);
            return true;
        }
    }
    if (f->attachments &&
        feedback_paint::pressBlocks(_context, feedback_paint::Blocks{l.cells, l.rows, 0}, *f->attachments, at))
        return true;
    return false;
}

void showFeedbackLinkDialog(const QWidget* context, const rich_text_links::LinkDialog& d, const QString& matched) {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QPointer<QWidget> boxRef(box);
    // Both widgets are guarded because the callbacks run later: the box goes with its dialog, and
    // the page may have closed in the meantime.
    QPointer<QWidget> page(const_cast<QWidget*>(context));
    auto close = [boxRef] {
        if (auto* nav = Navigator::of(boxRef)) nav->closeRouteOf(boxRef);
    };
    // Copies the text as matched, while the other row opens d.target, which can differ from it.
    auto* copy = new ZVSimpleDialogOption({.text = d.copyRow, .onTap = [close, matched] {
                                               close();
                                               functions::copyToClipboard(matched);
                                           }});
    copy->setObjectName(QStringLiteral("feedbackLinkCopy"));
    col->addWidget(copy);
    auto* open = new ZVSimpleDialogOption({.text = d.openRow, .onTap = [close, d, page] {
                                               close();
                                               // Stays true where nothing was attempted, so a call
                                               // shows no failure message.
                                               bool ok = true;
                                               switch (d.action) {
                                               case rich_text_links::DialogAction::OpenUrl:
                                               case rich_text_links::DialogAction::OpenSpecial:
                                                   // Web addresses only: a service text never drives the program.
                                                   ok = feedback_paint::isWebUrl(d.target) &&
                                                        functions::openUrl(d.target, {.beautyUrl = false});
                                                   break;
                                               case rich_text_links::DialogAction::SendMail:
                                                   ok = QDesktopServices::openUrl(QUrl(d.target));
                                                   break;
                                               case rich_text_links::DialogAction::Call:
                                                   break; // no calls on this platform
                                               }
                                               // Shown on the page, as the dialog has already been
                                               // told to close.
                                               if (!ok && page) SnackBar::show(page, d.failurePrefix + d.target);
                                           }});
    open->setObjectName(QStringLiteral("feedbackLinkOpen"));
    col->addWidget(open);
    col->addWidget(new ZVSimpleDialogOptionCancel);
    ZVDialogReact::Options o;
    o.content = box;
    o.contentPadding = QMargins();
    showZVDialog(context, new ZVDialogReact(std::move(o)));
}
