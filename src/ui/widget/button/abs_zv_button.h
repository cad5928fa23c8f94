#pragma once

#include "ui/widget/button/pressable_widget.h"

#include <QtCore/QSize>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;

// The painted push button every kit button is: a rounded fill, a centred label (with an optional
// view before it), Tab focus with a ring, Space and Enter press it. Its look is read from the
// theme on every theme change; a disabled button is drawn in the disabled colours.
class ZVPushButtonBase : public PressableWidget {
    Q_OBJECT
public:
    explicit ZVPushButtonBase(QWidget* parent = nullptr);

    QLabel* label() const { return _label; }
    QString title() const;
    void setTitle(const QString& title);

    // The fill and label colours shown now.
    QColor shownFill() const { return _shown.fill; }
    QColor shownText() const { return _shown.text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    struct Look {
        QColor fill;
        QColor text;
        double radius = 4;
        double fontSize = 14;
        std::optional<int> weight;
        QSize minimum{64, 36};
        int hPadding = 16;
    };
    virtual Look look() const = 0;
    // The final class calls it last in its constructor: styles now and on every theme change.
    void startStyling();
    void restyle();
    void setLeading(QWidget* w);
    QWidget* leading() const { return _leading; }
    QHBoxLayout* row() const { return _row; }

    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    QHBoxLayout* _row = nullptr;
    QLabel* _label = nullptr;
    QWidget* _leading = nullptr;
    Look _shown;
    bool _styling = false;
};

// A button with a title, a small form and a tap action; without an action it is disabled.
class AbsZVButton : public ZVPushButtonBase {
    Q_OBJECT
public:
    struct Options {
        QString title;
        bool small = false;
        std::function<void()> onTap;
    };
    explicit AbsZVButton(Options o, QWidget* parent = nullptr);

    void setOnTap(std::function<void()> onTap);

protected:
    Options _o;
};
