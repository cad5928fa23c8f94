/*
 * Records text instead of painting it: a QPainter opened on the device drives the engine here,
 * which ignores shapes and images and appends each text with its box. updateState() keeps the
 * latest transform and drawTextItem() applies it. The list grows over the recorder's whole life,
 * as begin() does not clear it.
 */
#include "support/text_recorder.h"

#include <QtGui/QPaintEngine>
#include <QtGui/QTransform>
#include <climits>

namespace text_recorder_impl {

class Engine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating missing ones, such as transforms, before
    // it calls the engine.
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    QList<TextRecorder::Text> texts;
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& s) override {
        // Pen, font or clip changes leave the kept transform as it is.
        if (s.state() & QPaintEngine::DirtyTransform) _transform = s.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        // The point lies on the baseline: y 20 with ascent 12 and descent 4 gives a box from 8 to
        // 24.
        const QRectF box(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        texts.append({item.text(), _transform.mapRect(box)});
    }
    Type type() const override { return QPaintEngine::User; }

private:
    QTransform _transform;
};

} // namespace text_recorder_impl

TextRecorder::TextRecorder(QSize size) : _size(size), _engine(std::make_unique<text_recorder_impl::Engine>()) {}

// Defined here because the unique_ptr needs the complete Engine to delete it.
TextRecorder::~TextRecorder() = default;

QPaintEngine* TextRecorder::paintEngine() const { return _engine.get(); }

QList<TextRecorder::Text> TextRecorder::texts() const { return _engine->texts; }

QString TextRecorder::joined() const {
    QStringList all;
    for (const Text& t : _engine->texts)
        all << t.text;
    return all.join(QLatin1Char('|'));
}

int TextRecorder::metric(PaintDeviceMetric m) const {
    switch (m) {
    case PdmWidth: return _size.width();
    case PdmHeight: return _size.height();
    // At 96 dpi and 25.4 mm an inch, 960 pixels are 254 mm.
    case PdmWidthMM: return _size.width() * 254 / 960;
    case PdmHeightMM: return _size.height() * 254 / 960;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 96;
    case PdmDepth: return 32;
    case PdmNumColors: return INT_MAX;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
    default: return 0;
    }
}
