#include "ui/parts/imagecrop/image_crop_page.h"

#include "core/upload/image_compress_handler.h"
#include "generated/s.h"
#include "ui/base/navigator.h"
#include "ui/base/toast.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/text/themed_label.h"
#include "utils/log_categories.h"
#include "utils/ui_hooks.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

// The picture under a fixed frame of the ratio; outside the frame it is dimmed.
class ImageCropPage::CropView : public QWidget {
public:
    CropView(double ratio, QWidget* parent = nullptr) : QWidget(parent), _ratio(ratio) {
        setObjectName(QStringLiteral("cropView"));
        setMinimumSize(metrics::size::minSheetWidth / 2, metrics::size::minSheetHeight);
        setCursor(Qt::OpenHandCursor);
    }
    void setPicture(const QImage& img) {
        _picture = img;
        _zoom = 1;
        _offset = {};
        update();
    }
    bool hasPicture() const { return !_picture.isNull(); }
    const QImage& picture() const { return _picture; }
    QRectF frame() const { return ImageCropLogic::frameIn(size(), _ratio, metrics::space::xl); }
    QRectF shown() const { return ImageCropLogic::pictureIn(size(), _picture.size(), _zoom, _offset); }
    QRect crop() const { return ImageCropLogic::cropRect(frame(), shown(), _picture.size(), _ratio); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.fillRect(rect(), Qt::black);
        if (_picture.isNull()) return;
        p.drawImage(shown(), _picture);
        const QRectF f = frame();
        QPainterPath outside;
        outside.addRect(rect());
        QPainterPath inside;
        inside.addRect(f);
        p.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 140));
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(f);
    }
    void wheelEvent(QWheelEvent* e) override {
        const double step = e->angleDelta().y() > 0 ? 1.1 : 1 / 1.1;
        _zoom = std::clamp(_zoom * step, 0.5, 8.0);
        update();
        e->accept();
    }
    void mousePressEvent(QMouseEvent* e) override {
        _drag = e->position();
        setCursor(Qt::ClosedHandCursor);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!(e->buttons() & Qt::LeftButton)) return;
        _offset += e->position() - _drag;
        _drag = e->position();
        update();
    }
    void mouseReleaseEvent(QMouseEvent*) override { setCursor(Qt::OpenHandCursor); }

private:
    double _ratio;
    QImage _picture;
    double _zoom = 1;
    QPointF _offset;
    QPointF _drag;
};

ImageCropPage::ImageCropPage(QString path, double aspectRatio, ImageCropLogic::Configs compressConfigs, QWidget* parent)
    : BasePage(parent), _path(std::move(path)), _ratio(aspectRatio), _configs(compressConfigs) {
    setObjectName(QStringLiteral("imageCropPage"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    const auto white = [](const ThemeData&) { return QColor(Qt::white); };
    auto* cancel = new ZVBarTextButton(
        S::of().common_cancel(), [](const ThemeData& t) { return t.appBarToolbarText.with(QColor(Qt::white)); },
        [this] {
            if (auto* nav = Navigator::of(this)) nav->closeRouteOf(this);
        });
    cancel->setObjectName(QStringLiteral("cropCancel"));
    _cancel = cancel;
    auto* save = new ZVBarIconButton(
        {.glyph = QStringLiteral("done"), .color = white, .tooltip = S::of().common_save(), .onTap = [this] {
             _startCrop();
         }});
    save->setObjectName(QStringLiteral("cropSave"));
    _save = save;
    auto* bar = app_theme::buildAppBar(
        QString(), {.actions = {save}, .backgroundColor = QColor(Qt::black), .leading = cancel, .withDivider = false});
    bar->setObjectName(QStringLiteral("cropBar"));
    col->addWidget(bar);

    auto* body = new QWidget;
    auto* stack = new QStackedLayout(body);
    stack->setStackingMode(QStackedLayout::StackAll);
    _view = new CropView(_ratio);
    _spinner = new ActivityIndicator(10);
    auto* spinBox = new QWidget;
    auto* spinCol = new QVBoxLayout(spinBox);
    spinCol->addWidget(_spinner, 0, Qt::AlignCenter);
    stack->addWidget(spinBox);
    stack->addWidget(_view);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(metrics::space::m, 0, metrics::space::m, metrics::space::m);
    inner->addWidget(body, 1);
    // White on the dark backdrop of the picture in both themes.
    QLabel* tips = themedLabel(S::of().crop_image_tips_pc(), textformat::caption.in(TextColor::OnAccent));
    tips->setObjectName(QStringLiteral("cropTips"));
    tips->setAlignment(Qt::AlignCenter);
    inner->addWidget(tips);
    inner->addSpacing(metrics::space::xxl);
    col->addLayout(inner, 1);
    _view->hide();
}

void ImageCropPage::onStart() {
    QPointer<ImageCropPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        QFile f(self->_path);
        QImage img;
        if (f.open(QIODevice::ReadOnly)) {
            self->_source = f.readAll();
            img = ImageCompressHandler::decode(self->_source);
        }
        if (!img.isNull()) {
            qCInfo(lcUi).noquote() << QStringLiteral("=========读取的原图大小是 ") +
                                          ImageCompressHandler::getImageSize(self->_source);
            self->_view->setPicture(img);
            self->_view->show();
            self->_spinner->parentWidget()->hide();
        } else {
            qCWarning(lcUi) << "crop: the picked picture cannot be read";
        }
    });
}

void ImageCropPage::_startCrop() {
    if (!_view->hasPicture()) return;
    if (!_logic.acceptCropRequest()) return;
    const ImageCropLogic::CropResult result =
        ImageCropLogic::cropToFile(_view->picture(), _view->crop(), _configs, _source);
    if (!result.path) {
        // Nothing to crop is only told; a failure is also logged and reported. The page stays.
        if (!result.error.isEmpty()) {
            qCWarning(lcUi).noquote() << "crop:" << result.error;
            UiHooks::reportError(ImageCropLogic::reportText(result.error));
        }
        Toast::show(this, QStringLiteral("图片裁剪失败，请重试"));
        return;
    }
    if (auto* nav = Navigator::of(this)) nav->closeRouteOf(this, QVariant(*result.path));
}
