/*
 * Lays out, paints and hit-tests the text, avatar, badges and attachments of feedback entries.
 * Layout comes first: layText and layBlocks turn content and a width into geometry, which the
 * paint functions and the hit tests pieceAt and pressBlocks then read. The attachment list given
 * to paintBlocks and pressBlocks must be the one layBlocks had, because cells hold only indexes
 * into its media group. Painting takes pictures from the image cache without waiting; a missing
 * one may be requested, and its arrival triggers an update of the view.
 */
#include "ui/feedback/feedback_paint.h"

#include "core/goto_handler.h"
#include "core/upload/file_item.h"
#include "ui/parts/image/image_preview_page.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/image/network_image_cache.h"
#include "ui/widget/list/row_painter.h"

#include <QtCore/QUrl>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>
#include <QtWidgets/QWidget>

#include <cmath>

namespace feedback_paint_impl {
const TextFormat kPaintName = textformat::body.withWeight(500);
const TextFormat kPaintBadge = textformat::caption;
} // namespace feedback_paint_impl

namespace feedback_paint {

using namespace feedback_paint_impl;

// Defined here, where QTextLayout is a complete type: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
LaidText::LaidText() = default;
LaidText::LaidText(LaidText&&) noexcept = default;
LaidText::~LaidText() = default;

QFont textFont() {
    QFont f = fontOf(textformat::body);
    f.setPixelSize(int(metrics::font::body));
    return f;
}

// Rounded up to whole pixels: a body size of 15 would give 22.5 and so 23. layText and pieceAt
// must share this value, or presses land on the wrong line.
double lineHeight() { return std::ceil(metrics::font::body * 1.5); }

QColor badgeColor(feedback_card::BadgeColor c) {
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
    // Reached only by a value outside the enumerators. With no default label above, the compiler
    // can warn when a new colour has no case.
    return AppTheme::color(ColorRole::BadgePlain);
}

bool isWebUrl(const QString& url) {
    const QString scheme = QUrl(url).scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Joins the pieces into one string and notes where each begins, so that formats and pieceAt can
// work with positions in the whole. The pieces "see ", "#ab" and " now" get the starts 0, 4 and 7.
LaidText layText(const QString& text, int width, const std::optional<QString>& knownName) {
    LaidText out;
    out.pieces = rich_text_links::pieces(text, knownName);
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
    // QTextLayout breaks lines at the line separator, not at a newline. The swap is one character
    // for one, so starts and format ranges stay valid.
    whole.replace(QLatin1Char('\n'), QChar::LineSeparator);
    out.layout = std::make_unique<QTextLayout>(whole, textFont());
    out.layout->setFormats(formats);
    QTextOption opt;
    // Breaks between words where possible and inside a word only when it is too long for the line,
    // as a long address can be.
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    out.layout->setTextOption(opt);
    const double lh = lineHeight();
    out.layout->beginLayout();
    double y = 0;
    while (true) {
        QTextLine line = out.layout->createLine();
        if (!line.isValid()) break;
        // At least 1, so a zero or negative width from a widget not yet sized still gives a usable
        // line.
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y + (lh - line.height()) / 2));
        y += lh;
    }
    out.layout->endLayout();
    out.height = int(std::ceil(y));
    return out;
}

int pieceAt(const LaidText& laid, const QPointF& local) {
    for (int i = 0; i < laid.layout->lineCount(); ++i) {
        const QTextLine line = laid.layout->lineAt(i);
        // Undoes the centring done in layText to get back the top of the row, so the space above
        // and below the glyphs belongs to the line as well.
        const double top = line.y() - (lineHeight() - line.height()) / 2;
        if (local.y() < top || local.y() >= top + lineHeight()) continue;
        // The blank space to the right of a short line hits nothing; otherwise a link at the
        // line's end would react there.
        if (local.x() > line.naturalTextWidth()) return -1;
        const int pos = line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
        // Searched from the back, the first start not beyond pos belongs to the piece holding it:
        // with starts 0, 4 and 7, position 5 gives piece 1.
        for (int p = int(laid.pieces.size()) - 1; p >= 0; --p)
            if (pos >= laid.starts[p]) return pos < laid.starts[p] + laid.pieces[p].text.size() ? p : -1;
    }
    return -1;
}

// Places media in columns first, then the references, then the other files as rows. bottom is
// where the block ends, without a trailing gap; with no attachments it equals top.
Blocks layBlocks(const QList<pellora::Attachment>& attachments, const waterfall::RatioCache& ratios, int left, int top,
                 int width) {
    Blocks b;
    int y = top;
    const waterfall::Groups g = waterfall::_categorizeAttachments(attachments);
    bool above = false;
    if (!g.media.isEmpty()) {
        const QList<double> r = ratios.ratiosOf(g.media);
        const auto columns = waterfall::_distributeImages(r);
        const double colW = width / double(waterfall::kColumns);
        int bottom = y;
        for (int c = 0; c < waterfall::kColumns; ++c) {
            double cy = y;
            for (int i : columns[c]) {
                // The ratio is width over height. A column 100 wide and a limited ratio of 0.5
                // give a height of 200, and after the inset of 4 on each side a cell of 92 by 192.
                const double h = colW / waterfall::limitRatio(r[i]);
                const QRect cell(int(left + c * colW) + kCellInset, int(cy) + kCellInset, int(colW) - 2 * kCellInset,
                                 int(h) - 2 * kCellInset);
                // Cells are stored column by column, which need not be the media order, so each
                // carries its own index.
                b.cells.append(Cell{cell, i});
                cy += h;
            }
            // The block goes down to its deepest column; the rows below must clear all of them.
            bottom = std::max(bottom, int(std::ceil(cy)));
        }
        y = bottom;
        above = true;
    }
    for (const auto* group : {&g.refs, &g.others}) {
        if (group->isEmpty()) continue;
        // The gap comes only between groups, so a block without media starts exactly at top.
        if (above) y += metrics::space::s;
        for (const pellora::Attachment& a : *group) {
            b.rows.append(qMakePair(QRect(left, y, width, kRowLine), a));
            y += kRowLine + metrics::space::s;
        }
        // Takes back the gap after the last row: two rows take 24 + s + 24.
        y -= metrics::space::s;
        above = true;
    }
    b.bottom = y;
    return b;
}

void paintAvatar(QPainter& p, const QRect& rect, const pellora::Author& a, const QObject* receiver,
                 QPointer<QWidget> view) {
    const bool picture = feedback_card::avatarIsPicture(a);
    // The peek and the load below share this request, so the picture loaded is the one the next
    // paint looks for.
    const ImageRequest req(picture ? *a.avatar : QString(), QSize(64, 64));
    const QImage face = picture ? NetworkImageCache::instance().peek(req) : QImage();
    if (!face.isNull()) {
        QPainterPath clip;
        clip.addEllipse(rect);
        p.save();
        p.setClipPath(clip);
        p.drawImage(rect, face);
        p.restore();
        return;
    }
    // Until the picture comes, and for good if it does not, the letter on a coloured disc is
    // drawn. The view is held by a QPointer because the widget may be gone by the time the
    // callback runs.
    if (picture)
        NetworkImageCache::instance().load(req, receiver, [view](const QImage&) {
            if (view) view->update();
        });
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::color(ColorRole::BasePrimary));
    p.drawEllipse(rect);
    paintTextInColor(p, rect, feedback_card::avatarLetter(a), kPaintName, AppTheme::color(ColorRole::OnAccent),
                     Qt::AlignCenter);
}

void paintBlocks(QPainter& p, const Blocks& b, const QList<pellora::Attachment>& attachments, const QObject* receiver,
                 QPointer<QWidget> view) {
    const ThemeData& theme = AppTheme::current();
    if (!b.cells.isEmpty()) {
        // Grouped again in the same way as in layBlocks, so that c.media points at the same
        // attachment.
        const waterfall::Groups g = waterfall::_categorizeAttachments(attachments);
        for (const Cell& c : b.cells) {
            const pellora::Attachment& a = g.media[c.media];
            QPainterPath clip;
            clip.addRoundedRect(c.rect, metrics::radius::m, metrics::radius::m);
            p.save();
            p.setClipPath(clip);
            p.fillRect(c.rect, theme.dividerColor);
            const ImageRequest req(a.fileUrl, c.rect.size() * 2, std::nullopt, Qt::KeepAspectRatioByExpanding);
            const QImage img = isWebUrl(a.fileUrl) ? NetworkImageCache::instance().peek(req) : QImage();
            if (!img.isNull()) {
                // Scaled to cover the cell and centred, with the clip cutting off the overhang: a
                // picture of 400 by 200 in a cell of 100 by 100 is drawn 200 by 100, losing about
                // 50 on each side.
                const QSizeF s = QSizeF(img.size()).scaled(c.rect.size(), Qt::KeepAspectRatioByExpanding);
                p.drawImage(QRectF(c.rect.center().x() - s.width() / 2, c.rect.center().y() - s.height() / 2, s.width(),
                                   s.height()),
                            img);
            } else if (isWebUrl(a.fileUrl) && a.fileType == pellora::FileType::img) {
                // Requested for images only. A video shows a frame just when the cache already has
                // one, else the plain fill.
                NetworkImageCache::instance().load(req, receiver, [view](const QImage&) {
                    if (view) view->update();
                });
            }
            // Still under the clip, so the tint keeps to the rounded corners.
            if (a.fileType == pellora::FileType::vid) {
                p.fillRect(c.rect, QColor(0, 0, 0, 51));
                const int d = 24 + 2 * metrics::space::m;
                const QRect disc(c.rect.center().x() - d / 2, c.rect.center().y() - d / 2, d, d);
                rowpaint::iconDisc(p, disc, QStringLiteral("play_arrow"), QColor(0, 0, 0, 128));
            }
            p.restore();
        }
    }
    for (const auto& [rect, a] : b.rows) {
        const QString glyph =
            a.fileType == pellora::FileType::fref ? QStringLiteral("link") : QStringLiteral("insert_drive_file");
        rowpaint::iconDisc(p, QRect(rect.left(), rect.top(), rect.height(), rect.height()), glyph, theme.hintColor,
                           rowpaint::DiscStyle::Soft, 0.7);
        const QRect text = rect.adjusted(rect.height() + metrics::space::s, 0, 0, 0);
        QFont font = fontOf(textformat::bodySmall);
        font.setUnderline(true);
        p.setFont(font);
        p.setPen(colorOf(textformat::bodySmall));
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(font).elidedText(a.fileName, Qt::ElideRight, text.width()));
    }
}

int paintBadges(QPainter& p, const QRect& rect, const QList<feedback_card::Badge>& badges) {
    int x = rect.left();
    for (const feedback_card::Badge& b : badges) {
        const QColor c = badgeColor(b.color);
        // 6 pixels of padding on each side of the text.
        const int w = textWidth(kPaintBadge, b.text) + 2 * 6;
        const QRectF r(x, rect.top() + (rect.height() - kBadgeHeight) / 2, w, kBadgeHeight);
        QColor fill = c;
        fill.setAlphaF(0.1);
        QColor border = c;
        border.setAlphaF(0.3);
        p.setPen(QPen(border, 0.5));
        p.setBrush(fill);
        // Half the pen's width of 0.5 is taken off each side, so the border stays inside r.
        p.drawRoundedRect(r.adjusted(0.25, 0.25, -0.25, -0.25), metrics::radius::s, metrics::radius::s);
        paintTextInColor(p, r.toRect(), b.text, kPaintBadge, c, Qt::AlignCenter);
        x += w + metrics::space::s;
    }
    // Includes the gap after the last pill, so the next item can start right here. With no badges
    // it is rect's left edge.
    return x;
}

// Loads thumbnails to learn their proportions for layBlocks. The callback keeps the address of
// ratios, so the cache must still exist when a load finishes.
void measure(waterfall::RatioCache& ratios, QSet<QString>& asked, const QList<pellora::Attachment>& attachments,
             const QObject* receiver, std::function<void()> onMeasured) {
    for (const pellora::Attachment& a : attachments) {
        if (a.fileType != pellora::FileType::img && a.fileType != pellora::FileType::vid) continue;
        const QString thumb = waterfall::thumbnailOf(a.fileUrl);
        if (ratios.has(thumb) || asked.contains(thumb) || !isWebUrl(a.fileUrl)) continue;
        // Noted before the load, so calls made while it runs do not ask again. A failed thumbnail
        // also stays noted and is not retried with the same set.
        asked.insert(thumb);
        waterfall::RatioCache* cache = &ratios;
        NetworkImageCache::instance().load(ImageRequest(thumb), receiver,
                                           [cache, thumb, onMeasured](const QImage& img) {
                                               // Guards the division below: an image of 800 by 400
                                               // is stored as 2.0, while a failed one stores
                                               // nothing and does not call onMeasured.
                                               if (img.isNull() || img.height() <= 0) return;
                                               cache->put(thumb, double(img.width()) / img.height());
                                               if (onMeasured) onMeasured();
                                           });
    }
}

// True means the press was on an item, even if nothing opens, as for a row without a web address.
// The spacing between cells belongs to none of them.
bool pressBlocks(const QWidget* context, const Blocks& b, const QList<pellora::Attachment>& attachments,
                 const QPoint& at) {
    for (const Cell& c : b.cells) {
        if (!c.rect.contains(at)) continue;
        const waterfall::Groups g = waterfall::_categorizeAttachments(attachments);
        if (g.previews.isEmpty()) return true;
        // The gallery has its own list, so the media index is translated and kept within its end.
        const int start = std::min(int(g.previews.size()) - 1, waterfall::galleryIndex(g.media, c.media));
        openGallery(context, g.previews, start);
        return true;
    }
    for (const auto& [rect, a] : b.rows) {
        if (!rect.contains(at)) continue;
        if (isWebUrl(a.fileUrl)) functions::openUrl(a.fileUrl, {.beautyUrl = false});
        return true;
    }
    return false;
}

void openGallery(const QWidget* context, const QStringList& sources, int index) {
    QList<FileItemPtr> items;
    for (const QString& s : sources)
        items << (isWebUrl(s) ? FileItem::fromUrl(s) : FileItem::fromPickedFile(s));
    // Must come before the clamp, whose upper bound would be -1 for an empty list, below the lower
    // one.
    if (items.isEmpty()) return;
    ImagePreviewPage::open(context, items, std::clamp(index, 0, int(items.size()) - 1), kGalleryMaxZoom);
}

} // namespace feedback_paint
