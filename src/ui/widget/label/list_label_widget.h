#pragma once

#include <QtCore/QMargins>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <functional>

class ColoredLabel;

// The small coloured badge of a list row. A solid badge is white text on its colour; any other
// is its colour on the colour at 12 % (35 % in a dark theme). The colour is read again on every
// theme change.
class BaseListLabelWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QMargins spacing; // outside the badge
        bool solid = false;
    };
    struct Colors {
        QColor text;
        QColor background;
    };
    static Colors colorsOf(const QColor& color, bool solid, bool dark);

    QString text() const { return _text; }
    QColor color() const { return _color ? _color() : QColor(); }
    bool solid() const { return _o.solid; }
    ColoredLabel* label() const { return _label; }

protected:
    BaseListLabelWidget(Options o, QWidget* parent);
    // The badge's view: the text drawn small in a rounded label of the colour.
    void buildContent(const QString& text, std::function<QColor()> color);

private:
    void rebuild();
    Options _o;
    QString _text;
    std::function<QColor()> _color;
    ColoredLabel* _label = nullptr;
};

// "Finished": a settled debt or loan.
class AssetFinishedLabel : public BaseListLabelWidget {
    Q_OBJECT
public:
    explicit AssetFinishedLabel(Options o = {}, QWidget* parent = nullptr);
};

// "Hidden": an account left out of the lists.
class AssetHiddenLabel : public BaseListLabelWidget {
    Q_OBJECT
public:
    explicit AssetHiddenLabel(Options o = {}, QWidget* parent = nullptr);
};

// "Not Included": an account that does not count in the totals.
class AssetNotInCountLabel : public BaseListLabelWidget {
    Q_OBJECT
public:
    explicit AssetNotInCountLabel(Options o = {}, QWidget* parent = nullptr);
};

// "Shared": a credit card on a limit it shares with other cards.
class AssetSharedLimitLabel : public BaseListLabelWidget {
    Q_OBJECT
public:
    explicit AssetSharedLimitLabel(Options o = {}, QWidget* parent = nullptr);
};

// "Creator": the member who made a shared book.
class BookOwnerHidden : public BaseListLabelWidget {
    Q_OBJECT
public:
    explicit BookOwnerHidden(Options o = {}, QWidget* parent = nullptr);
};
