/*
 * Finds the interface locale and remembers it. loadAppLocale() works from the stored keys, the
 * platform and a fixed default, and does not touch the cache; getCurrentLocaleNoneNull() fills the
 * cache from it once. setCurrentLocale() writes both cache and storage, so later reads in the same
 * run need no storage access. The ChosenLocale service at the end reads through the same cache.
 */
#include "core/l10n/language_manager.h"

#include "utils/core_ports.h"

#include <QLocale>
#include <QStringList>

#include "generated/l10n.h"
#include "utils/kv.h"

using l10n::AppLocale;

namespace language_manager_impl {

const QString kLanguageKey = QStringLiteral("app_language");
const QString kCountryKey = QStringLiteral("app_intl_country_code");
const QString kScriptKey = QStringLiteral("app_intl_script_code");

std::optional<AppLocale>& cached() {
    static std::optional<AppLocale> c;
    return c;
}

std::optional<QString>& platformOverride() {
    static std::optional<QString> p;
    return p;
}

// Makes a stored empty text count as a missing one, so an empty country does not become part of a
// locale.
std::optional<QString> nonEmpty(const std::optional<QString>& s) {
    if (s && !s->isEmpty()) return s;
    return std::nullopt;
}

} // namespace language_manager_impl

using namespace language_manager_impl;

AppLocale LanguageManager::platformLocale() {
    if (platformOverride()) return AppLocale::fromName(*platformOverride());
    // The first entry of the platform's language list wins; the system locale's name stands in
    // when the list is empty.
    const QStringList ui = QLocale::system().uiLanguages();
    return AppLocale::fromName(ui.isEmpty() ? QLocale::system().name() : ui.first());
}

AppLocale LanguageManager::loadAppLocale() {
    const auto language = nonEmpty(KV::getSysString(kLanguageKey));
    // The language key decides whether there is a stored choice: without it, script and country
    // are ignored. A stored combination that is not supported is dropped as a whole, and the
    // platform locale is tried next.
    if (language) {
        const AppLocale stored{*language, nonEmpty(KV::getSysString(kScriptKey)),
                               nonEmpty(KV::getSysString(kCountryKey))};
        if (AppLocalizationDelegate::_isSupported(stored)) return stored;
    }
    const AppLocale platform = platformLocale();
    if (AppLocalizationDelegate::_isSupported(platform)) return platform;
    return AppLocale{QStringLiteral("zh"), std::nullopt, QStringLiteral("CN")};
}

AppLocale LanguageManager::getCurrentLocaleNoneNull() {
    if (!cached()) cached() = loadAppLocale();
    return *cached();
}

void LanguageManager::setCurrentLocale(const AppLocale& locale) {
    cached() = locale;
    KV::saveSysString(kLanguageKey, locale.language);
    // Absent parts must be removed, not skipped. Otherwise changing from zh with country TW to ja
    // without a country would leave TW stored, and the next run would read ja with TW.
    if (const auto country = nonEmpty(locale.country)) {
        KV::saveSysString(kCountryKey, *country);
    } else {
        KV::removeSys(kCountryKey);
    }
    if (const auto script = nonEmpty(locale.script)) {
        KV::saveSysString(kScriptKey, *script);
    } else {
        KV::removeSys(kScriptKey);
    }
}

bool LanguageManager::isChinese() {
    return l10n::replaceDeprecatedLanguage(getCurrentLocaleNoneNull().language) == QLatin1String("zh");
}

void LanguageManager::setPlatformLocaleForTest(const std::optional<QString>& name) { platformOverride() = name; }

// Clears the cache only; the stored keys and a platform locale set for a test stay.
void LanguageManager::resetForTest() { cached().reset(); }

namespace language_manager_impl {

// Asks the manager at each call, so a new choice is seen without installing the service again.
// Both codes come from the normalized locale, and a missing country is given as an empty text.
class ManagerLocale final : public ports::ChosenLocale {
public:
    QString languageCode() const override { return LanguageManager::getCurrentLocaleNoneNull().normalized().language; }
    QString countryCode() const override {
        return LanguageManager::getCurrentLocaleNoneNull().normalized().country.value_or(QString());
    }
};

} // namespace language_manager_impl

using namespace language_manager_impl;

ports::ChosenLocale& LanguageManager::chosenLocale() {
    static language_manager_impl::ManagerLocale locale;
    return locale;
}
