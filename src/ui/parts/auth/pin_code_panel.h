#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <functional>

class QGridLayout;

// The marks of a PIN entry: one filled per digit entered, hollow up to four.
class AuthCodeMarks : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int size = 20;     // one mark's box
        int spacing = 16;  // between marks
        bool check = true; // filled marks as check circles (the lock), else plain dots (the set-up)
    };
    explicit AuthCodeMarks(Options o, QWidget* parent = nullptr);
    void setFilled(int filled);
    int filled() const { return _filled; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Options _o;
    int _filled = 0;
};

// The set-up's digit pad: rows 1-3, 4-6, 7-9 and 0 alone; each key reports its digit as text.
// The pad takes the focus: typed digits press its keys.
class PinCodePanel : public QWidget {
    Q_OBJECT
public:
    explicit PinCodePanel(std::function<void(const QString&)> onKey, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::function<void(const QString&)> _onKey;
};

// A picture of the asset table ("assets/icons/ic_security.svg") as its glyph, at size px high.
QWidget* buildAuthAsset(const QString& name, int size);
