#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

// The state pill of installments and repeat tasks: " text " in white at 12 px on the colour,
// padding 8 across and 4 down, fully rounded. Inert.
class StatusBadgeWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString text;
        QColor color;
    };
    explicit StatusBadgeWidget(Options o, QWidget* parent = nullptr);
    QString shownText() const { return QLatin1Char(' ') + _o.text + QLatin1Char(' '); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont badgeFont() const;
    Options _o;
};
