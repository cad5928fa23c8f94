/*
 * Holds the locale in use and brings the program into line with it. value() loads it on first use,
 * setValue() replaces it and signals, and chooseLanguage() also stores it. Both paths lead to
 * apply(), which matches the choice to a supported locale, loads the texts, exchanges Qt's own
 * translation and sends LanguageChange last, so that receivers already read the new texts.
 */
#include "core/l10n/language_provider.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QTranslator>

#include "core/l10n/language_manager.h"
#include "generated/l10n.h"
#include "generated/s.h"
#include "utils/log_categories.h"

using l10n::AppLocale;

LanguageProvider& LanguageProvider::instance() {
    // Allocated and not deleted, so no destructor runs during static teardown, when the
    // application object may be gone.
    static LanguageProvider* p = new LanguageProvider();
    return *p;
}

AppLocale LanguageProvider::value() {
    if (!_value) {
        // Set before apply(), so a receiver of LanguageChange that calls value() gets this locale
        // and does not load again. This first use does not emit changed().
        _value = LanguageManager::loadAppLocale();
        apply(*_value);
    }
    return *_value;
}

void LanguageProvider::setValue(const AppLocale& locale) {
    if (_value && *_value == locale) return;
    _value = locale;
    apply(locale);
    Q_EMIT changed(locale);
}

bool LanguageProvider::chooseLanguage(const AppLocale& locale) {
    if (!AppLocalizationDelegate::isSupported(locale)) return false;
    // Stored before setValue(), so slots on changed() that ask LanguageManager already get the new
    // locale.
    LanguageManager::setCurrentLocale(locale);
    setValue(locale);
    return true;
}

void LanguageProvider::apply(const AppLocale& chosen) {
    const AppLocale matched = matchSupportedLocale(chosen);
    // Different choices can match the same supported locale; the texts are then not reloaded,
    // though setValue() still emits changed().
    if (_applied && *_applied == matched) return;
    _applied = matched;
    AppLocalizationDelegate::load(matched);
    installQtTranslations(matched);
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QEvent ev(QEvent::LanguageChange);
        QCoreApplication::sendEvent(app, &ev);
    }
}

void LanguageProvider::installQtTranslations(const AppLocale& matched) {
    // Qt ships one traditional Chinese translation; Hong Kong uses the Taiwan one.
    QString name;
    if (matched.language == QLatin1String("zh")) {
        name =
            matched.country == QStringLiteral("CN") ? QStringLiteral("qtbase_zh_CN") : QStringLiteral("qtbase_zh_TW");
    }
    // The name is empty for languages other than Chinese, so switching between two of those ends
    // here, while leaving Chinese removes the old translator below.
    if (name == _qtTranslationName) return;
    if (QCoreApplication* app = QCoreApplication::instance(); app && _qtTranslator) {
        QCoreApplication::removeTranslator(_qtTranslator);
    }
    delete _qtTranslator;
    _qtTranslator = nullptr;
    // Recorded before loading, so a translation that was not found is not tried again until a
    // different name has been asked for.
    _qtTranslationName = name;
    if (name.isEmpty()) return;
    auto* t = new QTranslator();
    if (!t->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qCWarning(lcCore, "Qt translations %s not found", qPrintable(name));
        delete t;
        return;
    }
    _qtTranslator = t;
    QCoreApplication::installTranslator(t);
}

// The translator and its recorded name are kept together, so the next apply() still knows what is
// installed.
void LanguageProvider::resetForTest() {
    _value.reset();
    _applied.reset();
}
