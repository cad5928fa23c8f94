#include "ui/widget/text/themed_label.h"

#include "ui/theme/app_theme.h"
#include "ui/widget/elided_label.h"

#include <QtWidgets/QLabel>

QLabel* themedLabel(const QString& text, const TextFormat& f, bool wrap) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    bindText(l, f);
    return l;
}

QLabel* elidedLabel(const QString& text, const TextFormat& f) {
    auto* l = new ElidedLabel;
    l->setTextFormat(Qt::PlainText);
    // The font first, so the text is measured once, in the font it is shown in.
    bindText(l, f);
    l->setFullText(text);
    return l;
}

QLabel* themedLabel(std::function<QString()> text, const TextFormat& f, bool wrap) {
    QLabel* l = themedLabel(text ? text() : QString(), f, wrap);
    // The theme's watchers also run after a language change, when the message tables are new.
    if (text) AppTheme::watch(l, [l, text = std::move(text)] { l->setText(text()); });
    return l;
}
