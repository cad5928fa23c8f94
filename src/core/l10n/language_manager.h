#pragma once

#include <optional>

#include "utils/app_locale.h"

// The locale the user chose, kept in the system settings (app_language, app_intl_country_code,
// app_intl_script_code) and cached for the run.
namespace ports {
class ChosenLocale;
}

class LanguageManager {
public:
    // The chosen locale as a service (installed by installServices()).
    static ports::ChosenLocale& chosenLocale();
    // The stored choice when supported, else the platform locale when supported, else zh_CN.
    static l10n::AppLocale loadAppLocale();
    // The cached choice; computed by loadAppLocale on first use.
    static l10n::AppLocale getCurrentLocaleNoneNull();
    // Caches the locale and stores its parts; a missing country or script removes its key.
    static void setCurrentLocale(const l10n::AppLocale& locale);
    // Whether the interface is Chinese (language "zh" after deprecated codes are replaced).
    static bool isChinese();

    // The platform's first locale, with its script and country.
    static l10n::AppLocale platformLocale();

    // Tests: a platform locale by name ("ja_JP"; nothing gives the real one) and an empty cache.
    static void setPlatformLocaleForTest(const std::optional<QString>& name);
    static void resetForTest();
};
