#pragma once

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

// The signed-in user's avatar as a circle of the given diameter on white, inside two rings of
// 6 px (white at 40 %, then at 20 %): size + 24 across. No user or no avatar: the white disc
// with a person glyph. Decoded at size times the screen's pixel ratio. Inert.
class AvatarWidget : public QWidget {
    Q_OBJECT
public:
    explicit AvatarWidget(int size, QWidget* parent = nullptr);

    static constexpr int kRing = 6;
    QString avatarUrl() const { return _url; }
    // Reads the user's avatar again.
    void reload();
    QSize sizeHint() const override { return {_size + 4 * kRing, _size + 4 * kRing}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int _size;
    QString _url;
    QImage _image;
};
