#pragma once

#include <QtWidgets/QWidget>
#include <optional>

class QLabel;

// A picture of our assets drawn at its box times the device pixel ratio, in its colour role of
// the theme shown at paint time (or a given tint).
class AssetPictureView : public QWidget {
    Q_OBJECT
public:
    AssetPictureView(QString name, QSize box, std::optional<QColor> tint = std::nullopt, QWidget* parent = nullptr);
    QString name() const { return _name; }
    QSize sizeHint() const override { return _box; }
    // The picture as painted now, at dpr device pixels per logical pixel.
    QImage render(double dpr) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _name;
    QSize _box;
    std::optional<QColor> _tint;
};

// What a list shows when it has no rows: an optional picture, a bold title and a hint line.
// With neither title nor hint the hint is "No data".
class EmptyListHintWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr auto kDefaultImage = "assets/icons/ic_empty_list.svg";
    static constexpr auto kMainEmptyImage = "assets/icons/ic_main_empty.svg";
    static constexpr int kDefaultImageHeight = 128;

    struct Options {
        std::optional<QString> title;
        std::optional<QString> hint;
        bool showImage = false;
        std::optional<QString> image;
        std::optional<int> imageHeight;
    };
    EmptyListHintWidget();
    explicit EmptyListHintWidget(Options o, QWidget* parent = nullptr);

    // The picture, title and hint views; null when not shown.
    AssetPictureView* picture() const { return _picture; }
    QLabel* titleLabel() const { return _title; }
    QLabel* hintLabel() const { return _hint; }

private:
    Options _o;
    AssetPictureView* _picture = nullptr;
    QLabel* _title = nullptr;
    QLabel* _hint = nullptr;
};
