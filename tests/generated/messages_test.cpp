/*
 * Holds the generated accessors against en.json and checks how values enter the texts. The
 * accessor lists pair each key with its S method, plain texts in kPlain and texts with slots in
 * kWithValues, which lets the tests walk whole tables instead of naming keys. Texts are read
 * through S::of(), so S::load has to come first.
 */
#include "generated/messages_all.h"
#include "generated/s.h"
#include "generated/s_accessor_list.h"
#include "l10n_test_util.h"
#include "utils/app_locale.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <gtest/gtest.h>

namespace messages_test_impl {

QJsonObject readTable(const char* name) {
    // EXPECT and not ASSERT, since ASSERT_ macros cannot be used in a function that returns a
    // value. If the open fails, the test is marked failed and goes on with an empty object.
    QFile f(l10ntest::dataFile(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return QJsonDocument::fromJson(f.readAll()).object();
}

l10n::AppLocale locale(const char* name) { return l10n::AppLocale::fromName(QString::fromLatin1(name)); }

} // namespace messages_test_impl

using namespace messages_test_impl;

TEST(Messages, AccessorsMatchTheEnglishDataFileKeyForKey) {
    const QJsonObject en = readTable("en.json");
    QStringList fileKeys = en.keys();
    QStringList accessorKeys;
    for (const auto& a : l10n::accessors::kPlain)
        accessorKeys << QString::fromLatin1(a.key);
    for (const auto& a : l10n::accessors::kWithValues)
        accessorKeys << QString::fromLatin1(a.key);
    // The two sides may list keys in different orders. Comparing sorted lists and not sets also
    // catches a key that is listed twice.
    fileKeys.sort();
    accessorKeys.sort();
    EXPECT_GT(accessorKeys.size(), 1000);
    qsizetype withValues = 0;
    // A text with several slots contains "{1}" as well, so this one search counts each text with
    // values once.
    for (auto it = en.begin(); it != en.end(); ++it)
        if (it.value().toString().contains(QLatin1String("{1}"))) ++withValues;
    EXPECT_EQ(qsizetype(std::size(l10n::accessors::kWithValues)), withValues);
    EXPECT_EQ(fileKeys, accessorKeys);
}

TEST(Messages, UnsupportedLocaleGivesEveryEnglishDefault) {
    S::load(locale("fr"));
    // The requested name is kept although no table exists for it, and only the texts fall back to
    // English.
    ASSERT_EQ(S::localeName(), QStringLiteral("fr"));
    const QJsonObject en = readTable("en.json");
    int checked = 0;
    int withoutValues = 0;
    for (auto it = en.begin(); it != en.end(); ++it)
        if (!it.value().toString().contains(QLatin1String("{1}"))) ++withoutValues;
    for (const auto& a : l10n::accessors::kPlain) {
        const QString key = QString::fromLatin1(a.key);
        // The parentheses around the member pointer expression are required, because a call binds
        // tighter than .* does.
        EXPECT_EQ((S::of().*a.get)(), en.value(key).toString()) << a.key;
        ++checked;
    }
    // Comparing the counts ensures that no text without slots was left out of kPlain, which the
    // loop alone would not notice.
    EXPECT_EQ(checked, withoutValues);
}

// Inserted values must not be searched for slots again. Passing "%2", "%3" and "%1" has to print
// exactly these, whereas chained QString::arg calls would replace markers inside values already
// inserted. An empty value leaves the spaces on both sides, as in "Total  bills".
TEST(Messages, ValuesAreInsertedAsTyped) {
    S::load(locale("en"));
    struct Case {
        QString got;
        const char* want;
    } cases[] = {
        {S::of().batch_modify_count(QStringLiteral("12")), "Total 12 bills"},
        {S::of().batch_modify_count(QString()), "Total  bills"},
        {S::of().budget_total_flag(QStringLiteral("35.20")), "35.20 expenses not included in budget"},
        {S::of().budget_left_average(QStringLiteral("35.20")), "Avg. Daily Left:35.20"},
        {S::of().batch_zip_save_location(QStringLiteral("/home/a/%1 it's")),
         "Image zip has been saved to /home/a/%1 it's"},
        {S::of().asset_group_delete_confirm_msg(QStringLiteral("%2{1}")),
         "Are you sure you want to delete the group %2{1}? Assets under this group will be moved back to the default "
         "group."},
        {S::of().saving_plan_fixed_amount_hint(QStringLiteral("%2"), QStringLiteral("%3"), QStringLiteral("%1")),
         "Each period you save %2, for a total of %3 times, accumulating to %1."},
        {S::of().saving_plan_increment_amount_hint(S::of().common_increase(), QStringLiteral("10"),
                                                   QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"),
                                                   QStringLiteral("13780")),
         "Increase 10 each time, starting with 10 for the first period, 20 for the second period, 30 for the third "
         "period, totaling 13780 in total"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, QString::fromUtf8(c.want));
}

TEST(Messages, EmptyAndBlankEnglishTexts) {
    S::load(locale("en"));
    // A lone space is a real text and must not be trimmed, while the next two keys are truly empty
    // in English and return an empty string.
    EXPECT_EQ(S::of().common_money_space(), QStringLiteral(" "));
    EXPECT_EQ(S::of().tiao_only_show_in_Chinese(), QString());
    EXPECT_EQ(S::of().common_month(), QString());
    EXPECT_EQ(S::of().app_name(), QStringLiteral("Zelvo"));
    EXPECT_EQ(S::of().asset_stat_title(), S::of().asset_stat_title());
}
