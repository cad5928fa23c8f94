/*
 * Builds a centred line of three labels, the given text between two dash labels, and styles them
 * together from the theme. The dashes are separate labels, so text() can return the caller's words
 * alone while shownText() joins all three.
 */
#include "ui/widget/refreshlist/refresh_list_no_more_widget.h"
#include "ui/theme/metrics.h"

#include "ui/base/decorations.h"
#include "ui/theme/app_theme.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

RefreshListNoMoreWidget::RefreshListNoMoreWidget(const QString& text, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("refreshListNoMore"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, metrics::space::l, 0, metrics::space::l);
    row->setSpacing(0);
    _before = new QLabel(QStringLiteral("--- "));
    _text = new QLabel(text);
    // Text with angle brackets is shown as typed instead of being read as rich text.
    _text->setTextFormat(Qt::PlainText);
    _after = new QLabel(QStringLiteral(" ---"));
    // Equal stretches on both sides keep the labels in the middle.
    row->addStretch(1);
    for (QLabel* l : {_before, _text, _after})
        row->addWidget(l);
    row->addStretch(1);
    AppTheme::watch(this, [this] {
        for (QLabel* l : {_before, _text, _after})
            applyTextStyle(l, AppTheme::current().bodySmall);
    });
}

QString RefreshListNoMoreWidget::text() const { return _text->text(); }

QString RefreshListNoMoreWidget::shownText() const { return _before->text() + _text->text() + _after->text(); }
