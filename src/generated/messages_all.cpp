/*
 * Finds the text of a numbered key in the process-wide default locale and falls back to the first
 * table when that locale has no catalogue or its catalogue lacks the key. Catalogues are built
 * lazily, one for each compiled table, and stay in a static store; the registry holds plain
 * pointers into it under the names that were initialized. message resolves the default locale
 * against the registry and remembers the outcome, so a locale has to be registered with
 * initializeMessages before its texts can appear.
 */
#include "generated/messages_all.h"

#include <QHash>
#include <memory>
#include <vector>

#include "generated/message_data.h"

namespace l10n {

// The catalogue of one locale: every key's entry, or none where the table lacks the key.
class MessageLookup {
public:
    // Turns the sparse entry list into a direct index by key. It keeps pointers into the compiled
    // table instead of copies, so the table has to outlive the lookup, and each entry's key has to
    // be below kMessageKeyCount.
    explicit MessageLookup(const MessageTableData& data)
        : localeName(QString::fromLatin1(data.localeName)), table(data), byKey(size_t(kMessageKeyCount), nullptr) {
        for (int i = 0; i < data.count; ++i)
            byKey[data.entries[i].key] = &data.entries[i];
    }
    QString localeName;
    const MessageTableData& table;
    std::vector<const MessageEntry*> byKey;
};

namespace messages_all_impl {

struct Catalogues {
    std::unique_ptr<MessageLookup> tables[4];
    int builds[4] = {0, 0, 0, 0};
};

Catalogues& catalogues() {
    static Catalogues c;
    return c;
}

// The composite lookup: registered catalogues by name, and the previous lookup's locale.
struct Registry {
    QHash<QString, const MessageLookup*> available;
    QString lastLocale;
    // May be null while cached is true: that records a locale for which nothing was registered, so
    // the search is not repeated for every text.
    const MessageLookup* lastCatalogue = nullptr;
    bool cached = false;
};

// Stays null until the first initializeMessages call that finds a fitting name; until then message
// uses the first table.
std::unique_ptr<Registry>& registry() {
    static std::unique_ptr<Registry> r;
    return r;
}

QString& defaultLocaleRef() {
    static QString name = QStringLiteral("en_US");
    return name;
}

// Accepts a separator only after a language of two or three characters: "zh-TW" gives 2, "fil_PH"
// gives 3, and "en" gives -1.
qsizetype separatorIndex(const QString& name) {
    if (name.size() < 3) return -1;
    if (name[2] == QLatin1Char('-') || name[2] == QLatin1Char('_')) return 2;
    if (name.size() >= 4 && (name[3] == QLatin1Char('-') || name[3] == QLatin1Char('_'))) return 3;
    return -1;
}

// Each pair is listed in both directions, so a name is found whichever of the two spellings was
// registered. Only a whole name matches: "iw" becomes "he", but "iw_IL" comes back unchanged.
QString deprecatedTwin(const QString& name) {
    static const char* const kPairs[][2] = {{"iw", "he"}, {"he", "iw"}, {"fil", "tl"}, {"tl", "fil"},
                                            {"id", "in"}, {"in", "id"}, {"no", "nb"},  {"nb", "no"}};
    for (const auto& p : kPairs) {
        if (name == QLatin1String(p[0])) return QString::fromLatin1(p[1]);
    }
    return name;
}

QString substitute(const MessageTableData& t, const MessageEntry& e, const QString* values, int count) {
    const char16_t* text = t.textOf(e);
    QString out;
    out.reserve(e.length + 16 * count);
    for (int i = 0; i < e.length; ++i) {
        const char16_t c = text[i];
        // Code units 0x11 to 0x1F are places for values: 0x12 stands for value 2 and takes
        // values[1]. A place beyond count is dropped from the text.
        if (c > 0x10 && c < 0x20) {
            if (c - 0x10 <= count) out += values[c - 0x11];
        } else {
            out += QChar(c);
        }
    }
    return out;
}

QString plain(const MessageTableData& t, const MessageEntry& e) {
    // Wraps the table's own characters without copying them, which is valid only as long as the
    // table's text stays in memory.
    return QString::fromRawData(reinterpret_cast<const QChar*>(t.textOf(e)), e.length);
}

} // namespace messages_all_impl

using namespace messages_all_impl;

const QStringList& catalogueLocales() {
    static const QStringList names = {QStringLiteral("en"), QStringLiteral("zh_CN"), QStringLiteral("zh_HK"),
                                      QStringLiteral("zh_TW")};
    return names;
}

QString canonicalizedLocale(const QString& name) {
    if (name == QLatin1String("C")) return QStringLiteral("en_ISO");
    if (name.size() < 5) return name;
    const qsizetype sep = separatorIndex(name);
    if (sep < 0) return name;
    const QString language = name.left(sep);
    QString region = name.mid(sep + 1);
    // Only a region of up to three characters is upper-cased, so "zh-tw" becomes "zh_TW" while the
    // longer part of "zh-Hant" keeps its case and gives "zh_Hant".
    if (region.size() <= 3) region = region.toUpper();
    return language + QLatin1Char('_') + region;
}

QString shortLocale(const QString& name) {
    const qsizetype sep = separatorIndex(name);
    if (sep < 0) return name.size() < 4 ? name.toLower() : name;
    return name.left(sep).toLower();
}

std::optional<QString> verifiedLocale(const QString& name, const std::function<bool(const QString&)>& test) {
    // The name as given is tried before any derived form. With the catalogue names as the test,
    // "en_US" fails, its canonical form fails too, and the language "en" passes; "zh_SG" finds
    // nothing, because there is no plain "zh".
    if (test(name)) return name;
    const QString canonical = canonicalizedLocale(name);
    const QString language = shortLocale(name);
    const QString candidates[] = {canonical,
                                  language,
                                  deprecatedTwin(name),
                                  deprecatedTwin(language),
                                  deprecatedTwin(canonical),
                                  QStringLiteral("fallback")};
    for (const QString& c : candidates) {
        if (test(c)) return c;
    }
    return std::nullopt;
}

const MessageLookup* findExact(const QString& localeName) {
    const QStringList& names = catalogueLocales();
    // One index serves the names, kMessageTables and the built catalogues, so all three have to
    // keep the same order. A new locale needs an entry in each and a larger array in Catalogues.
    for (int i = 0; i < names.size() && i < kMessageTableCount; ++i) {
        if (localeName != names[i]) continue;
        Catalogues& c = catalogues();
        if (!c.tables[i]) {
            c.tables[i] = std::make_unique<MessageLookup>(kMessageTables[i]);
            ++c.builds[i];
        }
        return c.tables[i].get();
    }
    return nullptr;
}

// Testing a name builds its catalogue as a side effect; an exception during that build counts as
// no catalogue.
bool messagesExistFor(const QString& localeName) {
    try {
        return findExact(localeName) != nullptr;
    } catch (...) {
        return false;
    }
}

const MessageLookup* findGeneratedMessagesFor(const QString& localeName) {
    const auto verified = verifiedLocale(localeName, messagesExistFor);
    return verified ? findExact(*verified) : nullptr;
}

bool initializeMessages(const QString& localeName) {
    // This test compares names only, so no table is built for a name that turns out to have been
    // registered already.
    const auto verified = verifiedLocale(localeName, [](const QString& n) { return catalogueLocales().contains(n); });
    if (!verified) return false;
    auto& r = registry();
    if (!r) r = std::make_unique<Registry>();
    if (!r->available.contains(*verified)) {
        const QString canonical = canonicalizedLocale(*verified);
        if (const MessageLookup* found = findGeneratedMessagesFor(canonical)) {
            r->available.insert(*verified, found);
            // Registered under both spellings, so a later lookup succeeds with the verified name
            // or its canonical form.
            r->available.insert(canonical, found);
            r->cached = false; // a locale that found nothing before may find this one now
        }
    }
    return true;
}

QString defaultLocale() { return defaultLocaleRef(); }

void setDefaultLocale(const QString& localeName) { defaultLocaleRef() = localeName; }

QString message(int key, const QString* values, int count) {
    const MessageLookup* catalogue = nullptr;
    if (auto& r = registry()) {
        const QString& locale = defaultLocaleRef();
        // setDefaultLocale does not touch the cache; comparing the remembered name with the
        // current one is what notices the change.
        if (r->cached && r->lastLocale == locale) {
            catalogue = r->lastCatalogue;
        } else {
            const auto verified = verifiedLocale(locale, [&r](const QString& n) { return r->available.contains(n); });
            catalogue = verified ? r->available.value(*verified) : nullptr;
            r->lastLocale = locale;
            r->lastCatalogue = catalogue;
            r->cached = true;
        }
    }
    if (key < 0 || key >= kMessageKeyCount) return QString();
    const MessageEntry* entry = catalogue ? catalogue->byKey[size_t(key)] : nullptr;
    const MessageTableData& table = entry ? catalogue->table : kMessageTables[0];
    // The first table holds every key in key order, so the key itself is the index. This works for
    // no other table, which may have gaps.
    if (!entry) entry = &table.entries[key];
    return count > 0 ? substitute(table, *entry, values, count) : plain(table, *entry);
}

QStringList registeredLocales() {
    QStringList out;
    if (const auto& r = registry()) out = r->available.keys();
    out.sort();
    return out;
}

// Reads the counter that findExact raises, so it shows 0 before the first use of a table and for
// an unknown name.
int tableBuildCount(const QString& localeName) {
    const qsizetype i = catalogueLocales().indexOf(localeName);
    return i < 0 ? 0 : catalogues().builds[i];
}

} // namespace l10n
