/*
 * Switches the whole process to a locale: the catalogue is registered, then the message default
 * and Qt's default locale are set to the same canonical name.
 */
#include <QLocale>

#include "generated/messages_all.h"
#include "generated/s.h"
#include "utils/app_locale.h"

const S& S::of() {
    static const S instance;
    return instance;
}

const S& S::load(const l10n::AppLocale& locale) {
    const l10n::AppLocale normalized = locale.normalized();
    const QString name =
        (normalized.country && normalized.country->isEmpty()) ? normalized.language : normalized.name();
    const QString canonical = l10n::canonicalizedLocale(name);
    // The result is ignored: without a fitting catalogue the default still changes and texts come
    // from the English table.
    l10n::initializeMessages(canonical);
    l10n::setDefaultLocale(canonical);
    QLocale::setDefault(QLocale(canonical));
    return of();
}

QString S::localeName() { return l10n::defaultLocale(); }
