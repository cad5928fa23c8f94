#pragma once

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <optional>

// A picture by address: vector pictures (".svg", "assets/" names) drawn at the box's size times
// the screen's pixel ratio, bitmaps decoded at their own size; both fitted inside the box
// keeping their aspect ratio. A given side fixes the box's side; a side not given is unbounded
// (or the picture's own when neither is given).
class NetworkImageWrapper : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString url;
        std::optional<double> width;
        std::optional<double> height;
    };
    explicit NetworkImageWrapper(Options o, QWidget* parent = nullptr);

    QString url() const { return _o.url; }
    bool isVector() const;
    bool isLoaded() const { return !_image.isNull(); }
    QImage image() const { return _image; }
    QSize sizeHint() const override;

signals:
    void loaded(bool ok);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* e) override;

private:
    void load();
    Options _o;
    QImage _image;
    double _loadedRatio = 0;
};
