/*
 * Finds links, addresses, numbers, mentions and hashtags in a text, cuts the text into pieces at
 * them and describes the dialog a pressed piece opens. _findAllMatches() runs the shared
 * LinkPatterns one after another, and their order is their priority, since isOverlapping() turns
 * away what overlaps an accepted range. pieces() relies on that result being sorted and free of
 * overlaps. dialogFor() follows the index of a special match back into the same pattern list.
 */
#include "ui/feedback/rich_text_links_logic.h"

#include "generated/s.h"

namespace rich_text_links_logic_impl {

// ECMAScript's \s: every Unicode white space (PCRE2's \s without UCP is ASCII only).
const QString kSpace =
    QStringLiteral("\\t\\n\\x{0B}\\f\\r \\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
                   "\\x{205F}\\x{3000}\\x{FEFF}");
// ECMAScript's \w and the ideographs the patterns add.
const QString kWord = QStringLiteral("A-Za-z0-9_\\x{4e00}-\\x{9fa5}");

QRegularExpression exact(const QString& p) { return QRegularExpression(p); }
QRegularExpression anyCase(const QString& p) {
    return QRegularExpression(p, QRegularExpression::CaseInsensitiveOption);
}
QRegularExpression special(const QString& hosts) {
    return anyCase(QStringLiteral("https?://") + hosts + QStringLiteral("[^") + kSpace + QStringLiteral("\"<>]*"));
}

} // namespace rich_text_links_logic_impl

using namespace rich_text_links_logic_impl;

namespace rich_text_links {

const LinkPatterns& LinkPatterns::instance() {
    static const LinkPatterns p = [] {
        LinkPatterns l;
        // The order counts twice: the profile entry stands before the general one for the same
        // hosts, which would otherwise take its links, and LinkMatch::specialIndex is a position
        // in this list.
        l.specialLinks = {
            {QStringLiteral("小红书"),
             special(QStringLiteral("(www\\.)?(xiaohongshu\\.com|xhslink\\.com)/user/profile/"))},
            {QStringLiteral("小红书"), special(QStringLiteral("(www\\.)?(xiaohongshu\\.com|xhslink\\.com)/"))},
            {QStringLiteral("微信"), special(QStringLiteral("(mp\\.weixin\\.qq\\.com/s|weixin\\.qq\\.com/r)/"))},
            {QStringLiteral("抖音"), special(QStringLiteral("((www\\.)?douyin\\.com/video|v\\.douyin\\.com)/"))},
            {QStringLiteral("微博"), special(QStringLiteral("(www\\.)?(weibo\\.com|t\\.cn)/"))},
            {QStringLiteral("知乎"),
             special(QStringLiteral("((www\\.)?zhihu\\.com/(question|answer)|zhuanlan\\.zhihu\\.com)/"))},
        };
        l.emailRegExp = anyCase(QStringLiteral("[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}"));
        l.urlRegExp = anyCase(QStringLiteral("https?://[^") + kSpace + QStringLiteral("<>]*"));
        l.mentionRegExp = exact(QStringLiteral("@[") + kWord + QStringLiteral("]+"));
        // The closing # is optional: "#a b" yields "#a", while "#a#" is taken whole.
        l.hashtagRegExp = exact(QStringLiteral("#[") + kWord + QStringLiteral("]+#?"));
        l.phoneRegExp = exact(QStringLiteral("1[3-9][0-9]{9}"));
        for (SpecialLink& s : l.specialLinks)
            s.pattern.optimize();
        return l;
    }();
    return p;
}

// Ranges are half open, so neighbours may touch: [0, 5) and [5, 8) do not overlap, [0, 5) and [4,
// 8) do.
bool isOverlapping(const QList<LinkMatch>& accepted, qsizetype start, qsizetype end) {
    for (const LinkMatch& m : accepted)
        if (start < m.end && m.start < end) return true;
    return false;
}

QList<LinkMatch> _findAllMatches(const QString& text, const std::optional<QString>& knownName) {
    const LinkPatterns& p = LinkPatterns::instance();
    QList<LinkMatch> accepted;
    if (knownName && !knownName->isEmpty()) {
        // In "hi @Ann Lee" the known name "Ann Lee" gives one mention at [3, 11); the mention
        // pattern alone would stop at the blank, with "@Ann".
        const QString mention = QLatin1Char('@') + *knownName;
        if (const qsizetype at = text.indexOf(mention); at >= 0)
            accepted.append(LinkMatch{at, at + mention.size(), LinkKind::Mention, -1});
    }
    // Runs one pattern over the whole text. A match that overlaps an accepted one is dropped
    // whole, not shortened.
    auto offer = [&](const QRegularExpression& re, LinkKind kind, int index) {
        auto it = re.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype start = m.capturedStart(), end = m.capturedEnd();
            if (end <= start || isOverlapping(accepted, start, end)) continue;
            accepted.append(LinkMatch{start, end, kind, index});
        }
    };
    for (int i = 0; i < p.specialLinks.size(); ++i)
        offer(p.specialLinks[i].pattern, LinkKind::Special, i);
    offer(p.emailRegExp, LinkKind::Email, -1);
    offer(p.urlRegExp, LinkKind::Url, -1);
    offer(p.mentionRegExp, LinkKind::Mention, -1);
    offer(p.hashtagRegExp, LinkKind::Hashtag, -1);
    offer(p.phoneRegExp, LinkKind::Phone, -1);
    // So far the matches stand in pattern order; pieces() needs them by start.
    std::stable_sort(accepted.begin(), accepted.end(),
                     [](const LinkMatch& a, const LinkMatch& b) { return a.start < b.start; });
    return accepted;
}

bool RichPiece::tappable() const {
    return match && match->kind != LinkKind::Mention && match->kind != LinkKind::Hashtag;
}

bool RichPiece::underlined() const {
    return match && (match->kind == LinkKind::Special || match->kind == LinkKind::Url);
}

QList<RichPiece> pieces(const QString& text, const std::optional<QString>& knownName) {
    const QList<LinkMatch> matches = _findAllMatches(text, knownName);
    QList<RichPiece> out;
    // Needed for an empty text, for which the code below would return no piece at all.
    if (matches.isEmpty()) {
        out.append(RichPiece{text, std::nullopt});
        return out;
    }
    qsizetype at = 0;
    // Adds the gap before a match, then the match, so the joined pieces give the text back: "see
    // #a now" with a match at [4, 6) becomes "see ", "#a" and " now". Matches that touch leave no
    // empty piece between them.
    for (const LinkMatch& m : matches) {
        if (m.start > at) out.append(RichPiece{text.mid(at, m.start - at), std::nullopt});
        out.append(RichPiece{text.mid(m.start, m.end - m.start), m});
        at = m.end;
    }
    if (at < text.size()) out.append(RichPiece{text.mid(at), std::nullopt});
    return out;
}

std::optional<LinkDialog> dialogFor(const RichPiece& piece) {
    // Past this check match has a value, so the switch may read it; mentions and hashtags end
    // here.
    if (!piece.tappable()) return std::nullopt;
    const S& s = S::of();
    switch (piece.match->kind) {
    case LinkKind::Url:
        return LinkDialog{s.feedback_link_copy(), s.feedback_link_sys_browser(), DialogAction::OpenUrl,
                          QStringLiteral("无法打开链接: "), piece.text};
    case LinkKind::Special: {
        const auto& links = LinkPatterns::instance().specialLinks;
        const QString name = links.value(piece.match->specialIndex).name;
        return LinkDialog{QStringLiteral("复制链接"), QStringLiteral("在") + name + QStringLiteral("中打开"),
                          DialogAction::OpenSpecial, QStringLiteral("无法打开链接: "), piece.text};
    }
    case LinkKind::Email:
        return LinkDialog{QStringLiteral("复制邮箱"), QStringLiteral("发送邮件"), DialogAction::SendMail,
                          QStringLiteral("无法发送邮件: "), QStringLiteral("mailto:") + piece.text};
    case LinkKind::Phone:
        return LinkDialog{QStringLiteral("复制号码"), QStringLiteral("拨打电话"), DialogAction::Call,
                          QStringLiteral("无法拨打电话: "), QStringLiteral("tel:") + piece.text};
    default: return std::nullopt;
    }
}

} // namespace rich_text_links
