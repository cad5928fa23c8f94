#pragma once

#include <QtCore/QString>
#include <optional>

// The checks of the account forms: sign-in, sign-up, verification and passwords.
namespace account_form {

inline constexpr int kPasswordMin = 6;  // after trimming
inline constexpr int kPasswordMax = 20; // untrimmed; the password fields admit no more

// The message of the account field (the same text in every language); none when it passes.
QString emptyAccountMessage();
std::optional<QString> validateAccount(const QString& account);
// Too short when absent or shorter than 6 after trimming; too long above 20 untrimmed.
std::optional<QString> validatePassword(const std::optional<QString>& password);
// The verification code field.
std::optional<QString> validateCode(const QString& code);

// The first "@" stands after the first character.
bool looksLikeEmail(const QString& account);
// 6 (e-mail address) when the account holds "@", else 2 (phone number).
int platformOfAccount(const QString& account);

} // namespace account_form
