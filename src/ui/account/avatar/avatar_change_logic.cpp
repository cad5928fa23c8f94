/*
 * Keeps the state of an avatar control and carries out its two kinds of change, reaching the
 * screen only through the view interface. A random change forms a new address at once; an upload
 * goes through picking, cropping, fetching a token and storing the file, then forms the address
 * from the stored key. Both end by setting _current, drawing it and reporting it through
 * onChanged. The waiting steps are coroutines, so a QPointer is checked after a wait before
 * members are used again. Writing the chosen address to the account is a separate step.
 */
#include "ui/account/avatar/avatar_change_logic.h"

#include "bean/user.h"
#include "bean/user_log.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/network/api/common_api.h"
#include "core/network/object_storage/object_storage_client.h"
#include "core/server_host_config.h"
#include "database/user_log_dao.h"
#include "utils/log_categories.h"
#include "utils/record_ids.h"
#include "utils/storage_service.h"
#include "utils/time_gates.h"
#include "utils/ui_hooks.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <qcoro/qcorotask.h>

// The upper bound of bounded is exclusive, so the + 1 lets 748 itself be drawn.
int RandomAvatarGenerator::getRandomImageKey() { return int(QRandomGenerator::global()->bounded(1, kCount + 1)); }

// Numbers out of range are clamped, not refused: 0 gives "avatar/randv1_1.png" and 900 gives
// "avatar/randv1_748.png".
QString RandomAvatarGenerator::randomAvatarPath(int n) {
    return QStringLiteral("avatar/randv1_%1.png").arg(std::clamp(n, 1, kCount));
}

QString RandomAvatarGenerator::getRandomAvatarUrl() {
    return ServerHostConfig::getResUrl(randomAvatarPath(getRandomImageKey()));
}

// The parts are joined as they are, with no slash added between host and key.
QString RandomAvatarGenerator::assembleUploadUserAvatar(const QString& key) {
    return ApiConfigs::getPublicImageHost() + key + QStringLiteral("!zelvowebp");
}

namespace avatar_change_logic_impl {

// A refused request and an empty token both come back as none, so the caller has a single failure
// case to handle.
QCoro::Task<std::optional<QString>> defaultToken(QString uid) {
    CommonAPI api;
    const APIResult r = co_await api.getUploadToken(uid, CommonAPI::CoversAndAvatars);
    if (r.ec != 200) co_return std::nullopt;
    const QString token = r.data.value<QString>();
    if (token.isEmpty()) co_return std::nullopt;
    co_return token;
}

QCoro::Task<std::optional<QString>> defaultPut(QString file, QString token, QString key) {
    ObjectStorageClient client;
    ObjectStorageClient::PutOptions o;
    o.key = key;
    o.forceSingleRequest = false;
    o.partSizeMiB = 4;
    o.retryLimit = 5;
    o.onStatus = [](const QString& s) { qCDebug(lcUi) << "avatar upload:" << s; };
    o.onProgress = [](double f) { qCDebug(lcUi) << "avatar upload progress" << f; };
    const ObjectStorageClient::PutResult r = co_await client.put(file, token, o);
    if (!r.key) qCWarning(lcUi) << "avatar upload failed:" << r.error;
    co_return r.key;
}

} // namespace avatar_change_logic_impl

AvatarChangeLogic::AvatarChangeLogic(IAvatarChangeView* view, Options o, Deps deps, QObject* parent)
    : QObject(parent), _view(view), _o(std::move(o)), _deps(std::move(deps)) {
    // Only the steps the caller left empty get the defaults, so each can be replaced on its own.
    if (!_deps.uploadToken) _deps.uploadToken = avatar_change_logic_impl::defaultToken;
    if (!_deps.put) _deps.put = avatar_change_logic_impl::defaultPut;
    _current = _o.avatar.value_or(QString());
    _folded = _o.foldable;
}

void AvatarChangeLogic::start() {
    // An avatar that is present but empty counts as given, so nothing is drawn at random for it.
    if (!_o.avatar) {
        _current = RandomAvatarGenerator::getRandomAvatarUrl();
        if (_o.onChanged) _o.onChanged(_current);
    }
    render();
}

// A folded control first unfolds. With actions shown, a tap folds it again, and without actions it
// draws a random avatar. If the control is not foldable, render ignores the flag and the fold
// changes nothing on screen.
void AvatarChangeLogic::onAvatarTap() {
    if (_o.foldable && _folded) {
        _folded = false;
        render();
        return;
    }
    if (_o.showActions) {
        _folded = true;
        render();
        return;
    }
    _onRandomAvatar();
}

QCoro::Task<void> AvatarChangeLogic::randomAvatar() {
    if (!_o.confirmRandom || _asked) {
        _onRandomAvatar();
        co_return;
    }
    // Set before the wait, so the question is put at most once in the life of this object,
    // whatever the answer.
    _asked = true;
    QPointer<AvatarChangeLogic> self(this);
    const bool go = co_await _view->confirmRandom();
    if (!self || !go) co_return;
    _onRandomAvatar();
}

void AvatarChangeLogic::_onRandomAvatar() {
    _current = RandomAvatarGenerator::getRandomAvatarUrl();
    render();
    if (_o.onChanged) _o.onChanged(_current);
}

QCoro::Task<void> AvatarChangeLogic::upload() {
    if (_busy) co_return;
    QPointer<AvatarChangeLogic> self(this);
    if (gateOpen(gates::uploadTips)) {
        // The gate is stamped before the sheet is shown, so closing the sheet without agreeing
        // also counts as having seen it.
        gateStamp(gates::uploadTips);
        const bool goOn = co_await _view->showUploadTips();
        if (!self || !goOn) co_return;
    }
    co_await _startChooseImage();
}

QCoro::Task<void> AvatarChangeLogic::_startChooseImage() {
    QPointer<AvatarChangeLogic> self(this);
    // Makes a further upload() return at once. Each way out with the object still alive has to
    // clear it, or uploads stay blocked.
    _busy = true;
    QString pickedPath;
    QString pickError;
    try {
        const std::optional<QString> got = co_await _view->pickImage();
        if (got) pickedPath = *got;
    } catch (const std::exception& e) {
        // The error is only noted here and handled after the liveness check below, because the
        // object may have gone while the picker was open.
        pickError = QString::fromUtf8(e.what());
    }
    if (!self) co_return;
    if (!pickError.isEmpty()) {
        _busy = false;
        qCWarning(lcUi) << "avatar: picking the image failed:" << pickError;
        _view->onNoImagePermission(pickError);
        co_return;
    }
    if (pickedPath.isEmpty()) {
        _busy = false;
        co_return;
    }
    QString croppedPath;
    try {
        const std::optional<QString> got = co_await _view->cropImage(pickedPath);
        if (got) croppedPath = *got;
        // A cancelled crop, a refused token or a failed put skips the rest and falls through to
        // the cleanup, leaving the current avatar unchanged.
        if (self && !croppedPath.isEmpty()) {
            _view->toast(QString::fromUtf8(kUploadToast));
            const QString uid = AccountManager::instance().getLoginUserId();
            const std::optional<QString> token = co_await _deps.uploadToken(uid);
            if (self && token) {
                const QString key = functions::_generateUploadFileKey();
                const QString tok = *token;
                const std::optional<QString> stored = co_await _deps.put(croppedPath, tok, key);
                if (self && stored) {
                    _current = RandomAvatarGenerator::assembleUploadUserAvatar(*stored);
                    render();
                    if (_o.onChanged) _o.onChanged(_current);
                }
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "avatar: upload failed:" << e.what();
    }
    // Temporary files go in every case.
    if (!croppedPath.isEmpty() && QFile::exists(croppedPath)) QFile::remove(croppedPath);
    ImagePickerHelper::deletePickedTempFile(pickedPath);
    if (self) _busy = false;
}

void AvatarChangeLogic::render() {
    if (_view) _view->showAvatar(_current, _o.foldable && _folded);
}

QCoro::Task<bool> AvatarSaveLogic::savePendingAvatar(std::optional<QString> pending, UpdateFn update) {
    AccountManager& am = AccountManager::instance();
    const QString uid = am.getLoginUserId();
    // Without a user, a new address or a way to send it there is nothing to save, and the user is
    // dereferenced right below.
    if (uid.isEmpty() || !pending || pending->isEmpty() || !update || !am.user()) co_return false;
    const std::optional<QString> old = am.user()->avatar;
    // An unchanged avatar sends no request and writes no log entry.
    if (old && *old == *pending) co_return false;
    const QString avatar = *pending;
    const int ec = co_await update(uid, avatar);
    if (ec != 200) {
        qCInfo(lcUi) << "avatar: the update was refused, the stored avatar stays";
        co_return false;
    }
    // Only while the same user is still signed in.
    if (am.getLoginUserId() != uid || !am.user()) co_return false;
    // Changes a copy and hands it over through updateInfo, so the present user object is not
    // altered in place. The old address was copied before the request, so the log entry can still
    // name it.
    auto user = std::make_shared<User>(*am.user());
    user->avatar = avatar;
    am.updateInfo(user);
    UserLogDao::write(UserLog::newAvatarLog(old, avatar));
    co_return true;
}
