#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <nlohmann/json.hpp>
#include <optional>

// The records the feedback service exchanges, with their readers (which throw PelloraReadError
// for a value of the wrong shape) and the three writers the client needs.
namespace pellora {

using Json = nlohmann::ordered_json;

enum class FeedbackStatus { pending, inProgress, resolved, hidden, deleted };
enum class FeedbackType { advice, error, ask, help, notice, other };
enum class FileType { img, vid, doc, txt, fref, cref };

QString wireText(FeedbackStatus v);
QString wireText(FeedbackType v);
QString wireText(FileType v);
// "FeedbackStatus.inProgress" and the like.
QString toString(FeedbackStatus v);
QString toString(FeedbackType v);
QString toString(FileType v);
// Unknown texts: a status reads as pending, a type as other; a file type as none.
FeedbackStatus statusFromWire(const QString& text);
FeedbackType typeFromWire(const QString& text);
std::optional<FileType> fileTypeFromWire(const QString& text);

struct Author {
    QString id;
    std::optional<QString> username;
    std::optional<QString> avatar;
    static Author fromJson(const Json& j);
};

struct ClientInfo {
    int appVersionCode = 0;
    QString appVersionName;
    QString appPackage;
    QString appType;
    std::optional<QString> deviceModel;
    std::optional<QString> deviceBrand;
    std::optional<QString> deviceSysVersion;
    std::optional<QString> deviceSysVersionInt;
    static ClientInfo fromJson(const Json& j);
    Json toJson() const; // all eight keys, absent ones null
};

// The staff's marks; each counts only when it is 1.
struct Mark {
    std::optional<int> isAdmin;
    std::optional<int> isAdminReply;
    bool adminSet() const { return isAdmin == 1; }
    bool adminReplySet() const { return isAdminReply == 1; }
    static Mark fromJson(const Json& j);
};
using FeedbackMark = Mark;
using CommentMark = Mark;

struct Attachment {
    QString fileName;
    QString fileUrl;
    FileType fileType = FileType::img;
    static Attachment fromJson(const Json& j);
    Json toJson() const;
    bool operator==(const Attachment& o) const {
        return fileName == o.fileName && fileUrl == o.fileUrl && fileType == o.fileType;
    }
};

struct Feedback {
    QString id;
    QString content;
    FeedbackStatus status = FeedbackStatus::pending;
    std::optional<FeedbackType> type;
    Author author;
    bool pinned = false;
    int readCount = 0;
    int commentCount = 0;
    int likeCount = 0;
    bool liked = false;
    bool allowComment = true;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<ClientInfo> clientInfo;
    std::optional<Json> customInfo; // an object
    std::optional<FeedbackMark> mark;
    std::optional<QList<Attachment>> attachments; // missing differs from empty

    static Feedback fromJson(const Json& j);
    static QList<Feedback> listFromJson(const Json& j);
    Feedback copyWith(int newCommentCount) const;
};

struct Comment {
    QString id;
    QString content;
    Author author;
    std::optional<QString> parentId;
    std::optional<QString> parentUserName;
    bool pinned = false;
    int replyCount = 0;
    QDateTime createdAt;
    std::optional<ClientInfo> clientInfo;
    std::optional<CommentMark> mark;
    std::optional<QList<Attachment>> attachments;

    static Comment fromJson(const Json& j);
    static QList<Comment> listFromJson(const Json& j);
};

struct ProjectConfig {
    std::optional<QString> feedbackPrompt;
    std::optional<QString> commentPrompt;
    bool feedbackEnabled = true;
    bool commentEnabled = true;
    bool feedbackAttachmentEnabled = true;
    bool commentAttachmentEnabled = true;
    bool guestFeedbackEnabled = false;
    bool guestCommentEnabled = false;
    int maxContentLength = 1000;
    int maxAttachments = 8;
    int maxUploadFileSize = 10'485'760;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;

    static ProjectConfig fromJson(const Json& j);
    static ProjectConfig builtInDefault();
    Json toJson() const;
    QString toString() const;
    bool operator==(const ProjectConfig&) const = default;
    // Values a screen can use: no negative count of places, a size limit above 0.
    ProjectConfig sane() const;
};

} // namespace pellora
