#pragma once

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QPaintDevice>
#include <memory>

namespace text_recorder_impl {
class Engine;
}

// A paint device that draws nothing and keeps every text drawn on it with the box it takes, for
// tests of what painted rows and charts write and where (an elided text, a title past the edge).
class TextRecorder : public QPaintDevice {
public:
    struct Text {
        QString text;
        QRectF box; // in device pixels
    };
    explicit TextRecorder(QSize size);
    ~TextRecorder() override;

    QPaintEngine* paintEngine() const override;
    QList<Text> texts() const;
    // Every text, joined by '|'.
    QString joined() const;

protected:
    int metric(PaintDeviceMetric m) const override;

private:
    QSize _size;
    std::unique_ptr<text_recorder_impl::Engine> _engine;
};
