#include "ui/feedback/feedback_item_delegate.h"

#include "core/goto_handler.h"
#include "core/upload/file_item.h"
#include "generated/s.h"
#include "ui/base/navigator.h"
#include "ui/base/snack_bar.h"
#include "ui/feedback/feedback_card_logic.h"
#include "ui/feedback/feedback_list_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/image/image_preview_page.h"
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
constexpr int kFbAvatar = 32;             // the avatar's diameter
constexpr int kFbGap = metrics::space::s;
constexpr int kFbCellInset = metrics::space::xs; // 4 around each grid cell
constexpr int kFbRowLine = 24;
constexpr int kFbBadgeHeight = 18;

const TextFormat kFbName = textformat::body.withWeight(500);
const TextFormat kFbTime = textformat::bodySmall;
const TextFormat kFbBadge = textformat::caption;

QFont feedbackTextFont() {
    QFont f = fontOf(textformat::body);
    f.setPixelSize(int(metrics::font::body));
    return f;
}
double feedbackLineHeight() { return std::ceil(metrics::font::body * 1.5); }

QColor feedbackBadgeColor(feedback_card::BadgeColor c) {
    using B = feedback_card::BadgeColor;
    switch (c) {
    case B::Teal: return AppTheme::color(ColorRole::BadgeTeal);
    case B::Error: return AppTheme::color(ColorRole::BadgeError);
    case B::Orange: return AppTheme::color(ColorRole::BadgeOrange);
    case B::IndigoAccent: return AppTheme::color(ColorRole::BadgeIndigoAccent);
    case B::Blue: return AppTheme::color(ColorRole::BadgeBlue);
    case B::BlueGrey: return AppTheme::color(ColorRole::BadgeBlueGrey);
    case B::Green: return AppTheme::color(ColorRole::BadgeGreen);
    case B::DeepOrange: return AppTheme::color(ColorRole::BadgeDeepOrange);
    case B::BlueAccent: return AppTheme::color(ColorRole::BadgeBlueAccent);
    case B::RedAccent: return AppTheme::color(ColorRole::BadgeRedAccent);
    case B::Plain: return AppTheme::color(ColorRole::BadgePlain);
    }
    return AppTheme::color(ColorRole::BadgePlain);
}

// The text laid out at a width, each piece in its own format; the service's text stays plain.
struct FeedbackLaidText {
    std::unique_ptr<QTextLayout> layout;
    QList<rich_text_links::RichPiece> pieces;
    QList<int> starts; // of each piece in the text
    int height = 0;
};

FeedbackLaidText layFeedbackText(const QString& text, int width) {
    FeedbackLaidText out;
    out.pieces = rich_text_links::pieces(text);
    QString whole;
    QList<QTextLayout::FormatRange> formats;
    const ThemeData& theme = AppTheme::current();
    for (const auto& piece : out.pieces) {
        out.starts << int(whole.size());
        if (piece.match) {
            QTextLayout::FormatRange r;
            r.start = int(whole.size());
            r.length = int(piece.text.size());
            r.format.setForeground(piece.match->kind == rich_text_links::LinkKind::Hashtag
                                       ? AppTheme::color(ColorRole::BadgeTeal)
                                       : theme.scheme.secondary);
            r.format.setFontUnderline(piece.underlined());
            formats << r;
        }
        whole += piece.text;
    }
    whole.replace(QLatin1Char('\n'), QChar::LineSeparator);
    out.layout = std::make_unique<QTextLayout>(whole, feedbackTextFont());
    out.layout->setFormats(formats);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    out.layout->setTextOption(opt);
    const double lh = feedbackLineHeight();
    out.layout->beginLayout();
    double y = 0;
    while (true) {
        QTextLine line = out.layout->createLine();
        if (!line.isValid()) break;
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y + (lh - line.height()) / 2));
        y += lh;
    }
    out.layout->endLayout();
    out.height = int(std::ceil(y));
    return out;
}

QString feedbackTimeText(const pellora::Feedback& f) {
    return DateFormatUtils::formatTimeAgo(f.createdAt.toLocalTime());
}

bool isFeedbackWebUrl(const QString& url) {
    const QString scheme = QUrl(url).scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace feedback_item_delegate_impl

using namespace feedback_item_delegate_impl;

FeedbackItemDelegate::FeedbackItemDelegate(QWidget* context, QObject* parent)
    : QStyledItemDelegate(parent), _context(context) {}

FeedbackItemDelegate::Layout FeedbackItemDelegate::layoutOf(const pellora::Feedback& f, int width,
                                                            const waterfall::RatioCache& ratios) {
    Layout l;
    const int inner = std::max(1, width - 2 * kFbPad);
    int y = kFbPad;
    l.avatar = QRect(kFbPad, y, kFbAvatar, kFbAvatar);
    const int textLeft = kFbPad + kFbAvatar + kFbPad;
    l.name = QRect(textLeft, y, std::max(1, width - textLeft - kFbPad), kFbAvatar / 2 + 2);
    l.time = QRect(textLeft, y + kFbAvatar / 2 + 2, l.name.width(), kFbAvatar / 2 - 2);
    y += kFbAvatar + kFbGap;
    const FeedbackLaidText laid = layFeedbackText(f.content, inner);
    l.text = QRect(kFbPad, y, inner, laid.height);
    y += laid.height;
    if (f.attachments && !f.attachments->isEmpty()) {
        const waterfall::Groups g = waterfall::_categorizeAttachments(*f.attachments);
        bool above = false;
        if (!g.media.isEmpty()) {
            y += kFbPad;
            const QList<double> r = ratios.ratiosOf(g.media);
            const auto columns = waterfall::_distributeImages(r);
            const double colW = inner / double(waterfall::kColumns);
            int bottom = y;
            for (int c = 0; c < waterfall::kColumns; ++c) {
                double cy = y;
                for (int i : columns[c]) {
                    const double h = colW / waterfall::limitRatio(r[i]);
                    const QRect cell(int(kFbPad + c * colW) + kFbCellInset, int(cy) + kFbCellInset,
                                     int(colW) - 2 * kFbCellInset, int(h) - 2 * kFbCellInset);
                    l.cells.append(Cell{cell, i});
                    cy += h;
                }
                bottom = std::max(bottom, int(std::ceil(cy)));
            }
            y = bottom;
            above = true;
        }
        for (const auto* group : {&g.refs, &g.others}) {
            if (group->isEmpty()) continue;
            if (above) y += kFbGap;
            for (const pellora::Attachment& a : *group) {
                l.rows.append(qMakePair(QRect(kFbPad, y, inner, kFbRowLine), a));
                y += kFbRowLine + kFbGap;
            }
            y -= kFbGap;
            above = true;
        }
    }
    const bool badges = !feedback_card::badgesOf(f).isEmpty() || f.commentCount > 0;
    if (badges) {
        y += kFbPad;
        l.badges = QRect(kFbPad, y, inner, kFbBadgeHeight);
        y += kFbBadgeHeight;
    }
    l.height = y + kFbPad;
    return l;
}

int FeedbackItemDelegate::pieceAt(const pellora::Feedback& f, const QRect& textRect, const QPoint& at) {
    if (!textRect.contains(at)) return -1;
    const FeedbackLaidText laid = layFeedbackText(f.content, textRect.width());
    const QPointF local = at - textRect.topLeft();
    for (int i = 0; i < laid.layout->lineCount(); ++i) {
        const QTextLine line = laid.layout->lineAt(i);
        const double top = line.y() - (feedbackLineHeight() - line.height()) / 2;
        if (local.y() < top || local.y() >= top + feedbackLineHeight()) continue;
        if (local.x() > line.naturalTextWidth()) return -1;
        const int pos = line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
        for (int p = int(laid.pieces.size()) - 1; p >= 0; --p)
            if (pos >= laid.starts[p]) return pos < laid.starts[p] + laid.pieces[p].text.size() ? p : -1;
    }
    return -1;
}

QSize FeedbackItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const FeedbackListModel*>(index.model());
    const pellora::Feedback* f = model ? model->at(index.row()) : nullptr;
    if (!f) return {option.rect.width(), 0};
    const int width = option.rect.width() > 0 ? option.rect.width() : 400;
    return {width, layoutOf(*f, width, _ratios).height};
}

void FeedbackItemDelegate::measure(const pellora::Feedback& f, const QModelIndex& index) const {
    if (!f.attachments) return;
    for (const pellora::Attachment& a : *f.attachments) {
        if (a.fileType != pellora::FileType::img && a.fileType != pellora::FileType::vid) continue;
        const QString thumb = waterfall::thumbnailOf(a.fileUrl);
        if (_ratios.has(thumb) || _asked.contains(thumb) || !isFeedbackWebUrl(a.fileUrl)) continue;
        _asked.insert(thumb);
        QPointer<FeedbackItemDelegate> self(const_cast<FeedbackItemDelegate*>(this));
        const QPersistentModelIndex row(index);
        NetworkImageCache::instance().load(ImageRequest(thumb), this, [self, thumb, row](const QImage& img) {
            if (!self || img.isNull() || img.height() <= 0) return;
            self->_ratios.put(thumb, double(img.width()) / img.height());
            if (row.isValid()) emit self->sizeHintChanged(row);
        });
    }
}

void FeedbackItemDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const FeedbackListModel*>(index.model());
    const pellora::Feedback* f = model ? model->at(index.row()) : nullptr;
    if (!f) return;
    measure(*f, index);
    const ThemeData& theme = AppTheme::current();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->translate(option.rect.topLeft());
    const QRect box(0, 0, option.rect.width(), option.rect.height());
    rowpaint::card(*p, box,
                   RoundCorners{metrics::radius::m, metrics::radius::m, metrics::radius::m, metrics::radius::m});
    const Layout l = layoutOf(*f, box.width(), _ratios);

    // The author line.
    const QImage face = feedback_card::avatarIsPicture(f->author)
                            ? NetworkImageCache::instance().peek(ImageRequest(*f->author.avatar, QSize(64, 64)))
                            : QImage();
    if (!face.isNull()) {
        QPainterPath clip;
        clip.addEllipse(l.avatar);
        p->save();
        p->setClipPath(clip);
        p->drawImage(l.avatar, face);
        p->restore();
    } else {
        if (feedback_card::avatarIsPicture(f->author))
            NetworkImageCache::instance().load(ImageRequest(*f->author.avatar, QSize(64, 64)), this,
                                               [v = QPointer<QWidget>(_context)](const QImage&) {
                                                   if (v) v->update();
                                               });
        p->setPen(Qt::NoPen);
        p->setBrush(AppTheme::color(ColorRole::BasePrimary));
        p->drawEllipse(l.avatar);
        paintTextInColor(*p, l.avatar, feedback_card::avatarLetter(f->author), kFbName,
                         AppTheme::color(ColorRole::OnAccent), Qt::AlignCenter);
    }
    paintText(*p, l.name, feedback_card::authorName(f->author), kFbName);
    paintText(*p, l.time, feedbackTimeText(*f), kFbTime);

    // The text.
    const FeedbackLaidText laid = layFeedbackText(f->content, l.text.width());
    p->setPen(colorOf(textformat::body));
    laid.layout->draw(p, l.text.topLeft());

    // Pictures, videos, references and documents.
    if (!l.cells.isEmpty()) {
        const waterfall::Groups g = waterfall::_categorizeAttachments(*f->attachments);
        for (const Cell& c : l.cells) {
            const pellora::Attachment& a = g.media[c.media];
            QPainterPath clip;
            clip.addRoundedRect(c.rect, metrics::radius::m, metrics::radius::m);
            p->save();
            p->setClipPath(clip);
            p->fillRect(c.rect, theme.dividerColor);
            const QImage img = isFeedbackWebUrl(a.fileUrl)
                                   ? NetworkImageCache::instance().peek(ImageRequest(
                                         a.fileUrl, c.rect.size() * 2, std::nullopt, Qt::KeepAspectRatioByExpanding))
                                   : QImage();
            if (!img.isNull()) {
                const QSizeF s = QSizeF(img.size()).scaled(c.rect.size(), Qt::KeepAspectRatioByExpanding);
                p->drawImage(QRectF(c.rect.center().x() - s.width() / 2, c.rect.center().y() - s.height() / 2,
                                    s.width(), s.height()),
                             img);
            } else if (isFeedbackWebUrl(a.fileUrl) && a.fileType == pellora::FileType::img) {
                NetworkImageCache::instance().load(
                    ImageRequest(a.fileUrl, c.rect.size() * 2, std::nullopt, Qt::KeepAspectRatioByExpanding), this,
                    [v = QPointer<QWidget>(_context)](const QImage&) {
                        if (v) v->update();
                    });
            }
            if (a.fileType == pellora::FileType::vid) {
                p->fillRect(c.rect, QColor(0, 0, 0, 51));
                const int d = 24 + 2 * metrics::space::m;
                const QRect disc(c.rect.center().x() - d / 2, c.rect.center().y() - d / 2, d, d);
                rowpaint::iconDisc(*p, disc, QStringLiteral("play_arrow"), QColor(0, 0, 0, 128));
            }
            p->restore();
        }
    }
    for (const auto& [rect, a] : l.rows) {
        const QString glyph =
            a.fileType == pellora::FileType::fref ? QStringLiteral("link") : QStringLiteral("insert_drive_file");
        rowpaint::iconDisc(*p, QRect(rect.left(), rect.top(), rect.height(), rect.height()), glyph, theme.hintColor,
                           rowpaint::DiscStyle::Soft, 0.7);
        const QRect text = rect.adjusted(rect.height() + kFbGap, 0, 0, 0);
        QFont font = fontOf(textformat::bodySmall);
        font.setUnderline(true);
        p->setFont(font);
        p->setPen(colorOf(textformat::bodySmall));
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(font).elidedText(a.fileName, Qt::ElideRight, text.width()));
    }

    // Badges, then the comment count.
    if (!l.badges.isEmpty()) {
        int x = l.badges.left();
        for (const feedback_card::Badge& b : feedback_card::badgesOf(*f)) {
            const QColor c = feedbackBadgeColor(b.color);
            const int w = textWidth(kFbBadge, b.text) + 2 * 6;
            const QRectF r(x, l.badges.top(), w, l.badges.height());
            QColor fill = c;
            fill.setAlphaF(0.1);
            QColor border = c;
            border.setAlphaF(0.3);
            p->setPen(QPen(border, 0.5));
            p->setBrush(fill);
            p->drawRoundedRect(r.adjusted(0.25, 0.25, -0.25, -0.25), metrics::radius::s, metrics::radius::s);
            paintTextInColor(*p, r.toRect(), b.text, kFbBadge, c, Qt::AlignCenter);
            x += w + kFbGap;
        }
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
        const auto pieces = rich_text_links::pieces(f->content);
        if (const auto dialog = rich_text_links::dialogFor(pieces[piece])) {
            showFeedbackLinkDialog(_context, *dialog, pieces[piece].text);
            return true;
        }
    }
    for (const Cell& c : l.cells) {
        if (!c.rect.contains(at)) continue;
        const waterfall::Groups g = waterfall::_categorizeAttachments(*f->attachments);
        if (g.previews.isEmpty()) return true;
        QList<FileItemPtr> items;
        for (const QString& url : g.previews)
            items << FileItem::fromUrl(url);
        const int start = std::min(int(g.previews.size()) - 1, waterfall::galleryIndex(g.media, c.media));
        ImagePreviewPage::open(_context, items, start);
        return true;
    }
    for (const auto& [rect, a] : l.rows) {
        if (!rect.contains(at)) continue;
        if (isFeedbackWebUrl(a.fileUrl)) functions::openUrl(a.fileUrl, {.beautyUrl = false});
        return true;
    }
    return false;
}

void showFeedbackLinkDialog(const QWidget* context, const rich_text_links::LinkDialog& d, const QString& matched) {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QPointer<QWidget> boxRef(box);
    QPointer<QWidget> page(const_cast<QWidget*>(context));
    auto close = [boxRef] {
        if (auto* nav = Navigator::of(boxRef)) nav->closeRouteOf(boxRef);
    };
    auto* copy = new ZVSimpleDialogOption({.text = d.copyRow, .onTap = [close, matched] {
                                               close();
                                               functions::copyToClipboard(matched);
                                           }});
    copy->setObjectName(QStringLiteral("feedbackLinkCopy"));
    col->addWidget(copy);
    auto* open = new ZVSimpleDialogOption({.text = d.openRow, .onTap = [close, d, page] {
                                               close();
                                               bool ok = true;
                                               switch (d.action) {
                                               case rich_text_links::DialogAction::OpenUrl:
                                               case rich_text_links::DialogAction::OpenSpecial:
                                                   // Web addresses only: a service text never drives the program.
                                                   ok = isFeedbackWebUrl(d.target) &&
                                                        functions::openUrl(d.target, {.beautyUrl = false});
                                                   break;
                                               case rich_text_links::DialogAction::SendMail:
                                                   ok = QDesktopServices::openUrl(QUrl(d.target));
                                                   break;
                                               case rich_text_links::DialogAction::Call:
                                                   break; // no calls on this platform
                                               }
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
