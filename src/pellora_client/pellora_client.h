#pragma once

#include "pellora_client/pellora_config.h"
#include "pellora_client/pellora_models.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <memory>
#include <optional>
#include <string>
#include <variant>

class QNetworkAccessManager;

namespace QCoro {
template <typename T>
class Task;
}

// The signed client of the feedback service's "/api/v2". Every request carries the key, the
// user's id and name, a time stamp and an HMAC-SHA256 signature over method, path, time stamp and
// the sorted parameters; answers come in an envelope {code, message, data}. Failures are thrown
// as the PelloraException family; a record of the wrong shape as PelloraReadError.
class PelloraClient {
public:
    using Json = nlohmann::ordered_json;
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    using Query = QList<QPair<QString, QString>>; // in the order sent
    struct Multipart {
        QString fileName;
        QByteArray bytes;
    };
    using Body = std::variant<std::monostate, Json, Multipart>;

    static constexpr int kPageSize = 20;
    static constexpr qint64 kMaxUploadBytes = 10'485'760;

    static PelloraClient& instance();

    // The configuration and the user of every later request.
    void init(const PelloraConfig& config, const PelloraUser& user);

    QCoro::Task<QList<pellora::Feedback>> getFeedbacks(int page, std::optional<QString> keyword = std::nullopt);
    QCoro::Task<QList<pellora::Feedback>> getMyFeedbacks(int page);
    QCoro::Task<pellora::Feedback> getFeedback(QString id);
    QCoro::Task<QList<pellora::Comment>> getComments(QString id, int page, QString sort);
    QCoro::Task<pellora::Comment> createComment(QString id, QString content, QList<pellora::Attachment> attachments,
                                                std::optional<QString> parentId);
    QCoro::Task<pellora::Feedback> createFeedback(QString content, pellora::FeedbackType type, Json customInfo,
                                                  QList<pellora::Attachment> attachments);
    QCoro::Task<pellora::ProjectConfig> getProjectConfig();
    // The public address of the uploaded file.
    QCoro::Task<QString> uploadPublicFile(QString path);
    static QString getImageThumbnailUrl(const QString& url);

    // The signed request with its envelope unwrapped: the answer's "data", or the whole body when
    // it is no envelope.
    QCoro::Task<Json> _request(QString method, QString path, Body body = {}, Query query = {});
    // Fresh headers of the configuration and the user; throws PelloraConfigException before init.
    Headers _headers() const;
    static QString _generateSignature(qint64 timestamp, const QString& method, const QString& path, const Json& params,
                                      const QString& secret);
    // The compact JSON signed: top-level keys sorted by UTF-16 code units, GET values as texts.
    static std::string canonicalJson(const Json& params, bool valuesAsText);
    static void _validateFile(const QString& path);
    static QString _getSafeFileName(const QString& path, qint64 nowMs);
    static pellora::ClientInfo _getClientInfo();
    static QString _getAppType();
    // An id as one path segment of its own; throws for an id that cannot be one.
    static QString segment(const QString& id);

    void resetForTest();

private:
    PelloraClient() = default;
    std::shared_ptr<QNetworkAccessManager> getHttpClient();

    std::optional<PelloraConfig> _config;
    std::optional<PelloraUser> _user;
    std::shared_ptr<QNetworkAccessManager> _nam;
    int _namDrops = -1;
};
