/*
 * Does the arithmetic of the attachment block, without painting: it groups attachments by type,
 * spreads pictures over columns and maps a tapped item to its place among the images. Ratios come
 * from RatioCache in the order of the media, and _distributeImages() returns indices into the
 * ratio list it is given.
 */
#include "ui/feedback/waterfall_logic.h"

#include <cmath>

namespace waterfall {

using pellora::FileType;

Groups _categorizeAttachments(const QList<pellora::Attachment>& list) {
    Groups g;
    for (const pellora::Attachment& a : list) {
        switch (a.fileType) {
        case FileType::img:
            g.previews << previewOf(a.fileUrl);
            g.media << a;
            break;
        case FileType::vid: g.media << a; break;
        case FileType::fref:
        case FileType::cref: g.refs << a; break;
        case FileType::doc:
        case FileType::txt: g.others << a; break;
        }
    }
    return g;
}

QString thumbnailOf(const QString& fileUrl) { return fileUrl + QStringLiteral("-small240.webp"); }
QString previewOf(const QString& fileUrl) { return fileUrl + QStringLiteral("-original.webp"); }

// A ratio out of range becomes 1.0, not the nearest limit: 5 gives 1, while 4 and 0.25 are kept.
// NaN and infinity are caught too, so 1 / ratio stays finite.
double limitRatio(double ratio) {
    if (!std::isfinite(ratio) || ratio <= 0 || ratio > 4 || ratio < 0.25) return 1.0;
    return ratio;
}

// Each picture goes to the lowest column so far, the leftmost on a tie. With two columns, ratios
// 1, 0.5 and 2 go left, right, left, for heights of 1.5 and 2.
std::array<QList<int>, kColumns> _distributeImages(const QList<double>& ratios) {
    std::array<QList<int>, kColumns> columns;
    std::array<double, kColumns> heights{};
    for (int i = 0; i < ratios.size(); ++i) {
        int shortest = 0;
        for (int c = 1; c < kColumns; ++c)
            if (heights[c] < heights[shortest]) shortest = c;
        const double r = limitRatio(ratios[i]);
        columns[shortest].append(i);
        heights[shortest] += 1.0 / r;
    }
    return columns;
}

// Counts the images before the tapped item, as videos have no entry in Groups::previews: in image,
// video, image, tapped 2 gives 1.
int galleryIndex(const QList<pellora::Attachment>& media, int tapped) {
    int n = 0;
    for (int i = 0; i < tapped && i < media.size(); ++i)
        if (media[i].fileType == FileType::img) ++n;
    return n;
}

// Compares only the URLs and their order.
bool _areAttachmentsEqual(const QList<pellora::Attachment>& a, const QList<pellora::Attachment>& b) {
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].fileUrl != b[i].fileUrl) return false;
    return true;
}

// Gives one value per item, 1.0 where none is stored, so indices stay in line with media.
QList<double> RatioCache::ratiosOf(const QList<pellora::Attachment>& media) const {
    QList<double> out;
    out.reserve(media.size());
    for (const pellora::Attachment& a : media)
        out << _ratios.value(thumbnailOf(a.fileUrl), 1.0);
    return out;
}

} // namespace waterfall
