#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <functional>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// The two kinds of avatar address: a random picture of the resource host and an uploaded one.
class RandomAvatarGenerator {
public:
    static constexpr int kCount = 748;
    // A number drawn uniformly from 1 to kCount.
    static int getRandomImageKey();
    static QString randomAvatarPath(int n); // "avatar/randv1_<n>.png"
    static QString getRandomAvatarUrl();    // the resource host, then a random path
    // The public image host, the storage key and the style "!zelvowebp".
    static QString assembleUploadUserAvatar(const QString& key);
};

// What the avatar control shows and asks on its screen.
class IAvatarChangeView {
public:
    virtual ~IAvatarChangeView() = default;
    virtual void showAvatar(const QString& url, bool folded) = 0;
    // The question before the first random avatar; true to go on.
    virtual QCoro::Task<bool> confirmRandom() = 0;
    // The image-policy sheet; completes once it has closed, true after "Got it".
    virtual QCoro::Task<bool> showUploadTips() = 0;
    // One picked image file; none when the user chose nothing. Throws when picking failed.
    virtual QCoro::Task<std::optional<QString>> pickImage() = 0;
    // The square crop of it as a new file; none when cancelled.
    virtual QCoro::Task<std::optional<QString>> cropImage(const QString& path) = 0;
    virtual void toast(const QString& text) = 0;
    // A failed pick, told to the user.
    virtual void onNoImagePermission(const QString& error) = 0;
};

// The avatar control's state and steps: a random avatar (asked once when confirmRandom), or an
// uploaded, cropped picture. It only reports the new address; its owner stores it.
class AvatarChangeLogic : public QObject {
    Q_OBJECT
public:
    static inline const char* const kUploadToast = "上传头像...";

    struct Options {
        std::optional<QString> avatar;
        bool showActions = false;
        bool foldable = false;
        bool confirmRandom = false;
        std::function<void(const QString&)> onChanged;
    };
    struct Deps {
        // The upload token of avatars (kind 2); none when refused. Default: CommonAPI.
        std::function<QCoro::Task<std::optional<QString>>(QString uid)> uploadToken;
        // Puts the file under the key; the stored key, none on failure. Default: ObjectStorageClient.
        std::function<QCoro::Task<std::optional<QString>>(QString file, QString token, QString key)> put;
    };

    AvatarChangeLogic(IAvatarChangeView* view, Options o, Deps deps = {}, QObject* parent = nullptr);

    // Start: a control without an avatar draws one and reports it at once.
    void start();
    void onAvatarTap();
    QCoro::Task<void> randomAvatar();
    QCoro::Task<void> upload();

private:
    void _onRandomAvatar();
    void render();
    QCoro::Task<void> _startChooseImage();

    IAvatarChangeView* _view;
    Options _o;
    Deps _deps;
    QString _current;
    bool _folded = false;
    bool _asked = false;
    bool _busy = false;
};

// Saving the avatar a profile page chose, when it closes: the update is sent, and only after it
// was answered with 200 does the stored user carry the new avatar and the user log its
// "ChangeAvatar" entry. Completes with whether it was stored.
class AvatarSaveLogic {
public:
    // Sends the profile update with the avatar; completes with the answer's code.
    using UpdateFn = std::function<QCoro::Task<int>(QString uid, QString avatar)>;
    static QCoro::Task<bool> savePendingAvatar(std::optional<QString> pending, UpdateFn update);
};
