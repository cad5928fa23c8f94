#pragma once

#include "ui/theme/app_theme.h"

#include <QtCore/QMargins>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

// A tag in a given colour: padding 3 across and 1 down, corners of 2, the text in its style.
class ColoredLabel : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString text;
        QColor backgroundColor;
        QMargins margin;
        TextStyle textStyle;
    };
    explicit ColoredLabel(Options o, QWidget* parent = nullptr);
    QString text() const { return _o.text; }
    QColor backgroundColor() const { return _o.backgroundColor; }
    QColor textColor() const { return _o.textStyle.color; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString shownText() const;
    Options _o;
};
