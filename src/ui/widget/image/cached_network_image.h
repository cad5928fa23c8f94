#pragma once

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <optional>

// A picture from the image cache, fitted inside its box keeping its aspect ratio. A box of the
// given size is decoded at that size times the device pixel ratio; without one the picture takes
// its own size. Nothing is shown until it has loaded, or when it cannot be. A picture already in
// the cache is there when the constructor returns (isLoaded); `loaded` tells of later arrivals.
class CachedNetworkImage : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QSize box;                  // logical pixels; invalid: the picture's own size
        std::optional<QColor> tint; // painted over the picture's shape
    };
    explicit CachedNetworkImage(const QString& url, const Options& o = {}, QWidget* parent = nullptr);

    bool isLoaded() const { return !_image.isNull(); }
    QImage image() const { return _image; }

    QSize sizeHint() const override;

signals:
    void loaded(bool ok);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString _url;
    Options _o;
    QImage _image;
    double _ratio = 1;
};
