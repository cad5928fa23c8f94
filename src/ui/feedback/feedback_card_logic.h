#pragma once

#include "pellora_client/pellora_models.h"

#include <QtCore/QList>
#include <QtCore/QString>

// What a feedback card shows beside its text: the author line and the badges.
namespace feedback_card {

// Colours of the badges, mapped to theme roles by the kit.
enum class BadgeColor {
    Teal,
    Error,
    Orange,
    IndigoAccent,
    Blue,
    BlueGrey,
    Green,
    DeepOrange,
    BlueAccent,
    RedAccent,
    Plain
};

struct Badge {
    QString text;
    BadgeColor color = BadgeColor::Plain;
};

QString getTypeString(pellora::FeedbackType type);
BadgeColor getFeedbackTypeColor(pellora::FeedbackType type);
// "ANDROID" is shortened to "AND"; every other app type shows as it is.
QString _filterAppType(const QString& appType);
BadgeColor _getAppTypeColor(const QString& appType);

// Pinned, official, type, replied, app type, in that order; the comment count comes apart.
QList<Badge> badgesOf(const pellora::Feedback& f);
// "<n> comment" when there are comments, else empty.
QString commentCountText(const pellora::Feedback& f);

// A comment's name-line badges: Pinned, Official (a mark with isAdmin 1), Author (written by
// the feedback's author), in that order.
QList<Badge> commentBadgesOf(const pellora::Comment& c, const QString& feedbackAuthorId);
// "回复@<name>:" before the text when the comment answers one and names its author.
QString commentText(const pellora::Comment& c);
// The name a reply answers, mentioned as a whole at the start of commentText; none for a comment.
std::optional<QString> replyNameOf(const pellora::Comment& c);

// The author's name; "Anonymous" only when the name is missing.
QString authorName(const pellora::Author& a);
// The avatar's letter: the name's first character in capitals, "L" without a name.
QString avatarLetter(const pellora::Author& a);
// Whether the avatar is a picture to load (http or https only).
bool avatarIsPicture(const pellora::Author& a);

} // namespace feedback_card
