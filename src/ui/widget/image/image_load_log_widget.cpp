#include "ui/widget/image/image_load_log_widget.h"

#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/button/zv_button_secondary.h"
#include "ui/widget/image/network_image_cache.h"
#include "utils/image_load_log.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

ImageLoadLogWidget::ImageLoadLogWidget(std::shared_ptr<ImageLoadLog> log, std::function<void()> onCacheCleared,
                                       QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("imageLoadLog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::m);
    col->setSpacing(metrics::space::hair);

    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(metrics::space::hair);
    titles->addWidget(themedLabel(QStringLiteral("加载日志"), textformat::titleLarge.bold(), false));
    if (log && log->endTime) {
        QLabel* took =
            themedLabel(QStringLiteral("耗时 %1ms").arg(*log->endTime - log->startTime), textformat::caption);
        took->setObjectName(QStringLiteral("imageLoadLogTook"));
        titles->addWidget(took);
    }
    head->addLayout(titles, 1);
    const QString url = log ? log->imageUrl : QString();
    auto* clear = ZVSecondaryButton::small(QStringLiteral("清除缓存"), [url, onCacheCleared] {
        NetworkImageCache::instance().remove(url);
        if (onCacheCleared) onCacheCleared();
    });
    clear->setObjectName(QStringLiteral("imageLoadLogClear"));
    _clear = clear;
    head->addWidget(clear, 0, Qt::AlignTop);
    col->addLayout(head);
    QLabel* host = themedLabel(QStringLiteral("Host: ") + (log ? log->host : QString()), textformat::caption);
    host->setObjectName(QStringLiteral("imageLoadLogHost"));
    col->addWidget(host);
    if (log) {
        for (const ImageLoadProgress& p : log->progress) {
            QLabel* line = themedLabel(p.toString(), textformat::caption);
            line->setObjectName(QStringLiteral("imageLoadLogLine"));
            col->addWidget(line);
        }
    }
    col->addStretch();
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    setMinimumSize(metrics::size::minSheetWidth - 2 * metrics::space::xl, metrics::size::minSheetHeight);
}
