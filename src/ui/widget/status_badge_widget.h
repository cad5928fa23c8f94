#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class QPainter;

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

    // The badge's size and face, for painted rows.
    static QSize sizeFor(const QString& text);
    static void paintBadge(QPainter& p, const QRectF& rect, const QString& text, const QColor& color);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    static QFont badgeFont();
    Options _o;
};
