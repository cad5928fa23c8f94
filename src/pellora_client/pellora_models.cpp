/*
 * Converts the feedback service's JSON into typed records and back, and rejects values of the
 * wrong shape with a PelloraReadError that names the record and usually the key. Each record
 * reader first checks that it was given an object, then pulls its fields through shared helpers
 * that treat a missing key and an explicit null alike, so a field is required, optional or
 * replaced by a default. Nested records go through their own fromJson, and an error there ends the
 * whole read. Enum values pass through three constant tables that serve reading, writing and
 * display.
 */
#include "pellora_client/pellora_models.h"

#include "pellora_client/pellora_exception.h"

#include <cmath>
#include <limits>

namespace pellora_models_impl {

using pellora::Json;

// Builds texts such as "Author.id missing". Because it never returns, callers may dereference an
// optional straight after the check that calls it.
[[noreturn]] void fail(const char* record, const char* key, const char* why) {
    throw PelloraReadError(QString::fromLatin1(record) + QLatin1Char('.') + QString::fromLatin1(key) +
                           QLatin1Char(' ') + QString::fromLatin1(why));
}

// Has to run before the key lookups: find() on a JSON value that is not an object reports every
// key as missing, so a list would otherwise pass for a Mark with nothing set.
const Json& object(const Json& j, const char* record) {
    if (!j.is_object()) throw PelloraReadError(QString::fromLatin1(record) + QStringLiteral(" is not an object"));
    return j;
}

// The value under the key, or nullptr for a missing key or null.
const Json* present(const Json& j, const char* key) {
    // The returned pointer refers into j, so it is usable only while j is alive and unmodified.
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return nullptr;
    return &*it;
}

// An empty string is a value, not an absence. Numbers are not converted: an id sent as 7 instead
// of "7" throws.
std::optional<QString> optText(const Json& j, const char* record, const char* key) {
    const Json* v = present(j, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) fail(record, key, "is not a text");
    return QString::fromStdString(v->get<std::string>());
}

// A value of the wrong type has already thrown in optText, so "missing" is reported just for an
// absent key or null. An empty string passes.
QString reqText(const Json& j, const char* record, const char* key) {
    std::optional<QString> v = optText(j, record, key);
    if (!v) fail(record, key, "missing");
    return *v;
}

// Branches on how the JSON library holds the number: unsigned, signed or floating point. Each
// branch checks the range before narrowing, so 3000000000 throws instead of wrapping to a negative
// int.
std::optional<int> optInt(const Json& j, const char* record, const char* key) {
    const Json* v = present(j, key);
    if (!v) return std::nullopt;
    if (!v->is_number()) fail(record, key, "is not a number");
    if (v->is_number_integer()) {
        // is_number_integer() is true for unsigned values too. Read as int64_t,
        // 18446744073709551615 would become -1 and pass the signed range check, hence the separate
        // branch.
        if (v->is_number_unsigned()) {
            const auto u = v->get<std::uint64_t>();
            if (u > std::uint64_t(std::numeric_limits<int>::max())) fail(record, key, "is out of range");
            return int(u);
        }
        const auto i = v->get<std::int64_t>();
        if (i > std::numeric_limits<int>::max() || i < std::numeric_limits<int>::min())
            fail(record, key, "is out of range");
        return int(i);
    }
    // Fractions are cut toward zero, so 3.9 gives 3 and -3.9 gives -3. The range test must precede
    // the cast, since converting a double that does not fit into an int is undefined behaviour.
    const double d = std::trunc(v->get<double>());
    if (!std::isfinite(d) || d > std::numeric_limits<int>::max() || d < std::numeric_limits<int>::min())
        fail(record, key, "is out of range");
    return int(d);
}

// The default covers a missing key or null and nothing else; 1 or "true" in place of a JSON
// boolean throws.
bool optBool(const Json& j, const char* record, const char* key, bool def) {
    const Json* v = present(j, key);
    if (!v) return def;
    if (!v->is_boolean()) fail(record, key, "is not a truth value");
    return v->get<bool>();
}

// Tries the text as it came, then once more with a T between date and time if that position holds
// a space. For "2024-05-01 08:30:00" the date fills indexes 0 to 9, so the separator is at index
// 10; the size test keeps that index within the text.
QDateTime reqDate(const Json& j, const char* record, const char* key) {
    const QString text = reqText(j, record, key);
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid() && text.size() > 10 && text[10] == QLatin1Char(' ')) {
        QString withT = text;
        withT[10] = QLatin1Char('T');
        t = QDateTime::fromString(withT, Qt::ISODateWithMs);
    }
    if (!t.isValid()) fail(record, key, "is not an ISO 8601 date");
    return t;
}

// Keeps a missing list apart from an empty one: no key or null gives nullopt, [] gives an empty
// list. The record name serves the error for the list itself; a bad element is reported under
// "Attachment".
std::optional<QList<pellora::Attachment>> optAttachments(const Json& j, const char* record) {
    const Json* v = present(j, "attachments");
    if (!v) return std::nullopt;
    if (!v->is_array()) fail(record, "attachments", "is not a list");
    QList<pellora::Attachment> out;
    out.reserve(qsizetype(v->size()));
    for (const Json& a : *v)
        out << pellora::Attachment::fromJson(a);
    return out;
}

// Writes an absent text as null rather than leaving its key out, and optText turns that null back
// into nullopt. An empty text stays "".
Json textOrNull(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(nullptr); }

// One row ties an enum value to its service text and its display name, so reading and writing
// cannot drift apart.
struct StatusName {
    pellora::FeedbackStatus v;
    const char* wire;
    const char* name;
};
// A new status needs a row here. Without one, wireText and toString return an empty string for it,
// and its service text reads as pending.
constexpr StatusName kStatuses[] = {{pellora::FeedbackStatus::pending, "PENDING", "pending"},
                                    {pellora::FeedbackStatus::inProgress, "IN_PROGRESS", "inProgress"},
                                    {pellora::FeedbackStatus::resolved, "RESOLVED", "resolved"},
                                    {pellora::FeedbackStatus::hidden, "HIDDEN", "hidden"},
                                    {pellora::FeedbackStatus::deleted, "DELETED", "deleted"}};
struct TypeName {
    pellora::FeedbackType v;
    const char* wire;
    const char* name;
};
// A type without a row is written as an empty string, and its service text reads as other.
constexpr TypeName kTypes[] = {
    {pellora::FeedbackType::advice, "ADVICE", "advice"}, {pellora::FeedbackType::error, "ERROR", "error"},
    {pellora::FeedbackType::ask, "ASK", "ask"},          {pellora::FeedbackType::help, "HELP", "help"},
    {pellora::FeedbackType::notice, "NOTICE", "notice"}, {pellora::FeedbackType::other, "OTHER", "other"}};
struct FileName {
    pellora::FileType v;
    const char* wire;
    const char* name;
};
// A file type without a row cannot be read at all: the lookup gives nullopt and
// Attachment::fromJson throws.
constexpr FileName kFiles[] = {{pellora::FileType::img, "IMG", "img"},    {pellora::FileType::vid, "VID", "vid"},
                               {pellora::FileType::doc, "DOC", "doc"},    {pellora::FileType::txt, "TXT", "txt"},
                               {pellora::FileType::fref, "FREF", "fref"}, {pellora::FileType::cref, "CREF", "cref"}};

} // namespace pellora_models_impl

using namespace pellora_models_impl;

namespace pellora {

// Inverse of statusFromWire for values in the table: inProgress gives "IN_PROGRESS", which reads
// back as inProgress. A value without a row gives an empty string.
QString wireText(FeedbackStatus v) {
    for (const auto& e : kStatuses)
        if (e.v == v) return QString::fromLatin1(e.wire);
    return {};
}
QString wireText(FeedbackType v) {
    for (const auto& e : kTypes)
        if (e.v == v) return QString::fromLatin1(e.wire);
    return {};
}
QString wireText(FileType v) {
    for (const auto& e : kFiles)
        if (e.v == v) return QString::fromLatin1(e.wire);
    return {};
}
// Takes the name column, not the service text, so the result cannot be fed to statusFromWire.
QString toString(FeedbackStatus v) {
    for (const auto& e : kStatuses)
        if (e.v == v) return QStringLiteral("FeedbackStatus.") + QString::fromLatin1(e.name);
    return {};
}
QString toString(FeedbackType v) {
    for (const auto& e : kTypes)
        if (e.v == v) return QStringLiteral("FeedbackType.") + QString::fromLatin1(e.name);
    return {};
}
QString toString(FileType v) {
    for (const auto& e : kFiles)
        if (e.v == v) return QStringLiteral("FileType.") + QString::fromLatin1(e.name);
    return {};
}
// Matches exactly, including case: "RESOLVED" gives resolved, but "resolved" matches no row and
// becomes pending. The fallback keeps a record readable when its status is unknown.
FeedbackStatus statusFromWire(const QString& text) {
    for (const auto& e : kStatuses)
        if (text == QLatin1String(e.wire)) return e.v;
    return FeedbackStatus::pending;
}
FeedbackType typeFromWire(const QString& text) {
    for (const auto& e : kTypes)
        if (text == QLatin1String(e.wire)) return e.v;
    return FeedbackType::other;
}
// Leaves the decision about an unknown text to the caller instead of choosing a substitute as the
// status and type lookups do.
std::optional<FileType> fileTypeFromWire(const QString& text) {
    for (const auto& e : kFiles)
        if (text == QLatin1String(e.wire)) return e.v;
    return std::nullopt;
}

// Only the id is required, so code using an Author must cope with an absent name or picture.
Author Author::fromJson(const Json& j) {
    object(j, "Author");
    Author a;
    a.id = reqText(j, "Author", "id");
    a.username = optText(j, "Author", "username");
    a.avatar = optText(j, "Author", "avatar");
    return a;
}

ClientInfo ClientInfo::fromJson(const Json& j) {
    object(j, "ClientInfo");
    ClientInfo c;
    // The test is on the optional, not on the number, so a version code of 0 is accepted while a
    // missing one throws.
    const std::optional<int> code = optInt(j, "ClientInfo", "appVersionCode");
    if (!code) fail("ClientInfo", "appVersionCode", "missing");
    c.appVersionCode = *code;
    c.appVersionName = reqText(j, "ClientInfo", "appVersionName");
    c.appPackage = reqText(j, "ClientInfo", "appPackage");
    c.appType = reqText(j, "ClientInfo", "appType");
    c.deviceModel = optText(j, "ClientInfo", "deviceModel");
    c.deviceBrand = optText(j, "ClientInfo", "deviceBrand");
    c.deviceSysVersion = optText(j, "ClientInfo", "deviceSysVersion");
    // Despite its name this field is text: a JSON number here throws.
    c.deviceSysVersionInt = optText(j, "ClientInfo", "deviceSysVersionInt");
    return c;
}

// Uses the same keys that fromJson reads. Every inner pair starts with a string, which is what
// makes the JSON library build an object instead of a list of lists.
Json ClientInfo::toJson() const {
    return Json{{"appVersionCode", appVersionCode},
                {"appVersionName", appVersionName.toStdString()},
                {"appPackage", appPackage.toStdString()},
                {"appType", appType.toStdString()},
                {"deviceModel", textOrNull(deviceModel)},
                {"deviceBrand", textOrNull(deviceBrand)},
                {"deviceSysVersion", textOrNull(deviceSysVersion)},
                {"deviceSysVersionInt", textOrNull(deviceSysVersionInt)}};
}

// An empty object reads as a Mark with both values unset, which the holder still sees as different
// from having no mark.
Mark Mark::fromJson(const Json& j) {
    object(j, "Mark");
    Mark m;
    m.isAdmin = optInt(j, "Mark", "isAdmin");
    m.isAdminReply = optInt(j, "Mark", "isAdminReply");
    return m;
}

Attachment Attachment::fromJson(const Json& j) {
    object(j, "Attachment");
    Attachment a;
    a.fileName = reqText(j, "Attachment", "fileName");
    a.fileUrl = reqText(j, "Attachment", "fileUrl");
    // An unknown kind is an error here, unlike an unknown feedback type. "AUDIO", for example,
    // throws, and with it fails the Feedback or Comment that carries the attachment.
    const std::optional<FileType> t = fileTypeFromWire(reqText(j, "Attachment", "fileType"));
    if (!t) fail("Attachment", "fileType", "is not a known file type");
    a.fileType = *t;
    return a;
}

// Writes the file type as the service text, the form fromJson accepts, not as the display name.
Json Attachment::toJson() const {
    return Json{{"fileName", fileName.toStdString()},
                {"fileUrl", fileUrl.toStdString()},
                {"fileType", wireText(fileType).toStdString()}};
}

Feedback Feedback::fromJson(const Json& j) {
    object(j, "Feedback");
    Feedback f;
    f.id = reqText(j, "Feedback", "id");
    f.content = reqText(j, "Feedback", "content");
    // The status must be present as a text, but an unknown text is tolerated and becomes pending.
    f.status = statusFromWire(reqText(j, "Feedback", "status"));
    // A missing type stays unset while an unknown text becomes other, so the two cases remain
    // distinguishable.
    if (const std::optional<QString> t = optText(j, "Feedback", "type")) f.type = typeFromWire(*t);
    // Looking the author up through present() makes a null author read as "Feedback.author
    // missing" instead of "Author is not an object".
    const Json* author = present(j, "author");
    if (!author) fail("Feedback", "author", "missing");
    f.author = Author::fromJson(*author);
    f.pinned = optBool(j, "Feedback", "pinned", false);
    f.readCount = optInt(j, "Feedback", "readCount").value_or(0);
    f.commentCount = optInt(j, "Feedback", "commentCount").value_or(0);
    f.likeCount = optInt(j, "Feedback", "likeCount").value_or(0);
    f.liked = optBool(j, "Feedback", "liked", false);
    // Defaults to true, unlike pinned and liked: comments stay allowed unless the service says
    // otherwise.
    f.allowComment = optBool(j, "Feedback", "allowComment", true);
    f.createdAt = reqDate(j, "Feedback", "createdAt");
    f.updatedAt = reqDate(j, "Feedback", "updatedAt");
    if (const Json* c = present(j, "clientInfo")) f.clientInfo = ClientInfo::fromJson(*c);
    // Only the outer shape is checked. The object is copied with whatever it contains, so users of
    // customInfo must check the types of its values themselves.
    if (const Json* c = present(j, "customInfo")) {
        if (!c->is_object()) fail("Feedback", "customInfo", "is not a map");
        f.customInfo = *c;
    }
    if (const Json* m = present(j, "mark")) f.mark = Mark::fromJson(*m);
    f.attachments = optAttachments(j, "Feedback");
    return f;
}

// All or nothing: one unreadable element throws and the records read before it are lost. An empty
// list gives an empty result, but null throws because it is not a list.
QList<Feedback> Feedback::listFromJson(const Json& j) {
    if (!j.is_array()) throw PelloraReadError(QStringLiteral("a list of Feedback is not a list"));
    QList<Feedback> out;
    out.reserve(qsizetype(j.size()));
    for (const Json& e : j)
        out << fromJson(e);
    return out;
}

// Leaves this record untouched and changes one number in a full copy. The count is taken as given,
// negative values included.
Feedback Feedback::copyWith(int newCommentCount) const {
    Feedback f = *this;
    f.commentCount = newCommentCount;
    return f;
}

// The parent's id and name are read independently, so one can be set without the other. A Comment
// has a single required date, where a Feedback has two.
Comment Comment::fromJson(const Json& j) {
    object(j, "Comment");
    Comment c;
    c.id = reqText(j, "Comment", "id");
    c.content = reqText(j, "Comment", "content");
    const Json* author = present(j, "author");
    if (!author) fail("Comment", "author", "missing");
    c.author = Author::fromJson(*author);
    c.parentId = optText(j, "Comment", "parentId");
    c.parentUserName = optText(j, "Comment", "parentUserName");
    c.pinned = optBool(j, "Comment", "pinned", false);
    c.replyCount = optInt(j, "Comment", "replyCount").value_or(0);
    c.createdAt = reqDate(j, "Comment", "createdAt");
    if (const Json* ci = present(j, "clientInfo")) c.clientInfo = ClientInfo::fromJson(*ci);
    if (const Json* m = present(j, "mark")) c.mark = Mark::fromJson(*m);
    c.attachments = optAttachments(j, "Comment");
    return c;
}

// Fails as a whole on the first unreadable comment, like the list reader for Feedback.
QList<Comment> Comment::listFromJson(const Json& j) {
    if (!j.is_array()) throw PelloraReadError(QStringLiteral("a list of Comment is not a list"));
    QList<Comment> out;
    out.reserve(qsizetype(j.size()));
    for (const Json& e : j)
        out << fromJson(e);
    return out;
}

// No key is required, so {} reads as a configuration without prompts. The fallbacks repeat the
// member initialisers in the header and have to be changed together with them. Types are checked
// but limits are not: a maxAttachments of -1 passes here and is corrected in sane().
ProjectConfig ProjectConfig::fromJson(const Json& j) {
    object(j, "ProjectConfig");
    ProjectConfig c;
    c.feedbackPrompt = optText(j, "ProjectConfig", "feedbackPrompt");
    c.commentPrompt = optText(j, "ProjectConfig", "commentPrompt");
    c.feedbackEnabled = optBool(j, "ProjectConfig", "feedbackEnabled", true);
    c.commentEnabled = optBool(j, "ProjectConfig", "commentEnabled", true);
    c.feedbackAttachmentEnabled = optBool(j, "ProjectConfig", "feedbackAttachmentEnabled", true);
    c.commentAttachmentEnabled = optBool(j, "ProjectConfig", "commentAttachmentEnabled", true);
    c.guestFeedbackEnabled = optBool(j, "ProjectConfig", "guestFeedbackEnabled", false);
    c.guestCommentEnabled = optBool(j, "ProjectConfig", "guestCommentEnabled", false);
    c.maxContentLength = optInt(j, "ProjectConfig", "maxContentLength").value_or(1000);
    c.maxAttachments = optInt(j, "ProjectConfig", "maxAttachments").value_or(8);
    c.maxUploadFileSize = optInt(j, "ProjectConfig", "maxUploadFileSize").value_or(10'485'760);
    // Kept as plain text, so a malformed date does not reject the configuration; a value that is
    // not a text still does.
    c.createdAt = optText(j, "ProjectConfig", "createdAt");
    c.updatedAt = optText(j, "ProjectConfig", "updatedAt");
    return c;
}

// Sets just the two prompts and takes the rest from the member initialisers. Reading {} gives the
// same values except that the prompts are absent.
ProjectConfig ProjectConfig::builtInDefault() {
    ProjectConfig c;
    c.feedbackPrompt = QStringLiteral("请描述您的问题或建议...");
    c.commentPrompt = QStringLiteral("请输入评论...");
    return c;
}

// Its output is what project_config::load() stores and later reads with fromJson, so a renamed key
// must change in both places; otherwise the stored value is silently replaced by a default.
Json ProjectConfig::toJson() const {
    return Json{{"feedbackPrompt", textOrNull(feedbackPrompt)},
                {"commentPrompt", textOrNull(commentPrompt)},
                {"feedbackEnabled", feedbackEnabled},
                {"commentEnabled", commentEnabled},
                {"feedbackAttachmentEnabled", feedbackAttachmentEnabled},
                {"commentAttachmentEnabled", commentAttachmentEnabled},
                {"guestFeedbackEnabled", guestFeedbackEnabled},
                {"guestCommentEnabled", guestCommentEnabled},
                {"maxContentLength", maxContentLength},
                {"maxAttachments", maxAttachments},
                {"maxUploadFileSize", maxUploadFileSize},
                {"createdAt", textOrNull(createdAt)},
                {"updatedAt", textOrNull(updatedAt)}};
}

// Prints an absent text as null without quotes, so it looks the same as a text that reads "null".
QString ProjectConfig::toString() const {
    auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    auto t = [](const std::optional<QString>& v) { return v.value_or(QStringLiteral("null")); };
    return QStringLiteral("ProjectConfig(feedbackPrompt: ") + t(feedbackPrompt) + QStringLiteral(", commentPrompt: ") +
           t(commentPrompt) + QStringLiteral(", feedbackEnabled: ") + b(feedbackEnabled) +
           QStringLiteral(", commentEnabled: ") + b(commentEnabled) + QStringLiteral(", feedbackAttachmentEnabled: ") +
           b(feedbackAttachmentEnabled) + QStringLiteral(", commentAttachmentEnabled: ") + b(commentAttachmentEnabled) +
           QStringLiteral(", guestFeedbackEnabled: ") + b(guestFeedbackEnabled) +
           QStringLiteral(", guestCommentEnabled: ") + b(guestCommentEnabled) + QStringLiteral(", maxContentLength: ") +
           QString::number(maxContentLength) + QStringLiteral(", maxAttachments: ") + QString::number(maxAttachments) +
           QStringLiteral(", maxUploadFileSize: ") + QString::number(maxUploadFileSize) +
           QStringLiteral(", createdAt: ") + t(createdAt) + QStringLiteral(", updatedAt: ") + t(updatedAt) +
           QLatin1Char(')');
}

// Zero attachments is a usable limit, so only negative counts are raised to 0. A size or length of
// 0 or less returns to its default instead: limits of -3 attachments, size 0 and length 0 become
// 0, 10485760 and 1000. Large values are not capped, and this object stays unchanged.
ProjectConfig ProjectConfig::sane() const {
    ProjectConfig c = *this;
    if (c.maxAttachments < 0) c.maxAttachments = 0;
    if (c.maxUploadFileSize <= 0) c.maxUploadFileSize = 10'485'760;
    if (c.maxContentLength <= 0) c.maxContentLength = 1000;
    return c;
}

} // namespace pellora
