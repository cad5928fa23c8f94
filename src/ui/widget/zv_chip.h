#pragma once

#include <QtWidgets/QAbstractButton>

// A small rounded action chip: canvas background and plain label, or when marked the accent
// colour at 20 % behind a bold accent label. Reached by Tab; Enter and Space press it.
class ZVChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit ZVChip(const QString& text, QWidget* parent = nullptr);
    void setMarked(bool marked);
    bool isMarked() const { return _marked; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool _marked = false;
    QFont labelFont() const;
};
