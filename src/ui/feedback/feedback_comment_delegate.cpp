/*
 * Measures, paints and hit-tests one comment row. layoutOf is the common source of geometry:
 * sizeHint takes its height, paint draws into its rectangles and editorEvent tests the press
 * against them, so all three must agree on the width and the ratio cache. Painting a row with
 * attachments also has their pictures measured, and the callback makes the view ask for the row's
 * height again.
 */
#include "ui/feedback/feedback_comment_delegate.h"

#include "generated/composed_texts.h"
#include "ui/feedback/feedback_card_logic.h"
#include "ui/feedback/feedback_detail_presenter.h"
#include "ui/feedback/feedback_item_delegate.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/list/row_painter.h"
#include "utils/date_utils.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

namespace feedback_comment_delegate_impl {

constexpr int kCmH = metrics::space::m;
constexpr int kCmV = metrics::space::s;
constexpr int kCmNameLine = 22;
constexpr int kCmTimeLine = 18;

const TextFormat kCmName = textformat::title.withWeight(500);
const TextFormat kCmSmall = textformat::bodySmall;

} // namespace feedback_comment_delegate_impl

using namespace feedback_comment_delegate_impl;

FeedbackCommentDelegate::FeedbackCommentDelegate(QWidget* context, QObject* parent)
    : QStyledItemDelegate(parent), _context(context) {}

FeedbackCommentDelegate::Layout FeedbackCommentDelegate::layoutOf(const pellora::Comment& c, int width,
                                                                  const waterfall::RatioCache& ratios) {
    using namespace feedback_paint;
    Layout l;
    l.avatar = QRect(kCmH, kCmV, kAvatar, kAvatar);
    const int left = kCmH + kAvatar + metrics::space::m;
    // Kept at 1 or more, so a very narrow row still gives the text a positive width.
    const int inner = std::max(1, width - left - kCmH);
    int y = kCmV;
    l.name = QRect(left, y, inner, kCmNameLine);
    y += kCmNameLine;
    l.time = QRect(left, y, inner, kCmTimeLine);
    y += kCmTimeLine;
    const LaidText laid = layText(feedback_card::commentText(c), inner, feedback_card::replyNameOf(c));
    l.text = QRect(left, y, inner, laid.height);
    y += laid.height;
    if (c.attachments && !c.attachments->isEmpty()) {
        l.blocks = layBlocks(*c.attachments, ratios, left, y + metrics::space::s, inner);
        y = l.blocks.bottom;
    }
    if (c.replyCount > 0) {
        y += metrics::space::s;
        l.replies = QRect(left, y, inner, kCmTimeLine);
        y += kCmTimeLine;
    }
    // A short comment still leaves room for the whole avatar. With text 20 high and nothing below
    // it, y is kCmV + 22 + 18 + 20, so the row is the larger of 60 and kAvatar, plus kCmV twice.
    l.height = std::max(y, kCmV + kAvatar) + kCmV;
    return l;
}

QSize FeedbackCommentDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const FeedbackCommentModel*>(index.model());
    const pellora::Comment* c = model ? model->at(index.row()) : nullptr;
    // A model of another class or a row without a comment takes no height.
    if (!c) return {option.rect.width(), 0};
    // 400 stands in when the option carries no width.
    const int width = option.rect.width() > 0 ? option.rect.width() : 400;
    return {width, layoutOf(*c, width, _ratios).height};
}

void FeedbackCommentDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const FeedbackCommentModel*>(index.model());
    const pellora::Comment* c = model ? model->at(index.row()) : nullptr;
    if (!c) return;
    if (c->attachments) {
        // The callback may run after the delegate is gone or the row has moved, hence the guarded
        // pointer and the persistent index. The const_cast is needed because paint is const and
        // emitting the signal is not.
        QPointer<FeedbackCommentDelegate> self(const_cast<FeedbackCommentDelegate*>(this));
        const QPersistentModelIndex row(index);
        feedback_paint::measure(_ratios, _asked, *c->attachments, this, [self, row] {
            if (self && row.isValid()) emit self->sizeHintChanged(row);
        });
    }
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Layout rectangles start at the row's own corner; editorEvent subtracts the same offset from
    // the press.
    p->translate(option.rect.topLeft());
    const QRect box(0, 0, option.rect.width(), option.rect.height());
    p->fillRect(box, AppTheme::current().cardColor);
    const Layout l = layoutOf(*c, box.width(), _ratios);
    feedback_paint::paintAvatar(*p, l.avatar, c->author, this, _context);
    const QString name = feedback_card::authorName(c->author);
    // The name gets at most half the line so that badges keep the rest: in a line of 300, a name
    // 200 wide is held to 150.
    const int nameW = std::min(l.name.width() / 2, textWidth(kCmName, name) + 1);
    paintText(*p, QRect(l.name.left(), l.name.top(), nameW, l.name.height()), name, kCmName);
    feedback_paint::paintBadges(*p,
                                QRect(l.name.left() + nameW + metrics::space::s, l.name.top(),
                                      l.name.width() - nameW - metrics::space::s, l.name.height()),
                                feedback_card::commentBadgesOf(*c, _authorId));
    paintText(*p, l.time, DateFormatUtils::formatTimeAgo(c->createdAt.toLocalTime()), kCmSmall);
    // Laid out again at the width layoutOf used, so the lines break as they did when the height
    // was measured.
    const feedback_paint::LaidText laid =
        feedback_paint::layText(feedback_card::commentText(*c), l.text.width(), feedback_card::replyNameOf(*c));
    p->setPen(colorOf(textformat::body));
    laid.layout->draw(p, l.text.topLeft());
    if (c->attachments) feedback_paint::paintBlocks(*p, l.blocks, *c->attachments, this, _context);
    if (!l.replies.isEmpty()) paintText(*p, l.replies, ComposedTexts::feedbackCommentCount(c->replyCount), kCmSmall);
    if (option.state & QStyle::State_HasFocus) rowpaint::focusRing(*p, box.adjusted(1, 1, -1, -1), 0);
    p->restore();
}

bool FeedbackCommentDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) {
    // False leaves the event to the view; only a release that hits a link or an attachment is
    // consumed.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* m = qobject_cast<const FeedbackCommentModel*>(model);
    const pellora::Comment* c = m ? m->at(index.row()) : nullptr;
    if (!c) return false;
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint() - option.rect.topLeft();
    const Layout l = layoutOf(*c, option.rect.width(), _ratios);
    if (l.text.contains(at)) {
        const feedback_paint::LaidText laid =
            feedback_paint::layText(feedback_card::commentText(*c), l.text.width(), feedback_card::replyNameOf(*c));
        // pieceAt gets the point relative to the text, and the layout must have the same text and
        // width as the painted one, or a press would find the wrong piece.
        const int piece = feedback_paint::pieceAt(laid, at - l.text.topLeft());
        if (piece >= 0)
            if (const auto dialog = rich_text_links::dialogFor(laid.pieces[piece])) {
                showFeedbackLinkDialog(_context, *dialog, laid.pieces[piece].text);
                return true;
            }
    }
    if (c->attachments && feedback_paint::pressBlocks(_context, l.blocks, *c->attachments, at)) return true;
    return false;
}
