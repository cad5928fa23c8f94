/*
 * Checks the texts that ComposedTexts joins from localized messages, comparing whole results so
 * that spaces, punctuation and word order count too. The loaded locale is shared state behind S,
 * so a test first declares a RestoreLocale, then loads a locale, then composes. One table of cases
 * runs in both English and Taiwan Chinese, and the other tests cover simplified Chinese joins,
 * splitting a title from a message, and texts delivered in parts around a link.
 */
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "l10n_test_util.h"
#include "utils/app_locale.h"

#include <gtest/gtest.h>

namespace composed_texts_test {

// Puts the process back into its starting locale when a test ends.
struct RestoreLocale {
    // As a destructor this also runs when a failed ASSERT_ returns from the test early. It loads
    // en_US outright and does not remember what was loaded before.
    ~RestoreLocale() { S::load(l10n::AppLocale::fromName(QStringLiteral("en_US"))); }
};

void load(const char* name) { S::load(l10n::AppLocale::fromName(QString::fromLatin1(name))); }

} // namespace composed_texts_test

TEST(ComposedTexts, SentencesInEnglishAndTaiwan) {
    // Has to be a named local: an unnamed temporary would be destroyed at the end of this
    // statement, before the test body runs.
    const composed_texts_test::RestoreLocale restore;
    struct Case {
        // A function instead of a finished QString, because the text must be composed after the
        // locale is loaded. Each case calls it twice, once per locale. The lambdas must stay
        // without captures to convert to this pointer type.
        QString (*make)();
        const char* en;
        const char* tw;
    } cases[] = {
        {[] { return ComposedTexts::refundedMoney(QStringLiteral("¥12.00")); }, "Refunded ¥12.00", "已退款¥12.00"},
        {[] { return ComposedTexts::repayWithinDays(QStringLiteral("5")); }, "Repay within 5 days", "5天內還款"},
        {[] { return ComposedTexts::nameTooLong(30); }, "Name cannot exceed 30 characters", "名稱不能超過30個字元"},
        {[] { return ComposedTexts::nameTooLong(64); }, "Name cannot exceed 64 characters", "名稱不能超過64個字元"},
        {[] { return ComposedTexts::interestAllInLast(QStringLiteral("12.00")); },
         "Interest Deducted from Last Installment 12.00 , and no interest in other periods",
         "從最後一期扣除利息 12.00 ，其它期將再無利息"},
        {[] { return ComposedTexts::batchSelectionCount(QStringLiteral("3")); }, " 3 ", "共 3 筆"},
        {[] { return ComposedTexts::installmentProgress(QStringLiteral("2"), QStringLiteral("10")); },
         "Installment completed 2  periods, remaining 10  periods", "分期已經完成 2 期，剩餘 10 期"},
        {[] { return ComposedTexts::unsyncedBillsTitle(0); }, "Unsynced Bills", "未同步帳單"},
        {[] { return ComposedTexts::unsyncedBillsTitle(4); }, "Unsynced Bills(4)", "未同步帳單(4)"},
        {[] { return ComposedTexts::syncing(std::nullopt); }, "Syncing......", "正在同步中..."},
        {[] { return ComposedTexts::syncing(7); }, "Syncing...(7)...", "正在同步中(7)..."},
        {[] { return ComposedTexts::bookMemberCount(QStringLiteral("3")); }, "3 Members", "3位成員"},
        {[] { return ComposedTexts::assetSortTitle(QStringLiteral("Debt & Loan")); }, "Debt & Loan Sort",
         "Debt & Loan排序"},
        {[] { return ComposedTexts::assetSortTitle(QStringLiteral("儲蓄")); }, "儲蓄 Sort", "儲蓄排序"},
        {[] { return ComposedTexts::unsupportedBillNotice().text(); },
         "Unsupported bill type. Please click here to upgrade Zelvo to the latest version.",
         "不支持的帳單類型，請點擊 這裡 將Zelvo升級到最新版本"},
        {[] { return ComposedTexts::batchDeleteQuestion(0, 0); },
         "Are you sure you want to delete the selected bills? Batch operations are irreversible. Deleted bills cannot "
         "be recovered. Please check carefully before proceeding.",
         "確認刪除所選的賬單嗎？批量操作不可逆，刪除後的賬單無法找回，請務必仔細檢查後謹慎進行。"},
        {[] { return ComposedTexts::importPreviewCount(QStringLiteral("120"), QStringLiteral("100")); },
         "Found120bills in total，Only100 txns", "共發現120條帳單，此處僅展示了100筆"},
    };
    // Optional parts are covered by pairs of cases: unsyncedBillsTitle(0) has no parentheses while
    // 4 gives "(4)", and syncing(std::nullopt) shows no count while 7 gives "(7)".
    for (const auto& c : cases) {
        // Needed in every round, since the round before ended with zh_TW loaded.
        composed_texts_test::load("en");
        EXPECT_EQ(c.make(), QString::fromUtf8(c.en));
        composed_texts_test::load("zh_TW");
        EXPECT_EQ(c.make(), QString::fromUtf8(c.tw));
    }
}

TEST(ComposedTexts, NextRunLineStartsWithTheDate) {
    const composed_texts_test::RestoreLocale restore;
    composed_texts_test::load("zh_TW");
    // The date opens the Chinese sentence but comes near the end of the English one, so the order
    // of the parts depends on the locale. Only the start and end are checked here.
    const QString line = ComposedTexts::repeatNextRun(QStringLiteral("2026-12-16"), QStringLiteral("週三"));
    EXPECT_TRUE(line.startsWith(QStringLiteral("2026-12-16"))) << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral("將再次執行"))) << line.toStdString();
    composed_texts_test::load("en");
    EXPECT_EQ(ComposedTexts::repeatNextRun(QStringLiteral("2026-12-16"), QStringLiteral("Wed")),
              QStringLiteral("Will execute again on 2026-12-16(Wed)"));
}

TEST(ComposedTexts, JoinsMatchInSimplifiedChinese) {
    const composed_texts_test::RestoreLocale restore;
    composed_texts_test::load("zh_CN");
    EXPECT_EQ(ComposedTexts::repayWithinDays(QStringLiteral("5")), QStringLiteral("5天内还款"));
    EXPECT_EQ(ComposedTexts::refundedMoney(QStringLiteral("¥1.00")), QStringLiteral("已退款¥1.00"));
    // The first argument is the category the bills leave and the second the one that receives
    // them. The spaces inside the brackets belong to the expected text.
    EXPECT_EQ(ComposedTexts::categoryDeleteOptionWithCategory(QStringLiteral("餐饮"), QStringLiteral("购物")),
              QStringLiteral("会将【 餐饮 】中的所有账单都迁移到【 购物 】中"));
    // The day is passed as text, so the leading zero of "05" stays.
    EXPECT_EQ(ComposedTexts::payDateFixedDay(QStringLiteral("05")), QStringLiteral("每月05日"));
    EXPECT_EQ(ComposedTexts::batchSelectionCount(QStringLiteral("2")), QStringLiteral("共 2 条"));
}

TEST(ComposedTexts, SplitTitleMessage) {
    const composed_texts_test::RestoreLocale restore;
    composed_texts_test::load("zh_TW");
    // This message holds title and body in one table entry, divided by ";;". The separator appears
    // in neither result.
    const auto t = ComposedTexts::splitTitleMessage(S::of().saving_plan_level_1_a());
    // ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(t.title.has_value());
    EXPECT_EQ(*t.title, QStringLiteral("加油！"));
    EXPECT_EQ(t.message, QStringLiteral("好的開始是成功的一半，繼續保持～"));

    // Without a separator there is no title, and the whole text becomes the message.
    const auto plain = ComposedTexts::splitTitleMessage(QStringLiteral("no title here"));
    EXPECT_FALSE(plain.title.has_value());
    EXPECT_EQ(plain.message, QStringLiteral("no title here"));

    // Only the first ";;" divides, so "a;;b;;c" leaves "b;;c" as the message.
    const auto twice = ComposedTexts::splitTitleMessage(QStringLiteral("a;;b;;c"));
    EXPECT_EQ(twice.title, QStringLiteral("a"));
    EXPECT_EQ(twice.message, QStringLiteral("b;;c"));

    const auto empty = ComposedTexts::splitTitleMessage(QStringLiteral(";;"));
    // The title must be present but empty here: an optional without a value would not compare
    // equal to QString(), unlike in the case without a separator.
    EXPECT_EQ(empty.title, QString());
    EXPECT_EQ(empty.message, QString());
}

TEST(ComposedTexts, LinkedPartsStaySeparate) {
    const composed_texts_test::RestoreLocale restore;
    composed_texts_test::load("zh_TW");
    // The sentence comes back as before, link and after. The blanks around the link belong to the
    // outer parts, so the link text is exactly the name passed in.
    const auto credit = ComposedTexts::avatarCredit(QStringLiteral("A"));
    EXPECT_EQ(credit.before, QStringLiteral("感謝  "));
    EXPECT_EQ(credit.link, QStringLiteral("A"));
    EXPECT_EQ(credit.after, QStringLiteral(" 提供的頭像素材。"));
    const auto tips = ComposedTexts::uploadImageTips();
    EXPECT_TRUE(tips.before.endsWith(QLatin1Char(' ')));
    // The link is a message of its own, so it follows the loaded locale like the rest.
    EXPECT_EQ(tips.link, S::of().common_see_more());
}
