#pragma once

#include <QtCore/QLineF>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class QLabel;

// A text struck through, the line beneath the text: across the width the text shows (all of it
// when it fits, the elided part when cut), one line per line when wrapped. The strike is the
// small body colour in a second line; otherwise black on a light theme and white at 70 % on a
// dark one, as the theme shown.
class LineThrough : public QWidget {
    Q_OBJECT
public:
    static constexpr double kStrokeWidth = 1.5;

    LineThrough(QLabel* text, bool isInSecondLine = false, QWidget* parent = nullptr);

    QLabel* label() const { return _text; }
    QColor strikeColor() const;
    // The strokes in this view's coordinates.
    QList<QLineF> strikeLines() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* _text;
    bool _second;
};
