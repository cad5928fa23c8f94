/*
 * Maps any requested locale onto one of four fixed ones by running ever looser comparisons over
 * the same ordered list, so list order decides ties. The delegate answers a narrower question,
 * whether the language is covered at all, and passes loading on to S.
 */
#include "generated/l10n.h"

#include "generated/s.h"

using l10n::AppLocale;

const QList<AppLocale>& supportedLocales() {
    static const QList<AppLocale> list = {
        {QStringLiteral("en"), std::nullopt, std::nullopt},
        {QStringLiteral("zh"), std::nullopt, QStringLiteral("CN")},
        {QStringLiteral("zh"), std::nullopt, QStringLiteral("HK")},
        {QStringLiteral("zh"), std::nullopt, QStringLiteral("TW")},
    };
    return list;
}

namespace l10n_impl {

// Treats a missing part and an empty one as equal, so the comparisons below need no separate case
// for an unset script or country.
QString part(const std::optional<QString>& p) { return p.value_or(QString()); }

} // namespace l10n_impl

using namespace l10n_impl;

AppLocale matchSupportedLocale(const AppLocale& chosen) {
    const AppLocale c = chosen.normalized();
    const QList<AppLocale>& list = supportedLocales();
    const auto find = [&](auto&& pred) -> const AppLocale* {
        for (const AppLocale& s : list) {
            if (pred(s)) return &s;
        }
        return nullptr;
    };
    const QString script = part(c.script);
    const QString country = part(c.country);
    const auto sameLanguage = [&](const AppLocale& s) { return s.language == c.language; };
    // The exact test includes the script, so a chosen zh with script Hant and country TW fails
    // here, finds no entry with a script either, and is matched by country below as zh_TW.
    if (auto* s = find([&](const AppLocale& s) {
            return sameLanguage(s) && part(s.script) == script && part(s.country) == country;
        }))
        return *s;
    if (!script.isEmpty()) {
        if (auto* s = find([&](const AppLocale& s) { return sameLanguage(s) && part(s.script) == script; })) return *s;
    }
    if (!country.isEmpty()) {
        if (auto* s = find([&](const AppLocale& s) { return sameLanguage(s) && part(s.country) == country; }))
            return *s;
    }
    // A chosen zh_SG ends here with zh_CN, the first zh of the list, while fr_HK finds no fr and
    // gets zh_HK by country alone.
    if (auto* s = find(sameLanguage)) return *s;
    if (!country.isEmpty()) {
        if (auto* s = find([&](const AppLocale& s) { return part(s.country) == country; })) return *s;
    }
    return list.first();
}

bool AppLocalizationDelegate::_isSupported(const AppLocale& locale) {
    // Both sides go through the replacement, so an old and a new code of one language compare
    // equal.
    const QString language = l10n::replaceDeprecatedLanguage(locale.language);
    for (const AppLocale& s : supportedLocales()) {
        if (l10n::replaceDeprecatedLanguage(s.language) == language) return true;
    }
    return false;
}

const S& AppLocalizationDelegate::load(const AppLocale& locale) { return S::load(locale); }
