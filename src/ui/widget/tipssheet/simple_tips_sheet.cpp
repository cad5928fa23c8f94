/*
 * Builds a sheet out of a title, one paragraph and an optional button, stacked in a single column
 * inside a scroll area. The constructor creates everything once; afterwards the theme watcher
 * restyles the paragraph. The scroll area reports its content's size as its own, so the sheet
 * stays as low as its text allows.
 */
#include "ui/widget/tipssheet/simple_tips_sheet.h"
#include "ui/theme/metrics.h"

#include "ui/base/decorations.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/tipssheet/tips_sheet_frame.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace simple_tips_sheet_impl {

// The paragraph as rich text with a line height of 1.6; the text itself is never markup.
QString paragraphHtml(const QString& text) {
    // Escaping has to come before the line breaks go in; the other way round the break tags would
    // be escaped too and show up as text.
    QString body = text.toHtmlEscaped();
    body.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    return QStringLiteral("<div style=\"line-height:160%;\">%1</div>").arg(body);
}

} // namespace simple_tips_sheet_impl

using namespace simple_tips_sheet_impl;

SimpleTipsSheet::SimpleTipsSheet(Options o, QWidget* parent) : QWidget(parent), _plain(o.text) {
    setObjectName(QStringLiteral("simpleTipsSheet"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("simpleTipsBody"));
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _header = buildSimpleSheetHeaderWidget(o.title);
    col->addWidget(_header);

    _text = new QLabel(paragraphHtml(o.text));
    _text->setObjectName(QStringLiteral("simpleTipsText"));
    _text->setTextFormat(Qt::RichText);
    _text->setWordWrap(true);
    _text->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    _text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    AppTheme::watch(_text, [this] { applyTextStyle(_text, AppTheme::current().bodyMedium); });
    col->addWidget(_text);

    if (o.buttonText) {
        std::function<void()> tap;
        // Without an action tap stays empty; wrapping an empty onButton would throw on the first
        // click.
        if (o.onButton) tap = [this, on = o.onButton] { on(this); };
        _button = buildSimpleSheetConfirmButtonWidget(*o.buttonText, tap);
        _button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        col->addWidget(_button);
    }
    col->addSpacing(metrics::space::xl);
    col->addWidget(buildSafeAreaEmpty());

    // The header sits in the body as well, so it scrolls away together with the paragraph.
    _list = new ShrinkScrollArea(body);
    outer->addWidget(_list);
}

QSize SimpleTipsSheet::sizeHint() const {
    QSize s = QWidget::sizeHint();
    s.setWidth(std::max(s.width(), kTipsSheetPreferredWidth));
    return s;
}
