#pragma once

#include <QtWidgets/QWidget>

class QLabel;

// One line of a guide card: the text at the large body size minus 1, wrapping, with a small
// square dot beside its first line and a line height of 1.8 when withDot.
class GuideItemDotWidget : public QWidget {
    Q_OBJECT
public:
    GuideItemDotWidget(QString text, bool withDot, QWidget* parent = nullptr);
    bool withDot() const { return _withDot; }
    QLabel* label() const { return _label; }
    // The font size of the text and the height of one line beside the dot.
    static double fontSize();
    static int dotLineHeight();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void restyle();
    QString _text;
    bool _withDot;
    QLabel* _label = nullptr;
};
