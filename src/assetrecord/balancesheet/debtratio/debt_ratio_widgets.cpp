/*
 * Shows debt ratio levels in two forms: a small painted label for one level, and a scrolling sheet
 * with a box for each entry of DebtRatio::getLevels(). Names, colours and texts come from the
 * DebtRatio values, so nothing about a level is fixed here. The label draws its own text and so
 * has to measure it too; a box paints only its background and leaves the text to child labels.
 */
#include "assetrecord/balancesheet/debtratio/debt_ratio_widgets.h"

#include "ui/theme/metrics.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace debt_ratio_widgets_impl {

// Used for both measuring and painting the label; with different fonts the name could be cut off
// or sit in too wide a box.
QFont labelFont(const QWidget* w) {
    QFont f = w->font();
    f.setPixelSize(int(metrics::font::caption));
    return f;
}

// A box filled with the level's colour.
class LevelBox : public QWidget {
public:
    explicit LevelBox(const DebtRatio& level) : _color(QColor::fromRgba(level.color)) {
        setObjectName(QStringLiteral("debtRatioLevel"));
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(metrics::space::m, metrics::space::s, metrics::space::m, metrics::space::s);
        col->setSpacing(metrics::space::xs);
        auto* top = new QHBoxLayout;
        const TextFormat onColor = textformat::body.bold().in(TextColor::OnAccent);
        top->addWidget(themedLabel(level.name, onColor, false));
        top->addStretch(1);
        top->addWidget(themedLabel(level.rangeText, onColor, false));
        col->addLayout(top);
        col->addWidget(themedLabel(level.hint, textformat::bodySmall.in(TextColor::OnAccent)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        p.drawRoundedRect(QRectF(rect()), metrics::radius::m, metrics::radius::m);
    }

private:
    QColor _color;
};

} // namespace debt_ratio_widgets_impl

using namespace debt_ratio_widgets_impl;

DebtRatioLabel::DebtRatioLabel(DebtRatio level, QWidget* parent) : QWidget(parent), _level(std::move(level)) {
    setObjectName(QStringLiteral("debtRatioLabel"));
    setAccessibleName(_level.name);
}

QSize DebtRatioLabel::sizeHint() const {
    const QFontMetrics fm(labelFont(this));
    // Half of the added width falls on either side because the text is drawn centred: a name 40
    // wide with an s of 8 would give 56.
    return {fm.horizontalAdvance(_level.name) + metrics::space::s * 2, fm.height() + metrics::space::xs};
}

void DebtRatioLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = QColor::fromRgba(_level.color);
    // A copy, since the alpha must not reach c, which draws the name in its full colour.
    QColor bg = c;
    bg.setAlphaF(0.15f);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(rect()), metrics::radius::s, metrics::radius::s);
    p.setFont(labelFont(this));
    p.setPen(c);
    p.drawText(rect(), Qt::AlignCenter, _level.name);
}

DebtRatioSheet::DebtRatioSheet(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("debtRatioSheet"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body follow the viewport's width, so the boxes span the sheet instead of keeping a
    // width of their own.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    col->setSpacing(metrics::space::m);
    for (const DebtRatio& level : DebtRatio::getLevels())
        col->addWidget(new LevelBox(level));
    // Takes up spare height, so that the boxes are not stretched in a tall sheet.
    col->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    setMinimumSize(320, 420);
}

void DebtRatioSheet::show(const QWidget* context) {
    openSheet(context, [] { return new DebtRatioSheet; });
}
