/*
 * Shows one guide text, with or without a dot painted in the left margin. With a dot the label
 * holds rich text, the form that can carry a fixed line height, and paintEvent() works out the
 * dot's place from that same height and the label's font. Both must therefore use dotLineHeight(),
 * or the dot drifts from the first line.
 */
#include "ui/widget/guide/guide_item_dot_widget.h"

#include "ui/base/decorations.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace guide_item_dot_widget_impl {
constexpr int kDot = 4;
constexpr double kLineHeight = 1.8;
} // namespace guide_item_dot_widget_impl

GuideItemDotWidget::GuideItemDotWidget(QString text, bool withDot, QWidget* parent)
    : QWidget(parent), _text(std::move(text)), _withDot(withDot) {
    using namespace guide_item_dot_widget_impl;
    setObjectName(QStringLiteral("guideItem"));
    auto* row = new QHBoxLayout(this);
    // The left margin keeps the dot's width and a gap free, as the dot is painted by this widget
    // and not laid out.
    row->setContentsMargins(_withDot ? kDot + metrics::space::xs : 0, 0, 0, 0);
    row->setSpacing(0);
    _label = new QLabel;
    _label->setWordWrap(true);
    _label->setTextFormat(_withDot ? Qt::RichText : Qt::PlainText);
    row->addWidget(_label, 1, Qt::AlignTop);
    AppTheme::watch(this, [this] { restyle(); });
}

double GuideItemDotWidget::fontSize() { return AppTheme::current().bodyLarge.size.value_or(metrics::font::body) - 1; }

int GuideItemDotWidget::dotLineHeight() { return qRound(fontSize() * guide_item_dot_widget_impl::kLineHeight); }

void GuideItemDotWidget::restyle() {
    using namespace guide_item_dot_widget_impl;
    const TextStyle style = AppTheme::current().bodyLarge.with(std::nullopt, fontSize());
    applyTextStyle(_label, style);
    setAccessibleName(_text);
    // Plain text goes in as it is. For the dotted form the text is escaped before newlines become
    // br tags; in the other order the tags would be escaped too and show as text.
    if (!_withDot) {
        _label->setText(_text);
        return;
    }
    // The extra height of a 1.8 line is shared above and below the text, as a line box does.
    _label->setText(QStringLiteral("<div style=\"line-height:%1px;\">%2</div>")
                        .arg(dotLineHeight())
                        .arg(_text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"))));
    update();
}

void GuideItemDotWidget::paintEvent(QPaintEvent*) {
    using namespace guide_item_dot_widget_impl;
    if (!_withDot) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::current().bodyLarge.color);
    // Beside the middle of the first line's small letters; Qt puts a taller line's extra
    // height above the text.
    const QFontMetricsF fm(_label->font());
    // With a line of 27, font height 18, ascent 14 and x-height 8, lead is 9 and the dot starts 9
    // + 14 - 4 - 2 = 17 below the label's top. A font taller than the line gives no lead.
    const double lead = std::max(0.0, dotLineHeight() - fm.height());
    const double top = _label->y() + lead + fm.ascent() - fm.xHeight() / 2 - kDot / 2.0;
    p.drawRoundedRect(QRectF(0, top, kDot, kDot), 2, 2);
}
