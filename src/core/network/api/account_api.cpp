/*
 * Builds the requests of the "account" module. Each method fills a local CommonRequest, chooses
 * the parser that fits the answer and returns the task from post, which copies the request, so the
 * local may go out of scope at once. Some methods digest a plain password themselves while others
 * expect a finished digest, and mixing the two up would digest twice or send the password as
 * typed.
 */
#include "core/network/api/account_api.h"

#include "core/network/parser/login_data_parser.h"
#include "utils/digests.h"

using Json = nlohmann::ordered_json;

// Expects pwd already digested, as registerAccount passes the object on unchanged. The ordered
// JSON type keeps keys in the order they are assigned, so rearranging these lines changes what is
// sent.
Json AccountAPI::buildRegisterValues(const QString& name, const QString& gender, const QString& pwdDigest,
                                     const QString& code, const QString& account,
                                     const std::optional<QString>& avatar) {
    Json v = Json::object();
    v["name"] = name.toStdString();
    v["gender"] = gender.toStdString();
    v["pwd"] = pwdDigest.toStdString();
    v["code"] = code.toStdString();
    v["account"] = account.toStdString();
    // The key is written even without an avatar, so the server sees an explicit null, not a
    // missing field.
    v["avatar"] = avatar ? Json(avatar->toStdString()) : Json(nullptr);
    return v;
}

// Takes the plain password and digests it here. The account name travels in "v", whereas
// bindAccount and resetPassword use a field named "account".
QCoro::Task<APIResult> AccountAPI::login(const QString& account, const QString& password) {
    CommonRequest r("account", "login");
    r.value(account).param("pwd", functions::md5_encode(password));
    return r.withParser(std::make_shared<LoginDataParser>()).post();
}

QCoro::Task<APIResult> AccountAPI::loginByWX(const QString& code, bool webauth) {
    CommonRequest r("account", "loginwx");
    r.param("wxcode", code).param("webauth", webauth);
    return r.withParser(std::make_shared<LoginDataParser>()).post();
}

QCoro::Task<APIResult> AccountAPI::getVerifyCode(const QString& account, int codeType) {
    CommonRequest r("account", "getverifycode");
    r.value(account).type(codeType);
    return r.withParser(std::make_shared<StringValueParser>()).post();
}

// Meant for the object from buildRegisterValues; nothing here checks its keys or digests its
// password.
QCoro::Task<APIResult> AccountAPI::registerAccount(const Json& values) {
    CommonRequest r("account", "register");
    r.value(values);
    return r.withParser(std::make_shared<LoginDataParser>()).post();
}

// Takes the plain password, unlike resetPassword, and always sends "pwd", even for an empty one.
QCoro::Task<APIResult> AccountAPI::bindAccount(const QString& uid, const QString& account, const QString& code,
                                               const QString& password) {
    CommonRequest r("account", "bindaccount");
    r.userId(uid).param("account", account).param("code", code).param("pwd", functions::md5_encode(password));
    return r.withParser(std::make_shared<UserParser>(QStringLiteral("user"))).post();
}

// Takes a finished digest and sends it as given. No uid is added here: the account name and the
// code say whose password is set.
QCoro::Task<APIResult> AccountAPI::resetPassword(const QString& account, const QString& pwdDigest,
                                                 const QString& code) {
    CommonRequest r("account", "setpwd");
    r.param("account", account).param("code", code).param("pwd", pwdDigest);
    return r.withParser(std::make_shared<EmptyParser>()).post();
}

QCoro::Task<APIResult> AccountAPI::unbind(const QString& uid, int loginType) {
    CommonRequest r("account", "unbind");
    r.userId(uid).param("pt", loginType);
    return r.withParser(std::make_shared<UserParser>(QStringLiteral("user"))).post();
}

QCoro::Task<APIResult> AccountAPI::bindWX(const QString& uid, const QString& wxCode, bool webauth,
                                          OnRequestError hook) {
    CommonRequest r("account", "bindwx");
    r.userId(uid).param("wxcode", wxCode).param("webauth", webauth);
    // The hook has to be in place before post, which copies the request. Returning true from it
    // prevents the toast and sign-out that would otherwise follow a failed answer.
    r.onRequestError = std::move(hook);
    return r.withParser(std::make_shared<UserParser>(QStringLiteral("user"))).post();
}

// The four credential texts travel as one JSON object in "v". Empty ones are kept as empty
// strings, so all four keys are present.
QCoro::Task<APIResult> AccountAPI::bindApple(const QString& uid, const AppleCredential& c, OnRequestError hook) {
    Json v = Json::object();
    v["userIdentifier"] = c.userIdentifier.toStdString();
    v["authorizationCode"] = c.authorizationCode.toStdString();
    v["identityToken"] = c.identityToken.toStdString();
    v["givenName"] = c.givenName.toStdString();
    CommonRequest r("account", "bindapple");
    r.userId(uid).value(v);
    r.onRequestError = std::move(hook);
    return r.withParser(std::make_shared<UserParser>(QStringLiteral("user"))).post();
}

// The token goes in the utoken header, read from RequestEnvironment while the request is built, so
// it must still be there when this is called.
QCoro::Task<APIResult> AccountAPI::logout(const QString& uid) {
    CommonRequest r("account", "logout");
    r.userId(uid);
    return r.withParser(std::make_shared<EmptyParser>()).post();
}

QCoro::Task<APIResult> AccountAPI::deleteAccount(const QString& uid, const QString& pwdDigest) {
    CommonRequest r("account", "cancelaccount");
    r.userId(uid).param("pwd", pwdDigest);
    return r.withParser(std::make_shared<EmptyParser>()).post();
}

// Identifies the account by login type, outside user id and access token; unlike deleteAccount it
// sends neither uid nor password.
QCoro::Task<APIResult> AccountAPI::deleteThirdAccount(int loginType, const QString& outsideUserId,
                                                      const QString& accessToken, bool webauth) {
    CommonRequest r("account", "cancelthirdaccount");
    r.param("pt", loginType).param("ptuid", outsideUserId).param("access_token", accessToken).param("webauth", webauth);
    return r.withParser(std::make_shared<EmptyParser>()).post();
}

QCoro::Task<APIResult> AccountAPI::getLoginRecords(const QString& uid) {
    CommonRequest r("account", "loginrecords2");
    r.userId(uid);
    return r.withParser(std::make_shared<LoginRecordListParser>()).post();
}

// The record id goes in "did" and the device id in "v".
QCoro::Task<APIResult> AccountAPI::removeLoginRecord(const QString& uid, qint64 recordId, const QString& deviceId) {
    CommonRequest r("account", "removelogin");
    r.userId(uid).dataId(recordId).value(deviceId);
    return r.withParser(std::make_shared<EmptyParser>()).post();
}
