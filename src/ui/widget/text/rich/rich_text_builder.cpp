/*
 * Turns a template into one HTML paragraph and runs the action behind a clicked piece. build scans
 * the template into pieces, and the label renders them through html from its theme watcher. A
 * keyed piece with an action becomes a link whose href is its position in the list; activate turns
 * that position back into the piece, its key and the action. The HTML shown and the piece list
 * must therefore stay in step.
 */
#include "ui/widget/text/rich/rich_text_builder.h"

#include "ui/base/decorations.h"

namespace rich_text_builder_impl {

// An invalid colour falls back to the base colour, while a missing size or weight is left out so
// that the label's own font applies. A translucent colour takes the rgba form because HexRgb drops
// the alpha.
QString cssOf(const TextStyle& s, const TextStyle& base) {
    const QColor c = s.color.isValid() ? s.color : base.color;
    QString css =
        c.alpha() == 255
            ? QStringLiteral("color:%1;").arg(c.name(QColor::HexRgb))
            : QStringLiteral("color:rgba(%1,%2,%3,%4);").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
    if (s.size) css += QStringLiteral("font-size:%1px;").arg(*s.size);
    if (s.weight) css += QStringLiteral("font-weight:%1;").arg(*s.weight);
    return css;
}

// Escaping comes first: in the other order the break tags would be escaped too and show up as
// text.
QString escaped(const QString& text) { return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")); }

} // namespace rich_text_builder_impl

RichTextLabel::RichTextLabel(QList<richtext::Piece> pieces, QHash<QString, std::function<void()>> onTaps,
                             QHash<QString, TextStyle> styles, QWidget* parent)
    : QLabel(parent), _pieces(std::move(pieces)), _onTaps(std::move(onTaps)), _styles(std::move(styles)) {
    setObjectName(QStringLiteral("richText"));
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setOpenExternalLinks(false);
    // The label takes focus and link input only if some piece has both a key and a non-empty
    // action; other paragraphs stay out of the Tab order.
    bool tappable = false;
    for (const auto& p : _pieces)
        tappable = tappable || (p.key && _onTaps.value(*p.key));
    if (tappable) {
        setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        setFocusPolicy(Qt::StrongFocus);
    } else {
        setTextInteractionFlags(Qt::NoTextInteraction);
        setFocusPolicy(Qt::NoFocus);
    }
    connect(this, &QLabel::linkActivated, this, &RichTextLabel::activate);
    AppTheme::watch(this, [this] {
        applyTextStyle(this, AppTheme::current().bodyMedium);
        setText(html());
        QString plain;
        for (const auto& p : _pieces)
            plain += p.text;
        setAccessibleName(plain);
    });
}

QString RichTextLabel::html() const {
    using namespace rich_text_builder_impl;
    const TextStyle base = AppTheme::current().bodyMedium;
    QString out;
    for (int i = 0; i < _pieces.size(); ++i) {
        const richtext::Piece& p = _pieces[i];
        if (!p.key) {
            out += escaped(p.text);
            continue;
        }
        // A key without a style of its own is shown in the base style.
        const TextStyle style = _styles.value(*p.key, base);
        const QString css = cssOf(style, base);
        if (_onTaps.value(*p.key))
            out += QStringLiteral("<a href=\"%1\" style=\"text-decoration:none;%2\">%3</a>")
                       .arg(i)
                       .arg(css, escaped(p.text));
        else
            out += QStringLiteral("<span style=\"%1\">%2</span>").arg(css, escaped(p.text));
    }
    return out;
}

// Ignores a link that is not a number, lies outside the list or points at a piece without a key:
// with two pieces, "2" does nothing.
void RichTextLabel::activate(const QString& link) {
    bool ok = false;
    const int i = link.toInt(&ok);
    if (!ok || i < 0 || i >= _pieces.size() || !_pieces[i].key) return;
    if (auto tap = _onTaps.value(*_pieces[i].key)) tap();
}

RichTextLabel* RichTextBuilder::build(const QWidget*, const QHash<QString, std::function<void()>>& onTaps,
                                      const QHash<QString, TextStyle>& styles, const QString& tmpl,
                                      const QHash<QString, QString>& texts) {
    return new RichTextLabel(richtext::scan(tmpl, texts), onTaps, styles);
}
