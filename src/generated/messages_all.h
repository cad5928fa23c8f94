#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Message catalogues: which locales have one, registration under a verified name, and the lookup
// that every accessor of S goes through.
namespace l10n {

class MessageLookup;

// The locale names that have a catalogue, in order: "en", "zh_CN", "zh_HK", "zh_TW".
const QStringList& catalogueLocales();

// "zh-tw" -> "zh_TW", "C" -> "en_ISO"; short or unseparated names unchanged.
QString canonicalizedLocale(const QString& name);
// The language part in lower case ("en_US" -> "en").
QString shortLocale(const QString& name);
// The name itself, else the first derived form that passes the test (canonical form, language
// alone, deprecated twins, "fallback"); nothing when none does.
std::optional<QString> verifiedLocale(const QString& name, const std::function<bool(const QString&)>& test);

// Registers the catalogue that fits the name; false when none does. Loading a name again
// registers and builds nothing.
bool initializeMessages(const QString& localeName);

// The catalogue whose locale name is exactly this one, built on first use; nothing otherwise.
const MessageLookup* findExact(const QString& localeName);
bool messagesExistFor(const QString& localeName);
const MessageLookup* findGeneratedMessagesFor(const QString& localeName);

// The process-wide locale of every lookup ("en_US" until set).
QString defaultLocale();
void setDefaultLocale(const QString& localeName);

// The text of a key in the default locale with the values put in, else the English text.
QString message(int key, const QString* values = nullptr, int count = 0);

// For checks: the names registered so far, and how often a locale's table was built.
QStringList registeredLocales();
int tableBuildCount(const QString& localeName);

} // namespace l10n
