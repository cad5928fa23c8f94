#pragma once

#include "core/network/abs_request.h"
#include "core/network/api_result.h"

#include <QtCore/QString>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

// Sign-in, sign-up, passwords, bindings, sign-out, deletion and sign-in records (module
// "account"). Passwords leave the device only as the MD5 of their UTF-8 bytes.
class AccountAPI {
public:
    using Json = nlohmann::ordered_json;

    // The object of "register"'s v, keys in the server's order; a none avatar is null.
    static Json buildRegisterValues(const QString& name, const QString& gender, const QString& pwdDigest,
                                    const QString& code, const QString& account, const std::optional<QString>& avatar);
    // {"userIdentifier", "authorizationCode", "identityToken", "givenName"}.
    struct AppleCredential {
        QString userIdentifier;
        QString authorizationCode;
        QString identityToken;
        QString givenName;
    };

    QCoro::Task<APIResult> login(const QString& account, const QString& password); // LoginData
    QCoro::Task<APIResult> loginByWX(const QString& code, bool webauth);           // LoginData
    QCoro::Task<APIResult> getVerifyCode(const QString& account, int codeType);    // QString ("v")
    QCoro::Task<APIResult> registerAccount(const Json& values);                    // LoginData
    // An empty password sends the digest of the empty text (the server keeps the password).
    QCoro::Task<APIResult> bindAccount(const QString& uid, const QString& account, const QString& code,
                                       const QString& password); // User
    QCoro::Task<APIResult> resetPassword(const QString& account, const QString& pwdDigest, const QString& code);
    QCoro::Task<APIResult> unbind(const QString& uid, int loginType); // User
    QCoro::Task<APIResult> bindWX(const QString& uid, const QString& wxCode, bool webauth,
                                  OnRequestError hook = {}); // User
    QCoro::Task<APIResult> bindApple(const QString& uid, const AppleCredential& credential,
                                     OnRequestError hook = {}); // User
    QCoro::Task<APIResult> logout(const QString& uid);
    QCoro::Task<APIResult> deleteAccount(const QString& uid, const QString& pwdDigest);
    QCoro::Task<APIResult> deleteThirdAccount(int loginType, const QString& outsideUserId, const QString& accessToken,
                                              bool webauth);
    QCoro::Task<APIResult> getLoginRecords(const QString& uid); // QList<LoginRecord>
    QCoro::Task<APIResult> removeLoginRecord(const QString& uid, qint64 recordId, const QString& deviceId);
};
