/*
 * Builds plain-text labels that keep a text format across theme changes: wrapped, elided or
 * shrinking to fit. The shrinking one reports its full-size text as the preferred size and its
 * smallest font as the minimum, then picks a font between the two at each resize and theme change.
 * A text given as a function is read at creation and again from the theme watcher.
 */
#include "ui/widget/text/themed_label.h"

#include "ui/theme/app_theme.h"
#include "ui/widget/elided_label.h"

#include <QtGui/QFontMetricsF>
#include <QtWidgets/QLabel>
#include <algorithm>
#include <cmath>

namespace themed_label_impl {

class FitLabel : public QLabel {
public:
    FitLabel(const QString& text, const TextFormat& f, double minShare) : QLabel(text), _f(f), _minShare(minShare) {
        setTextFormat(Qt::PlainText);
        setWordWrap(false);
        AppTheme::watch(this, [this] {
            applyFormat(this, _f);
            refit();
        });
    }
    // Measured in the format's font, not the one shown; otherwise a shrunken label would ask for
    // less room and might never grow back.
    QSize sizeHint() const override { return measured(fontOf(_f)); }
    QSize minimumSizeHint() const override { return measured(smallest()); }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        refit();
    }

private:
    QFont smallest() const {
        QFont f = fontOf(_f);
        // Rounded down, but at least 1 px: a 14 px format with a share of 0.6 gives 8.
        f.setPixelSize(std::max(1, int(std::floor(f.pixelSize() * _minShare))));
        return f;
    }
    // The 2 px of slack in the width is the same that refit takes off, so a label at its preferred
    // width keeps the full font.
    QSize measured(const QFont& f) const {
        const QFontMetricsF fm(f);
        const QMargins m = contentsMargins();
        return {int(std::ceil(fm.horizontalAdvance(text()))) + 2 + m.left() + m.right() + 2 * margin(),
                int(std::ceil(fm.height())) + m.top() + m.bottom() + 2 * margin()};
    }
    // The largest size, down to the smallest, at which the whole text fits the width.
    void refit() {
        const QFont full = fontOf(_f);
        const int room = contentsRect().width() - 2 * margin() - 2;
        QFont shown = full;
        // The loop stops one size above the smallest, and the check after it covers the rest: from
        // 14 px with a smallest of 8 it tries 14 down to 9, then falls to 8.
        for (int px = full.pixelSize(); px > smallest().pixelSize(); --px) {
            shown.setPixelSize(px);
            if (QFontMetricsF(shown).horizontalAdvance(text()) <= room) break;
        }
        if (QFontMetricsF(shown).horizontalAdvance(text()) > room) shown = smallest();
        // A new font can set off another layout and resize, which calls refit again; skipping an
        // equal font lets that settle.
        if (shown != font()) setFont(shown);
    }
    TextFormat _f;
    double _minShare;
};

} // namespace themed_label_impl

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

QLabel* fitLabel(const QString& text, const TextFormat& f, double minShare) {
    return new themed_label_impl::FitLabel(text, f, minShare);
}

QLabel* themedLabel(std::function<QString()> text, const TextFormat& f, bool wrap) {
    // An empty function gives an empty label, and no text watcher is added for it.
    QLabel* l = themedLabel(text ? text() : QString(), f, wrap);
    // The theme's watchers also run after a language change, when the message tables are new.
    if (text) AppTheme::watch(l, [l, text = std::move(text)] { l->setText(text()); });
    return l;
}
