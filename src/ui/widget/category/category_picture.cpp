/*
 * Sorts an icon string into address, asset name or plain text, and turns the first two into a
 * tinted image. Assets are rendered on the spot. A network picture comes from the cache's memory
 * or is requested, and onReady then tells the caller to ask again.
 */
#include "ui/widget/category/category_picture.h"

#include "ui/icons/icon_set.h"
#include "ui/widget/image/network_image_cache.h"

#include <QtCore/QSet>
#include <cmath>

namespace category_picture {

Kind kindOf(const QString& icon) {
    if (icon.isEmpty()) return Kind::empty;
    if (icon.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        icon.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return Kind::network;
    // A name missing from the asset table falls through to text and is drawn as such.
    if (IconSet::asset(icon)) return Kind::asset;
    return Kind::text;
}

QImage picture(const QString& icon, int logicalSize, const QColor& tint, double dpr, const QObject* receiver,
               const std::function<void()>& onReady) {
    // Device pixels, at least 1: size 34 at dpr 1.5 gives 51.
    const int px = std::max(1, int(std::lround(logicalSize * dpr)));
    switch (kindOf(icon)) {
    case Kind::asset: {
        QImage img = IconSet::renderAsset(icon, QSize(px, px), tint);
        img.setDevicePixelRatio(dpr);
        return img;
    }
    case Kind::network: {
        const ImageRequest r(icon, QSize(px, px), tint, Qt::KeepAspectRatio);
        QImage img = NetworkImageCache::instance().peek(r);
        if (!img.isNull()) {
            img.setDevicePixelRatio(dpr);
            return img;
        }
        // One request per picture and size in a run; a failed one is not asked again.
        static QSet<QString> asked;
        // Size and tint belong to the key, so the same address in another tint is requested
        // separately.
        const QString key = icon + QLatin1Char('@') + QString::number(px) + tint.name(QColor::HexArgb);
        if (!asked.contains(key)) {
            asked.insert(key);
            NetworkImageCache::instance().load(r, receiver, [onReady](const QImage& got) {
                if (!got.isNull() && onReady) onReady();
            });
        }
        return {};
    }
    case Kind::empty:
    case Kind::text: break;
    }
    return {};
}

} // namespace category_picture
