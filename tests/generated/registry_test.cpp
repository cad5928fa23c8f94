/*
 * Exercises the registry that maps locale names to message tables, and the name rules used to
 * search it. initializeMessages resolves a name to a supported table and registers it, S::load
 * selects the locale, and lookups then use its table with English behind it. Registered tables
 * outlast a single test, so the checks must hold whatever ran earlier in the process.
 */
#include "generated/messages_all.h"
#include "generated/s.h"
#include "utils/app_locale.h"

#include <gtest/gtest.h>

#include "l10n_test_util.h"

using namespace l10n;

TEST(MessageRegistry, InitializeMessagesVerifiesNames) {
    struct Case {
        const char* name;
        bool ok;
        // The name the table is filed under, which can differ from the request: en_US is filed as
        // "en" and zh-TW as "zh_TW". Null marks a refused name.
        const char* registeredAs;
    } cases[] = {
        {"zh_CN", true, "zh_CN"}, {"en_US", true, "en"},  {"zh-TW", true, "zh_TW"},
        {"zh_HK", true, "zh_HK"}, {"zh", false, nullptr}, {"fr", false, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(initializeMessages(QString::fromLatin1(c.name)), c.ok) << c.name;
        if (c.registeredAs) {
            EXPECT_TRUE(registeredLocales().contains(QString::fromLatin1(c.registeredAs))) << c.name;
        }
    }
    // A refused name must leave no entry behind. Plain "zh" is refused as well and does not fall
    // through to zh_CN.
    EXPECT_FALSE(registeredLocales().contains(QStringLiteral("zh")));
    EXPECT_FALSE(registeredLocales().contains(QStringLiteral("fr")));
}

TEST(MessageRegistry, LoadingTwiceBuildsOneTable) {
    ASSERT_TRUE(initializeMessages(QStringLiteral("zh_CN")));
    const QStringList registered = registeredLocales();
    // Holds even if an earlier test has already loaded this table, because the count covers the
    // whole process.
    ASSERT_EQ(tableBuildCount(QStringLiteral("zh_CN")), 1);
    ASSERT_TRUE(initializeMessages(QStringLiteral("zh_CN")));
    // Loading through S takes the same route and must find the existing table instead of building
    // another.
    S::load(AppLocale::fromName(QStringLiteral("zh_CN")));
    EXPECT_EQ(tableBuildCount(QStringLiteral("zh_CN")), 1);
    EXPECT_EQ(registeredLocales(), registered);
}

TEST(MessageRegistry, ExactFindIsCaseSensitive) {
    EXPECT_TRUE(messagesExistFor(QStringLiteral("en")));
    EXPECT_FALSE(messagesExistFor(QStringLiteral("EN")));
    // The exact search does not shorten names, whereas initializeMessages accepts en_US by way of
    // "en".
    EXPECT_FALSE(messagesExistFor(QStringLiteral("en_US")));
    EXPECT_TRUE(initializeMessages(QStringLiteral("EN"))); // through its lower-case language part
}

// A hyphen becomes an underscore and a short region is put in upper case, so "zh-tw" gives "zh_TW"
// and "fil-ph" gives "fil_PH". The longer part in "zh_hant" keeps its case, and "ENGLISH", having
// no separator, comes back unchanged from both functions.
TEST(MessageRegistry, LocaleNameForms) {
    struct Case {
        const char* in;
        const char* canonical;
        const char* language;
    } cases[] = {
        {"C", "en_ISO", "c"},         {"zh-tw", "zh_TW", "zh"},
        {"en", "en", "en"},           {"zh_Hant_TW", "zh_Hant_TW", "zh"},
        {"fil-ph", "fil_PH", "fil"},  {"ENGLISH", "ENGLISH", "ENGLISH"},
        {"zh_hant", "zh_hant", "zh"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(canonicalizedLocale(QString::fromLatin1(c.in)), QString::fromLatin1(c.canonical)) << c.in;
        EXPECT_EQ(shortLocale(QString::fromLatin1(c.in)), QString::fromLatin1(c.language)) << c.in;
    }
    // Deprecated twins are tried after the language part.
    const auto v = verifiedLocale(QStringLiteral("iw_IL"), [](const QString& n) { return n == QLatin1String("he"); });
    // The predicate accepts only "he", so iw_IL and iw must both fail before the twin is found.
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(*v, QStringLiteral("he"));
    // No match gives an empty optional: English is not substituted at this stage.
    EXPECT_FALSE(verifiedLocale(QStringLiteral("fr_FR"), [](const QString& n) { return n == QLatin1String("en"); }));
}

TEST(MessageRegistry, LoadNamesTheLocale) {
    struct Case {
        // The fields are language, script and country, in that order.
        AppLocale locale;
        const char* name;
    } cases[] = {
        {{QStringLiteral("en"), std::nullopt, std::nullopt}, "en"},
        {{QStringLiteral("zh"), std::nullopt, QStringLiteral("CN")}, "zh_CN"},
        {{QStringLiteral("zh"), QStringLiteral("Hant"), QStringLiteral("TW")}, "zh_Hant_TW"},
        {{QStringLiteral("zh"), QStringLiteral("Hant"), QString()}, "zh"},
        {{QStringLiteral("iw"), std::nullopt, QStringLiteral("IL")}, "he_IL"},
        {{QStringLiteral("my"), std::nullopt, QStringLiteral("BU")}, "my_MM"},
    };
    for (const auto& c : cases) {
        // Deprecated codes are replaced in the name, iw by he and BU by MM. An empty country is
        // not the same as an absent one: zh with Hant and "" yields just "zh", without the script.
        S::load(c.locale);
        EXPECT_EQ(S::localeName(), QString::fromLatin1(c.name));
    }
}

TEST(MessageRegistry, LookupFollowsTheLoadedLocale) {
    // English is registered under "en" and found again for "en_US".
    S::load(AppLocale::fromName(QStringLiteral("en_US")));
    // The name stays as requested although the texts come from the table filed under "en".
    EXPECT_EQ(S::localeName(), QStringLiteral("en_US"));
    EXPECT_EQ(S::of().common_cancel(), QStringLiteral("Cancel"));
    EXPECT_EQ(S::of().common_money_space(), QStringLiteral(" "));
    // A key that the Taiwan table lacks falls back to English there.
    S::load(AppLocale::fromName(QStringLiteral("zh_TW")));
    EXPECT_EQ(S::of().select_date(), QStringLiteral("Select Date"));
    // The Taiwan entry exists but is empty, and that counts as an answer: the English single space
    // is not used in its place.
    EXPECT_EQ(S::of().common_money_space(), QString());
}
