#pragma once

#include <QObject>
#include <optional>

#include "utils/app_locale.h"

class QTranslator;

// The chosen locale as watched state. Its first value comes from LanguageManager::loadAppLocale;
// each new value loads the matching message table and Qt's own texts, and tells every window
// to show its texts again (QEvent::LanguageChange).
class LanguageProvider : public QObject {
    Q_OBJECT
public:
    static LanguageProvider& instance();

    l10n::AppLocale value();
    // Applies the locale when it differs from the current one.
    void setValue(const l10n::AppLocale& locale);
    // The supported locale whose texts are loaded now (nothing before the first apply).
    std::optional<l10n::AppLocale> appliedLocale() const { return _applied; }

    // The settings' language choice: stores and applies a supported locale; false otherwise.
    bool chooseLanguage(const l10n::AppLocale& locale);

    // Tests: forget the value, as at a new start.
    void resetForTest();

Q_SIGNALS:
    void changed(const l10n::AppLocale& locale);

private:
    LanguageProvider() = default;
    void apply(const l10n::AppLocale& chosen);
    void installQtTranslations(const l10n::AppLocale& matched);

    std::optional<l10n::AppLocale> _value;
    std::optional<l10n::AppLocale> _applied;
    QTranslator* _qtTranslator = nullptr;
    QString _qtTranslationName;
};

// The process-wide provider.
inline LanguageProvider& languageProvider() { return LanguageProvider::instance(); }
