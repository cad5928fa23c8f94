#pragma once

#include <QtCore/QList>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <optional>

// Links, e-mail addresses, mobile numbers, mentions and hashtags found in a feedback's text, and
// the pieces the text is shown in. The service's text is only ever shown as plain text.
namespace rich_text_links {

enum class LinkKind { Special, Url, Email, Phone, Mention, Hashtag };

struct SpecialLink {
    QString name; // shown in the dialog: "在" + name + "中打开"
    QRegularExpression pattern;
};

// Built once, at first use.
struct LinkPatterns {
    QList<SpecialLink> specialLinks;
    QRegularExpression emailRegExp;
    QRegularExpression urlRegExp;
    QRegularExpression mentionRegExp;
    QRegularExpression hashtagRegExp;
    QRegularExpression phoneRegExp;
    static const LinkPatterns& instance();
};

struct LinkMatch {
    qsizetype start = 0;
    qsizetype end = 0; // past the last UTF-16 unit
    LinkKind kind = LinkKind::Url;
    int specialIndex = -1; // the specialLinks entry of a special link
};

// Every accepted match, by start: earlier patterns win, overlapping later ones are dropped. A name
// given as known (the user a reply answers, whose name may hold blanks) is a mention as a whole
// where "@" and it first stand, before any pattern runs.
QList<LinkMatch> _findAllMatches(const QString& text, const std::optional<QString>& knownName = std::nullopt);
bool isOverlapping(const QList<LinkMatch>& accepted, qsizetype start, qsizetype end);

struct RichPiece {
    QString text;
    std::optional<LinkMatch> match; // none: plain text
    bool tappable() const;
    bool underlined() const;
};
// The plain gaps and the matches in order; one plain piece when nothing matches ("" included).
QList<RichPiece> pieces(const QString& text, const std::optional<QString>& knownName = std::nullopt);

enum class DialogAction { OpenUrl, OpenSpecial, SendMail, Call };
struct LinkDialog {
    QString copyRow;
    QString openRow;
    DialogAction action = DialogAction::OpenUrl;
    QString failurePrefix;
    QString target; // what the second row opens
};
// The option dialog of a tapped piece; none for a piece without a tap.
std::optional<LinkDialog> dialogFor(const RichPiece& piece);

} // namespace rich_text_links
