/*
 * Records the download points of one image and notes the end time at the first point that reaches
 * the full size.
 */
#include "utils/image_load_log.h"

#include "utils/app_config.h"
#include "utils/clock.h"
#include "utils/decimal.h"

QString ImageLoadProgress::toString() const {
    return QStringLiteral("percent=") + QString::fromStdString(Decimal::toFixed(fraction * 100.0, 2)) +
           QStringLiteral("%; download: ") + QString::number(download) + QStringLiteral("; total: ") +
           (total ? QString::number(*total) : QStringLiteral("--"));
}

ImageLoadLog::ImageLoadLog(const QString& url)
    : imageUrl(url), host(AppConfig::string("resource_host")), startTime(Clock::nowMs()) {}

void ImageLoadLog::addProgress(std::optional<qint64> total, qint64 download) {
    // Later points are dropped, so endTime keeps the moment of the first full point.
    if (finished) return;
    ImageLoadProgress p{.total = total, .download = download, .fraction = 0.0};
    // 512 of 1024 bytes gives 0.5. Without a usable total the fraction stays 0, so such a point
    // cannot finish the log.
    if (total && *total >= 1) p.fraction = static_cast<double>(download) / static_cast<double>(*total);
    if (p.fraction >= 1.0) {
        finished = true;
        endTime = Clock::nowMs();
    }
    progress.append(p);
}
