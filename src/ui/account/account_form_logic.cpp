/*
 * Stateless checks for the account fields. The validators return the message to show, or nullopt
 * when the input passes, so a returned value means failure.
 */
#include "ui/account/account_form_logic.h"

#include "generated/s.h"

namespace account_form {

QString emptyAccountMessage() { return QStringLiteral("账号不能为空"); }

std::optional<QString> validateAccount(const QString& account) {
    if (account.trimmed().isEmpty()) return emptyAccountMessage();
    return std::nullopt;
}

std::optional<QString> validatePassword(const std::optional<QString>& password) {
    // "abc" followed by three blanks has size 6 but trims to 3, so it fails here as too short.
    if (!password || password->trimmed().size() < kPasswordMin) return S::of().input_password_too_short();
    if (password->size() > kPasswordMax) return S::of().input_password_too_long();
    return std::nullopt;
}

std::optional<QString> validateCode(const QString& code) {
    if (code.trimmed().isEmpty()) return QStringLiteral("验证码不能为空");
    return std::nullopt;
}

bool looksLikeEmail(const QString& account) { return account.indexOf(QLatin1Char('@')) > 0; }

int platformOfAccount(const QString& account) { return account.contains(QLatin1Char('@')) ? 6 : 2; }

} // namespace account_form
