#pragma once

#include <QList>

#include "utils/app_locale.h"

class S;

// The locales the program speaks, in matching order: en, zh_CN, zh_HK, zh_TW.
const QList<l10n::AppLocale>& supportedLocales();

// The supported locale that best fits a chosen one: same language, script and country; else
// language and script; else language and country; else the first of the language; else the
// first with the country; else en.
l10n::AppLocale matchSupportedLocale(const l10n::AppLocale& chosen);

// Tells which locales the program has texts for and loads them.
class AppLocalizationDelegate {
public:
    static bool isSupported(const l10n::AppLocale& locale) { return _isSupported(locale); }
    // The language (deprecated codes replaced) is that of a supported locale; script and
    // country are not compared.
    static bool _isSupported(const l10n::AppLocale& locale);
    static const S& load(const l10n::AppLocale& locale);
    static bool shouldReload() { return false; }
};
