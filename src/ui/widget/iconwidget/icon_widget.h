#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <optional>

class NetworkImageWrapper;

// The icon tile of saving plans: a picture address ("http...") at 24 x 24 on the colour, or an
// emoji on the colour at 15 % ("😊" when empty); no icon: the resource host's phone picture.
// Padding 8, corners of 12; the colour is the hint colour unless given. Inert.
class IconWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> icon;
        std::optional<QColor> color;
    };
    explicit IconWidget(Options o, QWidget* parent = nullptr);

    QString iconText() const { return _icon; }
    bool showsImage() const { return _image != nullptr; }
    NetworkImageWrapper* image() const { return _image; }
    // The emoji's view (a label, or the painted fallback box) and its text.
    QWidget* emojiView() const { return _emoji; }
    QString emojiText() const { return _emojiText; }
    QColor shownBackground() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Options _o;
    QString _icon;
    NetworkImageWrapper* _image = nullptr;
    QWidget* _emoji = nullptr;
    QString _emojiText;
};
