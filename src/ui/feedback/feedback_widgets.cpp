/*
 * Builds a feedback card from small widgets for the author's picture, the linked text, the
 * attachments and the badges. FeedbackWidget lays them out once, in its constructor, and adds
 * attachments, badges and count only if the record has them. For the text, three helpers turn the
 * pieces found by rich_text_links into runs, tap handlers and styles, joined by the piece's index.
 * The attachment block keeps no layout: it works out its geometry anew from the attachments and
 * the ratios known so far.
 */
#include "ui/feedback/feedback_widgets.h"

#include "ui/feedback/feedback_item_delegate.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/list/row_painter.h"
#include "utils/date_utils.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace feedback_widgets_impl {
const TextFormat kWName = textformat::body.withWeight(500);
} // namespace feedback_widgets_impl

using namespace feedback_widgets_impl;

PelloraUserAvatar::PelloraUserAvatar(pellora::Author author, int size, QWidget* parent)
    : QWidget(parent), _author(std::move(author)) {
    setObjectName(QStringLiteral("pelloraAvatar"));
    setFixedSize(size, size);
}

void PelloraUserAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    feedback_paint::paintAvatar(p, rect(), _author, this, this);
}

CommonBadgeWidget::CommonBadgeWidget(feedback_card::Badge badge, QWidget* parent)
    : QWidget(parent), _badge(std::move(badge)) {
    setObjectName(QStringLiteral("feedbackBadge"));
    // The text is painted, not held by a label, so assistive tools get it from here.
    setAccessibleName(_badge.text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CommonBadgeWidget::sizeHint() const {
    // 13 more than the text's width: a text 40 wide asks for 53. The Fixed policy keeps a layout
    // from stretching the pill.
    return {textWidth(textformat::caption, _badge.text) + 2 * 6 + 1, feedback_paint::kBadgeHeight};
}

void CommonBadgeWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    feedback_paint::paintBadges(p, rect(), {_badge});
}

namespace feedback_widgets_impl {

// Gives a matched piece its index as key and leaves plain pieces without one: of "see ", "#a", "
// now" only "#a" gets a key, "1". richTaps() and richStyles() use the same keys, so the three must
// work on equal piece lists; the constructor below gets them by splitting the same text each time.
QList<richtext::Piece> richPieces(const QList<rich_text_links::RichPiece>& pieces) {
    QList<richtext::Piece> out;
    for (int i = 0; i < pieces.size(); ++i)
        out << richtext::Piece{pieces[i].text, pieces[i].match ? std::optional(QString::number(i)) : std::nullopt};
    return out;
}

// Holds a handler only where dialogFor() has a dialog, so mentions and hashtags get a style but no
// tap.
QHash<QString, std::function<void()>> richTaps(const QList<rich_text_links::RichPiece>& pieces,
                                               const QWidget* context) {
    QHash<QString, std::function<void()>> out;
    for (int i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].match) continue;
        const std::optional<rich_text_links::LinkDialog> dialog = rich_text_links::dialogFor(pieces[i]);
        if (!dialog) continue;
        // Dialog and text are copied, as the handler may run after the pieces are gone; context is
        // a plain pointer and must still exist at the press.
        out.insert(QString::number(i),
                   [context, d = *dialog, text = pieces[i].text] { showFeedbackLinkDialog(context, d, text); });
    }
    return out;
}

// Matched pieces get a style whether tappable or not: hashtags in the badge teal, the other kinds
// in the scheme's secondary colour. The colours are those of the theme current at this call.
QHash<QString, TextStyle> richStyles(const QList<rich_text_links::RichPiece>& pieces) {
    QHash<QString, TextStyle> out;
    const ThemeData& t = AppTheme::current();
    for (int i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].match) continue;
        TextStyle st = t.bodyMedium;
        st.color = pieces[i].match->kind == rich_text_links::LinkKind::Hashtag ? AppTheme::color(ColorRole::BadgeTeal)
                                                                               : t.scheme.secondary;
        out.insert(QString::number(i), st);
    }
    return out;
}

} // namespace feedback_widgets_impl

CommonRichTextWidget::CommonRichTextWidget(const QString& text, Options o, QWidget* parent)
    : RichTextLabel(richPieces(rich_text_links::pieces(text)), richTaps(rich_text_links::pieces(text), this),
                    richStyles(rich_text_links::pieces(text)), parent),
      _text(text) {
    if (o.selectable) {
        // Added to the flags already set, so the label keeps its own interaction. Selecting by
        // keyboard needs the focus, hence the policy below.
        setTextInteractionFlags(textInteractionFlags() | Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFocusPolicy(Qt::StrongFocus);
    }
}

WaterfallAttachmentsWidget::WaterfallAttachmentsWidget(QList<pellora::Attachment> attachments, QWidget* parent)
    : PressableWidget(parent) {
    setObjectName(QStringLiteral("feedbackAttachmentBlock"));
    setShadesState(false);
    setRing({.radius = double(metrics::radius::m)});
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    connect(this, &QAbstractButton::clicked, this, [this] { onPressed(); });
    setAttachments(std::move(attachments));
}

void WaterfallAttachmentsWidget::setAttachments(QList<pellora::Attachment> attachments) {
    // Compared before the move below replaces the old list. A list with equal URLs in equal order
    // starts no new measuring; other fields may still differ, so the rest runs either way.
    const bool same = waterfall::_areAttachmentsEqual(_attachments, attachments);
    _attachments = std::move(attachments);
    _groups = waterfall::_categorizeAttachments(_attachments);
    // Named after the first file when there are attachments but no image, otherwise by the count:
    // two documents give the first one's file name, three images give "3", an empty list gives
    // "0".
    setAccessibleName(_groups.previews.isEmpty() && !_attachments.isEmpty() ? _attachments.first().fileName
                                                                            : QString::number(_attachments.size()));
    if (!same) {
        // Measuring may finish after the widget is gone, which the guarded pointer detects. A new
        // ratio can change the height, so the geometry is updated along with the picture.
        QPointer<WaterfallAttachmentsWidget> self(this);
        feedback_paint::measure(_ratios, _asked, _attachments, this, [self] {
            if (!self) return;
            self->updateGeometry();
            self->update();
        });
    }
    updateGeometry();
    update();
}

// Computed from the current width and ratios at each call, so painting and pressing work on the
// same geometry. The width passed on is at least 1.
feedback_paint::Blocks WaterfallAttachmentsWidget::blocks() const {
    return feedback_paint::layBlocks(_attachments, _ratios, 0, 0, std::max(1, width()));
}

int WaterfallAttachmentsWidget::heightForWidth(int w) const {
    return feedback_paint::layBlocks(_attachments, _ratios, 0, 0, std::max(1, w)).bottom;
}

QSize WaterfallAttachmentsWidget::sizeHint() const {
    const int w = width() > 0 ? width() : 320;
    return {w, heightForWidth(w)};
}

void WaterfallAttachmentsWidget::paintContent(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    feedback_paint::paintBlocks(p, blocks(), _attachments, this, this);
}

void WaterfallAttachmentsWidget::onPressed() {
    const feedback_paint::Blocks b = blocks();
    if (const std::optional<QPoint> at = clickPoint()) {
        feedback_paint::pressBlocks(this, b, _attachments, *at);
        return;
    }
    // By key: the first picture, else the first row.
    if (!b.cells.isEmpty()) {
        // The centre of the first cell stands in for the missing click point, so a key takes the
        // same path as a press.
        feedback_paint::pressBlocks(this, b, _attachments, b.cells.first().rect.center());
    } else if (!b.rows.isEmpty()) {
        feedback_paint::pressBlocks(this, b, _attachments, b.rows.first().first.center());
    }
}

FeedbackWidget::FeedbackWidget(pellora::Feedback f, Options o, QWidget* parent) : QWidget(parent), _o(o) {
    setObjectName(QStringLiteral("feedbackCard"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::m);
    col->setSpacing(metrics::space::s);

    auto* head = new QHBoxLayout;
    head->setSpacing(metrics::space::m);
    head->addWidget(new PelloraUserAvatar(f.author));
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    auto* name = new QLabel(feedback_card::authorName(f.author));
    // The name comes from the record; plain text keeps QLabel from reading it as markup.
    name->setTextFormat(Qt::PlainText);
    name->setObjectName(QStringLiteral("feedbackAuthor"));
    bindText(name, kWName);
    names->addWidget(name);
    auto* time = new QLabel(DateFormatUtils::formatTimeAgo(f.createdAt.toLocalTime()));
    time->setTextFormat(Qt::PlainText);
    bindText(time, textformat::bodySmall);
    names->addWidget(time);
    head->addLayout(names, 1);
    col->addLayout(head);

    _text = new CommonRichTextWidget(f.content, {.selectable = o.selectable});
    _text->setObjectName(QStringLiteral("feedbackText"));
    col->addWidget(_text);

    if (f.attachments && !f.attachments->isEmpty()) col->addWidget(new WaterfallAttachmentsWidget(*f.attachments));

    const QList<feedback_card::Badge> badges = feedback_card::badgesOf(f);
    const QString count = feedback_card::commentCountText(f);
    // The row is made only when it would hold something, and _count stays null when the count text
    // is empty.
    if (!badges.isEmpty() || !count.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(metrics::space::s);
        for (const feedback_card::Badge& b : badges) {
            auto* w = new CommonBadgeWidget(b);
            row->addWidget(w);
            _badges << w;
        }
        if (!count.isEmpty()) {
            _count = new QLabel(count);
            _count->setTextFormat(Qt::PlainText);
            _count->setObjectName(QStringLiteral("feedbackCommentCount"));
            bindText(_count, textformat::bodySmall);
            row->addWidget(_count);
        }
        row->addStretch(1);
        col->addLayout(row);
    }
}

void FeedbackWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = _o.squareCorners ? 0 : metrics::radius::m;
    rowpaint::card(p, rect(), RoundCorners{r, r, r, r});
}
