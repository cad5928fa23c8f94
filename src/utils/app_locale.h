#pragma once

#include <QString>
#include <optional>

namespace l10n {

// A locale as the program keeps it: a language code, an optional script and an optional country.
struct AppLocale {
    QString language;
    std::optional<QString> script;
    std::optional<QString> country;

    // Deprecated language and region codes replaced by their current ones.
    AppLocale normalized() const;
    // Language, script and country joined by "_", absent parts left out ("en", "zh_CN", "zh_Hant_TW").
    QString name() const;
    // Parses "zh_Hant_TW", "zh-TW", "en"; a four-letter part is the script.
    static AppLocale fromName(const QString& name);

    friend bool operator==(const AppLocale&, const AppLocale&) = default;
};

// The current code of a deprecated language code ("iw" -> "he"), other codes unchanged.
QString replaceDeprecatedLanguage(const QString& language);
// The current code of a deprecated region code ("BU" -> "MM"), other codes unchanged.
QString replaceDeprecatedRegion(const QString& region);

} // namespace l10n
