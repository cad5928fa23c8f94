/*
 * Checks the generated message tables of the three Chinese locales: which keys they hold, how
 * texts with values are put together, what is shown where a table has no text, and whether the
 * app's fonts can draw the texts. The first test reads the raw tables; the others load a locale
 * into S and call its accessors. The loaded locale is shared by the whole process, so each test
 * holds a RestoreLocale, which loads en_US again even when an ASSERT leaves the test early.
 */
#include "generated/message_data.h"
#include "generated/s.h"
#include "generated/s_accessor_list.h"
#include "l10n_test_util.h"
#include "ui/theme/app_theme.h"
#include "utils/app_locale.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtGui/QFont>
#include <QtGui/QGlyphRun>
#include <QtGui/QRawFont>
#include <QtGui/QTextLayout>
#include <gtest/gtest.h>

namespace chinese_tables_test {

// Puts the process back into its starting locale when a test ends.
struct RestoreLocale {
    ~RestoreLocale() { S::load(l10n::AppLocale::fromName(QStringLiteral("en_US"))); }
};

// An unknown name records a failure and still returns the first table, so the caller can go on
// reading while the test fails.
const l10n::MessageTableData& table(const char* locale) {
    for (int i = 0; i < l10n::kMessageTableCount; ++i)
        if (qstrcmp(l10n::kMessageTables[i].localeName, locale) == 0) return l10n::kMessageTables[i];
    ADD_FAILURE() << locale;
    return l10n::kMessageTables[0];
}

// An entry holds an index into kMessageKeys and a UTF-16 text of known length. Only the table's
// own entries are returned, so an absent key stays a gap here and is not filled by a fallback.
QMap<QString, QString> texts(const char* locale) {
    QMap<QString, QString> m;
    const auto& t = table(locale);
    for (int i = 0; i < t.count; ++i)
        m.insert(QString::fromLatin1(l10n::kMessageKeys[t.entries[i].key]),
                 QString::fromUtf16(t.textOf(t.entries[i]), t.entries[i].length));
    return m;
}

QSet<QString> allKeys() {
    QSet<QString> s;
    for (int i = 0; i < l10n::kMessageKeyCount; ++i)
        s.insert(QString::fromLatin1(l10n::kMessageKeys[i]));
    return s;
}

// The path starts at the folder of this source file and goes two levels up, so the source tree
// must be there when the test runs. A locale the file does not list gives an empty set.
QSet<QString> listedAbsent(const char* locale) {
    QFile f(QFileInfo(QStringLiteral(__FILE__)).absolutePath() +
            QStringLiteral("/../../tools/msggen/absent_keys.json"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QSet<QString> s;
    for (const auto& v : QJsonDocument::fromJson(f.readAll()).object().value(QLatin1String(locale)).toArray())
        s.insert(v.toString());
    return s;
}

void load(const char* name) { S::load(l10n::AppLocale::fromName(QString::fromLatin1(name))); }

// Every text of the current locale, values given as digits.
QStringList everyText() {
    QStringList out;
    for (const auto& a : l10n::accessors::kPlain)
        out << (S::of().*a.get)();
    const QString v = QStringLiteral("12");
    // These accessors take different numbers of values and are called by name, so a new one is
    // covered only once it is added here.
    out << S::of().asset_delete_from_group_confirm_msg(v) << S::of().asset_group_delete_confirm_msg(v)
        << S::of().batch_delete_baoxiao_hint(v) << S::of().batch_delete_refund_hint(v) << S::of().batch_image_count(v)
        << S::of().batch_image_save_partial(v) << S::of().batch_modify_count(v) << S::of().batch_zip_save_location(v)
        << S::of().budget_left_average(v) << S::of().budget_total_flag(v)
        << S::of().saving_plan_fixed_amount_hint(v, v, v)
        << S::of().saving_plan_increment_amount_hint(v, v, v, v, v, v);
    return out;
}

} // namespace chinese_tables_test

TEST(ChineseTables, KeySetsFollowTheAbsentLists) {
    const chinese_tables_test::RestoreLocale restore;
    const QSet<QString> en = chinese_tables_test::allKeys();
    // A key has an accessor either without or with values, so the two lists together must be as
    // long as the key list.
    ASSERT_EQ(en.size(),
              static_cast<qsizetype>(std::size(l10n::accessors::kPlain) + std::size(l10n::accessors::kWithValues)));
    const QSet<QString> cnAbsent = {
        QStringLiteral("budget_entry_type_default_hint"), QStringLiteral("budget_entry_type_month_first_hint"),
        QStringLiteral("budget_entry_type_year_first_hint"), QStringLiteral("repeattask_repeat_error")};
    const QMap<QString, QString> cn = chinese_tables_test::texts("zh_CN");
    // Comparing whole sets fails for a key that is missing and for one that is there but listed as
    // absent.
    EXPECT_EQ(QSet<QString>(cn.keyBegin(), cn.keyEnd()), en - cnAbsent);

    const QSet<QString> twAbsent = chinese_tables_test::listedAbsent("zh_TW");
    // The list and the table could change together and still agree below; the fixed number makes
    // such a change show.
    EXPECT_EQ(twAbsent.size(), 37);
    const QMap<QString, QString> tw = chinese_tables_test::texts("zh_TW");
    EXPECT_EQ(QSet<QString>(tw.keyBegin(), tw.keyEnd()), en - twAbsent);
    EXPECT_TRUE(tw.contains(QStringLiteral("email_copied")));

    const QMap<QString, QString> hk = chinese_tables_test::texts("zh_HK");
    EXPECT_EQ(QSet<QString>(hk.keyBegin(), hk.keyEnd()), QSet<QString>(tw.keyBegin(), tw.keyEnd()));
    int different = 0;
    for (auto it = hk.cbegin(); it != hk.cend(); ++it)
        if (tw.value(it.key()) != it.value()) ++different;
    EXPECT_EQ(different, 21);
}

TEST(ChineseTables, PlaceholdersKeepTheirPieces) {
    const chinese_tables_test::RestoreLocale restore;
    // The lambdas capture nothing, so they fit a plain function pointer, and they run only after
    // load(), when S::of() answers in the locale of the case.
    struct Case {
        const char* locale;
        QString (*get)();
        const char* want;
    } cases[] = {
        {"zh_CN", [] { return S::of().batch_modify_count(QStringLiteral("12")); }, "共 12 笔账单"},
        {"zh_CN", [] { return S::of().budget_left_average(QStringLiteral("35.20")); }, "剩余日均:35.20"},
        {"zh_TW", [] { return S::of().batch_modify_count(QStringLiteral("3")); }, "共 3 筆賬單"},
        {"zh_TW", [] { return S::of().batch_zip_save_location(QString()); }, "圖片壓縮包已保存到 "},
        {"zh_TW",
         [] {
             // The first value is the word for the change, "增加"; then come the step, the first
             // three amounts and the total. The numbers 1 to 5 all differ, so two swapped places
             // would show.
             return S::of().saving_plan_increment_amount_hint(QStringLiteral("增加"), QStringLiteral("1"),
                                                              QStringLiteral("2"), QStringLiteral("3"),
                                                              QStringLiteral("4"), QStringLiteral("5"));
         },
         "每次在上一期基礎上增加 1 元，第一期 2 元，第二期 3 元，第三期 4 元，總共 5 元"},
        {"zh_HK", [] { return S::of().asset_delete_from_group_confirm_msg(QStringLiteral("現金")); },
         "確定要刪除資產 現金 嗎？該資產將回到默認分組中。"},
        {"zh_HK", [] { return S::of().batch_modify_count(QStringLiteral("3")); }, "共 3 筆賬單"},
    };
    for (const auto& c : cases) {
        chinese_tables_test::load(c.locale);
        EXPECT_EQ(c.get(), QString::fromUtf8(c.want)) << c.locale;
    }
}

TEST(ChineseTables, TextsAndFallBacks) {
    const chinese_tables_test::RestoreLocale restore;
    // Some rows expect a fallback: zh_CN lists repeattask_repeat_error as absent, so the English
    // text is wanted. An empty text can be a real entry: common_money_space is not among the keys
    // absent from zh_CN, yet nothing is to be shown for it.
    struct Case {
        const char* locale;
        QString (S::*get)() const;
        const char* want;
    } cases[] = {
        {"zh_HK", &S::asset_group_too_long, "分組名稱不能超過32個字符"},
        {"zh_HK", &S::card_no_too_long, "卡號不能超過32個字元"},
        {"zh_HK", &S::feedback_list_empty_comments, "暂无评论"},
        {"zh_HK", &S::select_date, "Select Date"},
        {"zh_CN", &S::repeattask_repeat_error, "Please select a recurring cycle"},
        {"zh_TW", &S::select_date, "Select Date"},
        {"zh_CN", &S::common_money_space, ""},
        {"zh_TW", &S::common_money_space, ""},
        {"zh_HK", &S::common_money_space, ""},
        {"zh_CN", &S::tiao_only_show_in_Chinese, "条"},
        {"zh_TW", &S::tiao_only_show_in_Chinese, "筆"},
        {"en", &S::tiao_only_show_in_Chinese, ""},
        {"zh_CN", &S::feedback_list_empty_comments, "暂无评论"},
        {"zh_TW", &S::email_copied, "電子郵件已複製"},
        {"zh_TW", &S::x_year_y_month, "X年Y月"},
    };
    for (const auto& c : cases) {
        chinese_tables_test::load(c.locale);
        EXPECT_EQ((S::of().*c.get)(), QString::fromUtf8(c.want)) << c.locale;
    }
}

TEST(ChineseTables, EveryTextHasGlyphsInTheAppFont) {
    const chinese_tables_test::RestoreLocale restore;
    for (const char* loc : {"en", "zh_CN", "zh_TW", "zh_HK"}) {
        chinese_tables_test::load(loc);
        QFont font;
        font.setFamilies(appFontFamilies());
        font.setPixelSize(14);
        int laidOut = 0;
        for (QString text : chinese_tables_test::everyText()) {
            // QTextLayout breaks lines at the line separator and not at '\n', which it would treat
            // as one more character to draw.
            text.replace(QLatin1Char('\n'), QChar::LineSeparator);
            if (text.isEmpty()) continue;
            QTextLayout layout(text, font);
            layout.beginLayout();
            // createLine() returns an invalid line once the text is used up, so texts of several
            // lines are laid out to their end.
            while (layout.createLine().isValid()) {}
            layout.endLayout();
            // Glyph index 0 is a font's sign for a missing character, so a 0 means that no font
            // found for the list could draw it.
            for (const QGlyphRun& run : layout.glyphRuns())
                for (quint32 g : run.glyphIndexes())
                    ASSERT_NE(g, 0u) << loc << ": " << text.toStdString() << " in "
                                     << run.rawFont().familyName().toStdString();
            ++laidOut;
        }
        // Empty texts are skipped above, so without this count a locale that gave nothing but
        // empty texts would pass.
        EXPECT_GT(laidOut, 1600) << loc;
    }
}

TEST(ChineseTables, HanTextTakesTheRegionalFace) {
    const chinese_tables_test::RestoreLocale restore;
    struct Case {
        const char* locale;
        const char* face;
    } cases[] = {{"zh_CN", "Noto Sans CJK SC"}, {"zh_TW", "Noto Sans CJK TC"}, {"zh_HK", "Noto Sans CJK HK"}};
    for (const auto& c : cases) {
        chinese_tables_test::load(c.locale);
        const QStringList families = appFontFamilies();
        // This tests only that the face is in the list; the layout below shows which font is
        // really used for the text.
        ASSERT_TRUE(families.contains(QString::fromLatin1(c.face))) << c.locale;
        QFont font;
        font.setFamilies(families);
        QTextLayout layout(S::of().bill(), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const auto runs = layout.glyphRuns();
        ASSERT_FALSE(runs.isEmpty());
        if (families.first() == QLatin1String("MiSans")) continue; // simplified text may take MiSans first
        EXPECT_EQ(runs.first().rawFont().familyName(), QString::fromLatin1(c.face)) << c.locale;
    }
    // zh_HK is still loaded from the last round, so the zh_TW answer shows that a locale given by
    // name counts over the loaded one.
    EXPECT_EQ(appFontFamilies(QStringLiteral("zh_TW")).first(), QStringLiteral("Noto Sans CJK TC"));
    EXPECT_EQ(appFontFamilies(QStringLiteral("zh_HK")).first(), QStringLiteral("Noto Sans CJK HK"));
}
