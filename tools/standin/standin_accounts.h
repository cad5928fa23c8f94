#pragma once

// Accounts of the stand-in: users with their login methods, salted password digests, tokens
// tied to sign-in records, verification codes with their mailbox, WeChat codes.

#include "standin_server.h"

#include <optional>
#include <string>
#include <vector>

namespace standin {

class Store;

void ensureAccountSchema(Store& s);
// A user (not deleted) whose e-mail address or phone number is the account.
std::optional<Json> findUserByAccount(Store& s, const std::string& account);
bool passwordMatches(Store& s, const Json& row, const std::string& passwordMd5);
void setPassword(Store& s, const std::string& uid, const std::string& passwordMd5);
// A token of a new sign-in record for the calling device ("devid", "Devname").
std::string signInFrom(Store& s, const Call& c, const std::string& uid);
std::string createTokenFor(Store& s, const std::string& userId, long long recordId);
long long addLoginRecord(Store& s, const std::string& uid, const std::string& deviceId, const std::string& name);
void revokeAllTokens(Store& s, const std::string& uid);

// The three characters between account and code in the digest the code request answers.
std::string codeSeparator();
// The WeChat identity of a code made by the QR page; none when unknown, used or expired. Codes
// are taken once.
struct WeChatIdentity {
    std::string openid;
    std::string nickname;
};
std::optional<WeChatIdentity> takeWeChatCode(Store& s, const std::string& code, bool webauth);
// Makes a code for a WeChat identity as the QR page's Authorise does (tests).
std::string makeWeChatCode(Store& s, const std::string& nickname);

// The codes mailed to the account, oldest first.
std::vector<std::string> mailboxCodes(Store& s, const std::string& account);

void registerAccountManageRoutes(StandinServer& server);
void registerWeChatRoutes(StandinServer& server);
void registerWeiboRoutes(StandinServer& server);
// A user registered by Weibo (platform 3) with that Weibo user id; gives the user id.
std::string createWeiboUser(Store& s, const std::string& weiboUid, const std::string& name);
// Whether the token was handed out by the Weibo relay for that Weibo user (and still lives).
bool takeWeiboToken(Store& s, const std::string& token, const std::string& weiboUid);

} // namespace standin
