/*
 * Reads a sign-in answer leniently, leaving a part unset when it is missing or unreadable, and a
 * lone user strictly, throwing ParseError instead.
 */
#include "core/network/parser/login_data_parser.h"

#include "utils/log_categories.h"

std::optional<LoginData> LoginDataParser::parse(const Json* data) {
    if (!data || !data->is_object()) return std::nullopt;
    LoginData out;
    if (auto it = data->find("user"); it != data->end()) {
        if (std::optional<User> u = User::fromJson(*it)) out.user = std::make_shared<User>(std::move(*u));
    }
    // A token that is not text stays unset and is not converted: 123 counts as no token, "123" is
    // taken.
    if (auto it = data->find("token"); it != data->end() && it->is_string()) {
        out.token = QString::fromStdString(it->get<std::string>());
    }
    return out;
}

std::optional<User> UserParser::parse(const Json* data) {
    if (!data) throw ParseError("the answer holds no user");
    std::optional<User> u = User::fromJson(*data);
    if (!u) throw ParseError("the answer's user cannot be read");
    return u;
}
