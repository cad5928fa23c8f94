/*
 * Builds the centred placeholder of an empty list and the picture view it can hold. The options
 * decide once, in the constructor, which of picture, title and hint exist; later theme changes
 * only restyle the labels and repaint the picture. The picture is rendered afresh at each paint,
 * so it follows both the theme and the screen's pixel ratio without a cache to invalidate.
 */
#include "ui/widget/empty/empty_list_hint_widget.h"

#include "generated/s.h"
#include "ui/base/decorations.h"
#include "ui/icons/icon_set.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

AssetPictureView::AssetPictureView(QString name, QSize box, std::optional<QColor> tint, QWidget* parent)
    : QWidget(parent), _name(std::move(name)), _box(box), _tint(std::move(tint)) {
    setFixedSize(_box);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    AppTheme::watch(this, [this] { update(); });
}

// Renders in device pixels, then tags the image with dpr so that it still covers the logical box:
// a box of 128 at 1.5 gives 192 pixels a side, drawn as 128.
QImage AssetPictureView::render(double dpr) const {
    const QSize px(qRound(_box.width() * dpr), qRound(_box.height() * dpr));
    QImage img = IconSet::renderAsset(_name, px, _tint);
    // A name that yields no image is reported and replaced by the fallback in the hint colour, so
    // the caller does not get a null image from renderAsset.
    if (img.isNull()) {
        IconSet::warnUnmapped(_name);
        img = IconSet::fallback(px, AppTheme::current().hintColor);
    }
    img.setDevicePixelRatio(dpr);
    return img;
}

void AssetPictureView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(_box)), render(devicePixelRatioF()));
}

EmptyListHintWidget::EmptyListHintWidget() : EmptyListHintWidget(Options{}) {}

EmptyListHintWidget::EmptyListHintWidget(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("emptyListHint"));
    // The default text fills in only when both are absent; a title given alone stays without a
    // hint line.
    if (!_o.title && !_o.hint) _o.hint = S::of().common_no_data();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::xl, metrics::space::xxl, metrics::space::xl, metrics::space::xxl);
    col->setSpacing(0);
    // This stretch and the equal one at the end centre the content vertically.
    col->addStretch(1);
    if (_o.showImage) {
        const int h = _o.imageHeight.value_or(kDefaultImageHeight);
        _picture = new AssetPictureView(_o.image.value_or(QString::fromLatin1(kDefaultImage)), QSize(h, h));
        col->addWidget(_picture, 0, Qt::AlignHCenter);
        col->addSpacing(metrics::space::l);
    }
    if (_o.title) {
        _title = new QLabel(*_o.title);
        _title->setTextFormat(Qt::PlainText);
        _title->setObjectName(QStringLiteral("emptyTitle"));
        _title->setAlignment(Qt::AlignCenter);
        _title->setWordWrap(true);
        col->addWidget(_title);
        col->addSpacing(metrics::space::xs);
    }
    if (_o.hint) {
        _hint = new QLabel(*_o.hint);
        _hint->setTextFormat(Qt::PlainText);
        _hint->setObjectName(QStringLiteral("emptyHint"));
        _hint->setAlignment(Qt::AlignCenter);
        _hint->setWordWrap(true);
        col->addWidget(_hint);
    }
    col->addStretch(1);
    // Registered after the labels are made, since the callback styles whichever of them exist.
    // Under a title the hint takes the smaller bodySmall size; alone it keeps the bodyMedium size.
    AppTheme::watch(this, [this] {
        const ThemeData& t = AppTheme::current();
        if (_title) applyTextStyle(_title, t.bodyMedium.with(std::nullopt, std::nullopt, 700));
        if (_hint) {
            const std::optional<double> size = _title ? t.bodySmall.size : t.bodyMedium.size;
            applyTextStyle(_hint, t.bodyMedium.with(t.hintColor, size));
        }
    });
}
