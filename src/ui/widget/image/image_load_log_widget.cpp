/*
 * Builds a column from a load log once, in the constructor; entries added to the log later are not
 * picked up. The log may be null: the title, the button and a bare host label are still made.
 */
#include "ui/widget/image/image_load_log_widget.h"

#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/button/zv_button_secondary.h"
#include "ui/widget/image/network_image_cache.h"
#include "ui/widget/text/themed_label.h"
#include "utils/image_load_log.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

ImageLoadLogWidget::ImageLoadLogWidget(std::shared_ptr<ImageLoadLog> log, std::function<void()> onCacheCleared,
                                       QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("imageLoadLog"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::m);
    col->setSpacing(metrics::space::hair);

    // One column: a dialog on a phone is narrow.
    col->addWidget(themedLabel(QStringLiteral("加载日志"), textformat::titleLarge.bold(), false));
    // Without an end time there is no duration to show. A start of 1000 and an end of 1350 read as
    // 350ms.
    if (log && log->endTime) {
        QLabel* took =
            themedLabel(QStringLiteral("耗时 %1ms").arg(*log->endTime - log->startTime), textformat::caption);
        took->setObjectName(QStringLiteral("imageLoadLogTook"));
        col->addWidget(took);
    }
    // Copied out, so the click handler does not have to keep the log alive.
    const QString url = log ? log->imageUrl : QString();
    auto* clear = ZVSecondaryButton::small(QStringLiteral("清除缓存"), [url, onCacheCleared] {
        // The cache is emptied before the callback runs, so a callback that loads the picture
        // again does not get the old copy from memory or disk.
        NetworkImageCache::instance().remove(url);
        if (onCacheCleared) onCacheCleared();
    });
    clear->setObjectName(QStringLiteral("imageLoadLogClear"));
    _clear = clear;
    col->addWidget(clear, 0, Qt::AlignLeft);
    // An address breaks after its slashes.
    QString hostText = QStringLiteral("Host: ") + (log ? log->host : QString());
    // The inserted character has no width, so the text looks unchanged.
    hostText.replace(QLatin1Char('/'), QStringLiteral("/\u200b"));
    QLabel* host = themedLabel(hostText, textformat::caption);
    host->setObjectName(QStringLiteral("imageLoadLogHost"));
    col->addWidget(host);
    if (log) {
        for (const ImageLoadProgress& p : log->progress) {
            QLabel* line = themedLabel(p.toString(), textformat::caption);
            line->setObjectName(QStringLiteral("imageLoadLogLine"));
            col->addWidget(line);
        }
    }
}
