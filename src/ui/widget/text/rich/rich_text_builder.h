#pragma once

#include "ui/theme/app_theme.h"
#include "ui/widget/text/rich/rich_text_logic.h"

#include <QtCore/QHash>
#include <QtWidgets/QLabel>
#include <functional>

// A wrapped paragraph of rich-text pieces in the theme's medium body style: each piece is shown
// as typed (HTML-escaped); a tappable one is a link (hand cursor, Tab, Enter) that runs its action.
class RichTextLabel : public QLabel {
    Q_OBJECT
public:
    RichTextLabel(QList<richtext::Piece> pieces, QHash<QString, std::function<void()>> onTaps,
                  QHash<QString, TextStyle> styles, QWidget* parent = nullptr);
    const QList<richtext::Piece>& pieces() const { return _pieces; }
    // The paragraph's HTML for the theme shown now.
    QString html() const;

private:
    void activate(const QString& link);

    QList<richtext::Piece> _pieces;
    QHash<QString, std::function<void()>> _onTaps;
    QHash<QString, TextStyle> _styles;
};

class RichTextBuilder {
public:
    static RichTextLabel* build(const QWidget* context, const QHash<QString, std::function<void()>>& onTaps,
                                const QHash<QString, TextStyle>& styles, const QString& tmpl,
                                const QHash<QString, QString>& texts);
};
