#pragma once

#include "pellora_client/pellora_models.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>

// The attachment block of a feedback or comment: pictures and videos in a four-column grid that
// keeps each column about as tall as the others, then references, then documents.
namespace waterfall {

constexpr int kColumns = 4;

struct Groups {
    QList<pellora::Attachment> media;  // IMG, VID
    QList<pellora::Attachment> refs;   // FREF, CREF
    QList<pellora::Attachment> others; // DOC, TXT
    QStringList previews;              // the gallery: "-original.webp" of every IMG, in order
};
Groups _categorizeAttachments(const QList<pellora::Attachment>& list);

QString thumbnailOf(const QString& fileUrl); // + "-small240.webp": measured only
QString previewOf(const QString& fileUrl);   // + "-original.webp": the gallery
// A measured width / height; shapes beyond 4:1 either way show square.
double limitRatio(double ratio);
// The column of each cell: each goes to the shortest column (the lower one on a tie), a cell
// of ratio r adding 1/r to its height; cells without a ratio count as square.
std::array<QList<int>, kColumns> _distributeImages(const QList<double>& ratios);
// The gallery index of the tapped media cell: the pictures before it (videos are not shown).
int galleryIndex(const QList<pellora::Attachment>& media, int tapped);
bool _areAttachmentsEqual(const QList<pellora::Attachment>& a, const QList<pellora::Attachment>& b);

// Measured ratios by thumbnail address; kept while the grid (or list) lives.
class RatioCache {
public:
    bool has(const QString& thumbnail) const { return _ratios.contains(thumbnail); }
    void put(const QString& thumbnail, double measured) { _ratios.insert(thumbnail, limitRatio(measured)); }
    // The cells' ratios (1 while unmeasured).
    QList<double> ratiosOf(const QList<pellora::Attachment>& media) const;

private:
    QHash<QString, double> _ratios;
};

} // namespace waterfall
