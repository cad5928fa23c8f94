/*
 * Derives the texts, badges and avatar data of feedback cards and comments from the client's
 * records, without keeping state. badgesOf and commentBadgesOf append in display order and skip
 * what the record lacks. commentText and replyNameOf test the same condition, so the reply prefix
 * and the name to mark in it appear together or not at all.
 */
#include "ui/feedback/feedback_card_logic.h"

#include "generated/composed_texts.h"
#include "generated/s.h"

#include <QtCore/QUrl>

namespace feedback_card {

using pellora::FeedbackType;

QString getTypeString(FeedbackType type) {
    const S& s = S::of();
    switch (type) {
    case FeedbackType::advice: return s.feedback_type_advice();
    case FeedbackType::error: return s.feedback_type_error();
    case FeedbackType::ask: return s.feedback_type_ask();
    case FeedbackType::help: return s.feedback_type_help();
    case FeedbackType::notice: return s.feedback_type_notice();
    case FeedbackType::other: return s.feedback_type_other();
    }
    // Reached only by a value outside the enumerators; with no default label, compilers can warn
    // when a new type is left out of the switch.
    return s.feedback_type_other();
}

BadgeColor getFeedbackTypeColor(FeedbackType type) {
    switch (type) {
    case FeedbackType::advice: return BadgeColor::Teal;
    case FeedbackType::error: return BadgeColor::Error;
    case FeedbackType::ask: return BadgeColor::Orange;
    case FeedbackType::help: return BadgeColor::IndigoAccent;
    case FeedbackType::notice: return BadgeColor::Blue;
    case FeedbackType::other: return BadgeColor::BlueGrey;
    }
    return BadgeColor::BlueGrey;
}

QString _filterAppType(const QString& appType) {
    return appType == QLatin1String("ANDROID") ? QStringLiteral("AND") : appType;
}

// Expects the raw type in capitals: the shortened AND would match nothing here and come out Plain.
BadgeColor _getAppTypeColor(const QString& t) {
    if (t == QLatin1String("ANDROID")) return BadgeColor::Green;
    if (t == QLatin1String("IOS")) return BadgeColor::Blue;
    if (t == QLatin1String("WEB")) return BadgeColor::IndigoAccent;
    if (t == QLatin1String("MINI")) return BadgeColor::DeepOrange;
    if (t == QLatin1String("MAC")) return BadgeColor::BlueAccent;
    if (t == QLatin1String("WINDOWS")) return BadgeColor::Teal;
    if (t == QLatin1String("LINUX")) return BadgeColor::BlueGrey;
    if (t == QLatin1String("HARMONY")) return BadgeColor::RedAccent;
    return BadgeColor::Plain;
}

QList<Badge> badgesOf(const pellora::Feedback& f) {
    const S& s = S::of();
    QList<Badge> out;
    if (f.pinned) out.append(Badge{s.feedback_pinned(), BadgeColor::IndigoAccent});
    if (f.mark && f.mark->adminSet()) out.append(Badge{s.feedback_is_admin(), BadgeColor::Blue});
    if (f.type) out.append(Badge{getTypeString(*f.type), getFeedbackTypeColor(*f.type)});
    if (f.mark && f.mark->adminReplySet()) out.append(Badge{s.feedback_is_admin_reply(), BadgeColor::BlueGrey});
    // The text is shortened but the colour is looked up by the raw type, so ANDROID gives AND in
    // Green.
    if (f.clientInfo && !f.clientInfo->appType.isEmpty())
        out.append(Badge{_filterAppType(f.clientInfo->appType), _getAppTypeColor(f.clientInfo->appType)});
    return out;
}

QString commentCountText(const pellora::Feedback& f) {
    if (f.commentCount <= 0) return {};
    return ComposedTexts::feedbackCommentCount(f.commentCount);
}

QString authorName(const pellora::Author& a) { return a.username ? *a.username : S::of().feedback_anonymous(); }

QString avatarLetter(const pellora::Author& a) {
    if (!a.username || a.username->isEmpty()) return QStringLiteral("L");
    const QString& name = *a.username;
    // A character outside the basic plane takes two UTF-16 units, so a name that starts with an
    // emoji needs both, or half a pair would be left. For anna one unit is enough and gives A.
    const qsizetype n = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(n).toUpper();
}

bool avatarIsPicture(const pellora::Author& a) {
    if (!a.avatar || a.avatar->isEmpty()) return false;
    // QUrl lowercases the scheme, so HTTPS in capitals passes too; a relative path has an empty
    // scheme and fails.
    const QString scheme = QUrl(*a.avatar).scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QList<Badge> commentBadgesOf(const pellora::Comment& c, const QString& feedbackAuthorId) {
    const S& s = S::of();
    QList<Badge> out;
    if (c.pinned) out.append(Badge{s.feedback_pinned(), BadgeColor::IndigoAccent});
    if (c.mark && c.mark->adminSet()) out.append(Badge{s.feedback_is_admin(), BadgeColor::Blue});
    // Without the empty test, a comment and a feedback that both lack an author id would match and
    // earn the badge.
    if (!c.author.id.isEmpty() && c.author.id == feedbackAuthorId)
        out.append(Badge{s.feedback_is_author(), BadgeColor::BlueAccent});
    return out;
}

std::optional<QString> replyNameOf(const pellora::Comment& c) {
    return c.parentId && c.parentUserName ? c.parentUserName : std::nullopt;
}

QString commentText(const pellora::Comment& c) {
    // A parent id without a name, or the reverse, leaves the content unprefixed. The answer "ok"
    // to Li becomes 回复@Li:ok.
    if (c.parentId && c.parentUserName)
        return QStringLiteral("回复@") + *c.parentUserName + QLatin1Char(':') + c.content;
    return c.content;
}

} // namespace feedback_card
