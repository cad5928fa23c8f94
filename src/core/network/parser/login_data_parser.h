#pragma once

#include "core/network/parser/abs_parser.h"

#include "bean/login_record.h"
#include "bean/user.h"

#include <QtCore/QMetaType>
#include <memory>
#include <optional>

// The answer of a sign-in, and of a sign-up that signs the user in: either part may be missing.
struct LoginData {
    std::shared_ptr<User> user;
    std::optional<QString> token;
};
Q_DECLARE_METATYPE(LoginData)

// "user" through User's reader and "token" as text; none without a data object.
class LoginDataParser : public AbsParser<LoginData> {
public:
    std::optional<LoginData> parse(const Json* data) override;
};

// A User from data, or from the value under dataKey; an answer without a readable user is a
// format failure.
class UserParser : public AbsParser<User> {
public:
    explicit UserParser(std::optional<QString> key = std::nullopt) { dataKey = std::move(key); }
    std::optional<User> parse(const Json* data) override;
};

// "list" of sign-in records; unreadable ones are skipped, no "list" gives an empty list.
class LoginRecordListParser : public AbsListParser<LoginRecord> {
public:
    std::optional<LoginRecord> parseItem(const Json& item) override { return LoginRecord::fromJson(item); }
};
