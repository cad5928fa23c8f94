#pragma once

#include "ui/theme/app_theme.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <optional>

// The small grey tag beside a title: hint-coloured text at 10 px (or the inherited size when
// large) on the hint colour at 15 %, corners of 2, cut with an ellipsis when narrow. Inert.
class ZVLabelWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString text;
        std::optional<double> rightMargin;
        bool large = false;
    };
    explicit ZVLabelWidget(Options o, QWidget* parent = nullptr);

    QString text() const { return _o.text; }
    QString shownText() const;
    QColor shownFill() const;
    QFont shownFont() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Options _o;
};
