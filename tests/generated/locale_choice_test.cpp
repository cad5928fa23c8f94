/*
 * Follows a language choice from the stored settings and the platform locale, through
 * LanguageManager and matchSupportedLocale, to the texts that windows show. LanguageManager keeps
 * the current locale in a cache, and languageProvider changes the choice, stores it and notifies
 * widgets. Both hold state for the whole process, so the fixture resets them around the tests. The
 * last test loads a table directly to check how single keys fall back.
 */
#include "core/l10n/language_manager.h"
#include "core/l10n/language_provider.h"
#include "generated/l10n.h"
#include "generated/s.h"
#include "support/test_env.h"
#include "utils/kv.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include "l10n_test_util.h"

using l10n::AppLocale;

namespace locale_choice_test_impl {

AppLocale loc(const char* name) { return AppLocale::fromName(QString::fromLatin1(name)); }

// The three stored parts of a locale. A null pointer means that the part is not stored, while ""
// is a stored empty text.
struct Stored {
    const char* language;
    const char* country;
    const char* script;
};

// Writes all three parts on every call. The cases of a table share one store, so null must clear
// what an earlier case left: "en" after zh, TW and Hant has to load as plain "en".
void store(const Stored& s) {
    const auto opt = [](const char* v) { return v ? std::optional<QString>(QString::fromLatin1(v)) : std::nullopt; };
    KV::saveSysString(QStringLiteral("app_language"), opt(s.language));
    KV::saveSysString(QStringLiteral("app_intl_country_code"), opt(s.country));
    KV::saveSysString(QStringLiteral("app_intl_script_code"), opt(s.script));
}

class LocaleChoice : public ::testing::Test {
protected:
    void SetUp() override { LanguageManager::resetForTest(); }
    // The platform override goes first, so that nothing read after the reset can still see it.
    void TearDown() override {
        LanguageManager::setPlatformLocaleForTest(std::nullopt);
        LanguageManager::resetForTest();
        languageProvider().resetForTest();
    }
    // As a fixture member it is constructed before SetUp and destroyed after TearDown, so it
    // outlives both resets.
    testenv::ScopedDataDir dir;
};

} // namespace locale_choice_test_impl

using namespace locale_choice_test_impl;

// A stored "fr" is not accepted, so the platform locale decides: en_GB is taken, while ja_JP is
// passed over too and leaves zh_CN. An empty stored language also yields to the platform, even
// with a country beside it.
TEST_F(LocaleChoice, StoredChoiceThenPlatformThenSimplifiedChinese) {
    struct Case {
        Stored stored;
        const char* platform;
        const char* chosen;  // loadAppLocale
        const char* matched; // the table's locale
    } cases[] = {
        {{nullptr, nullptr, nullptr}, "ja_JP", "zh_CN", "zh_CN"},
        {{"fr", nullptr, nullptr}, "en_GB", "en_GB", "en"},
        {{"fr", "FR", nullptr}, "ja_JP", "zh_CN", "zh_CN"},
        {{"", "TW", nullptr}, "zh_Hant_TW", "zh_Hant_TW", "zh_TW"},
        {{"zh", "HK", nullptr}, "en_US", "zh_HK", "zh_HK"},
        {{"zh", "MO", nullptr}, "en_US", "zh_MO", "zh_CN"},
        {{"zh", nullptr, "Hant"}, "en_US", "zh_Hant", "zh_CN"},
        {{"zh", "TW", "Hant"}, "en_US", "zh_Hant_TW", "zh_TW"},
        {{"en", nullptr, nullptr}, "zh_CN", "en", "en"},
        {{nullptr, nullptr, nullptr}, "zh_SG", "zh_SG", "zh_CN"},
        {{nullptr, nullptr, nullptr}, "zh_Hant_HK", "zh_Hant_HK", "zh_HK"},
    };
    for (const auto& c : cases) {
        store(c.stored);
        LanguageManager::setPlatformLocaleForTest(QString::fromLatin1(c.platform));
        // No reset happens between the cases, so loadAppLocale has to read the store and the
        // platform afresh on each call.
        const AppLocale chosen = LanguageManager::loadAppLocale();
        EXPECT_EQ(chosen.name(), QString::fromLatin1(c.chosen)) << c.platform;
        // Matching is a second step that leaves the chosen locale whole. The country decides
        // between the Chinese tables: zh_Hant_TW gets zh_TW, but zh_Hant without a country and
        // zh_MO both get zh_CN.
        EXPECT_EQ(matchSupportedLocale(chosen).name(), QString::fromLatin1(c.matched)) << c.chosen;
    }
}

TEST_F(LocaleChoice, CacheKeepsThePlatformLocaleWhole) {
    LanguageManager::setPlatformLocaleForTest(QStringLiteral("zh_Hant_TW"));
    // The first read fills the cache, and the script stays in the name instead of being cut down
    // to the table's zh_TW.
    EXPECT_EQ(LanguageManager::getCurrentLocaleNoneNull().name(), QStringLiteral("zh_Hant_TW"));
    EXPECT_TRUE(LanguageManager::isChinese());
    // The cache holds until the setter replaces it.
    LanguageManager::setPlatformLocaleForTest(QStringLiteral("en_US"));
    EXPECT_EQ(LanguageManager::getCurrentLocaleNoneNull().name(), QStringLiteral("zh_Hant_TW"));
}

TEST_F(LocaleChoice, ChoosingStoresTheLanguageAndRemovesMissingParts) {
    store({"zh", "TW", "Hant"});
    // "en" has neither country nor script. If the old TW and Hant stayed in the store, the next
    // start would combine them with the new language.
    ASSERT_TRUE(languageProvider().chooseLanguage(loc("en")));
    EXPECT_EQ(KV::getSysString(QStringLiteral("app_language")), QStringLiteral("en"));
    EXPECT_FALSE(KV::containsKey(QStringLiteral("app_intl_country_code")));
    EXPECT_FALSE(KV::containsKey(QStringLiteral("app_intl_script_code")));
    EXPECT_EQ(LanguageManager::getCurrentLocaleNoneNull().name(), QStringLiteral("en"));

    // The next start takes the stored choice over the platform locale.
    LanguageManager::resetForTest();
    // Together with the cache reset this imitates a new process: the choice has to survive the
    // closing of the store.
    KV::closeForTest();
    // Differs from the stored "en" and equals the final default, so the "en" below can only come
    // from the store.
    LanguageManager::setPlatformLocaleForTest(QStringLiteral("zh_CN"));
    EXPECT_EQ(LanguageManager::loadAppLocale().name(), QStringLiteral("en"));

    ASSERT_TRUE(languageProvider().chooseLanguage(loc("zh_HK")));
    EXPECT_EQ(KV::getSysString(QStringLiteral("app_language")), QStringLiteral("zh"));
    EXPECT_EQ(KV::getSysString(QStringLiteral("app_intl_country_code")), QStringLiteral("HK"));
    // An unsupported language is refused with false, and the earlier choice stays stored.
    EXPECT_FALSE(languageProvider().chooseLanguage(loc("fr")));
    EXPECT_EQ(KV::getSysString(QStringLiteral("app_language")), QStringLiteral("zh"));
}

namespace locale_choice_test_impl {

// Counts language change events and keeps a text read during the latest one.
class LanguageWatcher : public QWidget {
public:
    int changes = 0;
    QString seen;

protected:
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::LanguageChange) {
            ++changes;
            // Read inside the handler on purpose: it shows that the new table is already loaded
            // when the event arrives.
            seen = S::of().budget_left_average(QStringLiteral("9"));
        }
        QWidget::changeEvent(e);
    }
};

} // namespace locale_choice_test_impl

using namespace locale_choice_test_impl;

TEST_F(LocaleChoice, ChangingTheLanguageTellsTheWindowsAndLoadsItsTexts) {
    // Starts from English so that the switch to zh_CN below is a real change.
    languageProvider().setValue(loc("en"));
    LanguageWatcher window;
    auto* child = new LanguageWatcher();
    // Hands ownership to the window, which deletes the child when it goes out of scope.
    child->setParent(&window);
    window.show();
    // Delivers events still pending from the setup before the counters are cleared, so that they
    // are not counted as the switch.
    QCoreApplication::processEvents();
    window.changes = child->changes = 0;

    languageProvider().setValue(loc("zh_CN"));
    // Waits for both widgets, because the child must be told as well as the top-level window.
    ASSERT_TRUE(testenv::waitUntil([&] { return window.changes > 0 && child->changes > 0; }));
    EXPECT_EQ(window.seen, QStringLiteral("剩余日均:9"));
    EXPECT_EQ(S::localeName(), QStringLiteral("zh_CN"));
    // Qt's own texts follow: its simplified Chinese translation is installed.
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));

    // Hong Kong reads the traditional Chinese Qt texts.
    languageProvider().setValue(loc("zh_HK"));
    const QString hk = QCoreApplication::translate("QPlatformTheme", "Cancel");
    languageProvider().setValue(loc("zh_TW"));
    // Comparing the two locales with each other avoids fixing the wording of Qt's translation.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), hk);

    languageProvider().setValue(loc("en_US"));
    // translate() returns the source text when no translation matches, so the Chinese one must no
    // longer be in effect.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    EXPECT_EQ(S::of().budget_left_average(QStringLiteral("9")), QStringLiteral("Avg. Daily Left:9"));
}

TEST_F(LocaleChoice, SimplifiedChineseTableAnswersAndFallsBackPerKey) {
    S::load(loc("zh_CN"));
    struct Case {
        // Evaluated while the array is built, so S::load has to come before it. The value "{1}" in
        // the last case must appear as typed and not be taken for a slot.
        QString got;
        const char* want;
    } cases[] = {
        {S::of().common_money_space(), ""},                                     // empty entry: nothing shown
        {S::of().common_month(), "月"},                                         // empty in English only
        {S::of().repeattask_repeat_error(), "Please select a recurring cycle"}, // no entry: the English text
        {S::of().budget_total_flag(QStringLiteral("35.20")), "有 35.20 支出不计入预算"},
        {S::of().batch_modify_count(QStringLiteral("{1}")), "共 {1} 笔账单"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, QString::fromUtf8(c.want));
}
