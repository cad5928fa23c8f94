/*
 * Converts between locale names and their language, script and country parts, and maps outdated
 * codes to current ones. fromName() splits a name and name() joins the parts again; normalized()
 * is a separate step that neither of them runs.
 */
#include "utils/app_locale.h"

#include <QStringList>

namespace l10n {

QString replaceDeprecatedLanguage(const QString& language) {
    static const struct {
        const char* from;
        const char* to;
    } kLanguages[] = {
        {"in", "id"}, {"iw", "he"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"},
    };
    for (const auto& r : kLanguages) {
        // The comparison is exact and case-sensitive: "iw" is replaced, "IW" is not.
        if (language == QLatin1String(r.from)) return QString::fromLatin1(r.to);
    }
    return language;
}

QString replaceDeprecatedRegion(const QString& region) {
    static const struct {
        const char* from;
        const char* to;
    } kRegions[] = {
        {"BU", "MM"}, {"DD", "DE"}, {"FX", "FR"}, {"TP", "TL"}, {"YD", "YE"}, {"ZR", "CD"},
    };
    for (const auto& r : kRegions) {
        if (region == QLatin1String(r.from)) return QString::fromLatin1(r.to);
    }
    return region;
}

AppLocale AppLocale::normalized() const {
    // Works on a copy, and the script passes through unchanged.
    AppLocale out = *this;
    out.language = replaceDeprecatedLanguage(language);
    if (country) out.country = replaceDeprecatedRegion(*country);
    return out;
}

QString AppLocale::name() const {
    QString out = language;
    if (script && !script->isEmpty()) out += QLatin1Char('_') + *script;
    if (country && !country->isEmpty()) out += QLatin1Char('_') + *country;
    return out;
}

AppLocale AppLocale::fromName(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('-'), QLatin1Char('_'));
    // Drop an encoding or modifier ("en_US.UTF-8", "de_DE@euro").
    const qsizetype cut = n.indexOf(QLatin1Char('.'));
    if (cut >= 0) n.truncate(cut);
    const qsizetype at = n.indexOf(QLatin1Char('@'));
    if (at >= 0) n.truncate(at);
    const QStringList parts = n.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    AppLocale out;
    // An empty name, or one made of separators alone, gives a locale with an empty language.
    if (parts.isEmpty()) return out;
    out.language = parts[0];
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // A script is taken only before the country. "zh_Hant_TW" gives script "Hant" and country
        // "TW"; in "en_US_POSIX" the country is already set, so "POSIX" is ignored.
        if (parts[i].size() == 4 && !out.script && !out.country) {
            out.script = parts[i];
        } else if (!out.country) {
            out.country = parts[i];
        }
    }
    return out;
}

} // namespace l10n
