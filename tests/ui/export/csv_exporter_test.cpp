/*
 * Checks the CSV export of bills, from single fields up to whole files on disk. A bill is turned
 * into 18 values, texts that a spreadsheet could take for a formula get an apostrophe, and then
 * the fields are quoted, joined and written after a byte order mark and a header. Failed writes
 * must throw, keep the file that was there and leave no partial one. The spool takes bills one at
 * a time and must write the same bytes as the exporter does for the whole sorted list.
 */
#include "support/scoped_tz.h"

#include "bean/bill.h"
#include "bean/category.h"
#include "bean/tag.h"
#include "support/python_csv.h"
#include "ui/export/csv_exporter.h"
#include "utils/app_config.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>
#include <sys/resource.h>
#include <tuple>

namespace csv_exporter_test {

// The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding.
const QByteArray kBom("\xEF\xBB\xBF");
// The column numbers in the tests below count from 0 in this list: 0 is the ID, 5 the amount, 13
// the member and 17 the linked bill.
const QByteArray kHeader =
    QStringLiteral("ID,时间,分类,二级分类,类型,金额,币种,账户1,账户2,备注,已报销,手续费,优惠券,记账者,"
                   "账单标记,标签,账单图片,关联账单")
        .toUtf8();

// The signed-in user is u1 while the sample bills belong to u2, so a bill counts as another
// member's unless a test changes that.
CsvContext englishContext() {
    CsvContext c;
    c.loginUserId = QStringLiteral("u1");
    c.loginUserName = QStringLiteral("Me");
    return c;
}

Bill bill(qint64 id, int type, double money) {
    Bill b;
    b.id = id;
    b.type = type;
    b.money = money;
    b.userid = QStringLiteral("u2");
    b.time = 1704445387; // 2024-01-05 09:03:07 UTC
    return b;
}

// Gives the fields as they are before quoting. Numbers must go through formatNumber, because a
// plain toString would turn 12.0 into 12.
QStringList fields(const CsvExporter& e, const Bill& b) {
    QStringList out;
    for (const QVariant& v : e.parseData(b))
        out << (v.typeId() == QMetaType::Double ? CsvExporter::formatNumber(v.toDouble()) : v.toString());
    return out;
}

} // namespace csv_exporter_test

using namespace csv_exporter_test;

TEST(CsvExporter, EmptyListIsTheMarkAndTheHeaderWithoutLineEnd) {
    CsvExporter e(QString(), englishContext());
    // Line ends stand between lines and not after the last one, so a header alone has none.
    EXPECT_EQ(e.buildFile({}), kBom + kHeader);
}

TEST(CsvExporter, WritesTheFileAndReplacesAnExistingOneWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The old content is longer than the export, so writing over it in place would leave a
        // tail of x behind.
        f.write(QByteArray(5000, 'x'));
    }
    CsvExporter e(path, englishContext());
    // The export is a coroutine; waitFor runs an event loop until it is finished and hands over
    // its result.
    EXPECT_TRUE(QCoro::waitFor(e.startExport({bill(1, 0, 12)})));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith(kBom + kHeader + "\r\nzv1,"));
    EXPECT_FALSE(bytes.endsWith("\r\n"));
    EXPECT_FALSE(bytes.contains("xxx")) << "nothing of the old content is left";
}

// The write fails midway however privileged the user: the process may write no file beyond
// 4 KiB (a limit root is held to as well), and the export is larger.
TEST(CsvExporter, AFailedWriteKeepsTheChosenFileAndLeavesNoCutFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.csv"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QList<Bill> bills;
    for (int i = 1; i <= 400; ++i)
        bills << bill(i, 0, 12);
    CsvExporter e(path, englishContext());
    // The bytes are built before the limit is set, so that only the saving can fail. The size
    // check makes sure that the limit is really hit.
    const QByteArray file = e.buildFile(bills);
    ASSERT_GT(file.size(), 4096);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default this signal ends the process, so it has to be ignored before the limit is
    // lowered.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG
    rlimit small = before;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be put back
    // without special rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_ANY_THROW(e.save2File(file));
    // The limit holds for the whole process, so it is lifted before the checks and before other
    // tests write files.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    // Hidden files are listed too, so a temporary file with a leading dot would be counted. The
    // one file expected is old.csv.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no cut file is left";
}

TEST(CsvExporter, AWriteThatCannotStartThrowsAndLeavesNothing) {
    QTemporaryDir dir;
    const CsvExporter missing(dir.filePath("missing/x.csv"), englishContext());
    // The parent folder does not exist, and saving does not create it.
    EXPECT_ANY_THROW(missing.save2File(missing.buildFile({})));
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/x.csv")));
    // A folder in the way of the file: the folder stays as it was.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("taken.csv")));
    const CsvExporter taken(dir.filePath("taken.csv"), englishContext());
    EXPECT_ANY_THROW(taken.save2File(taken.buildFile({})));
    EXPECT_TRUE(QFileInfo(dir.filePath("taken.csv")).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0) << "no temporary file is left";
}

TEST(CsvExporter, RowOfABillWithEveryColumnIsWrittenByteForByte) {
    // The expected time text is the UTC clock, so the zone must be fixed.
    testenv::ScopedTz tz("UTC");
    Bill b = bill(42, 5, 12);
    // With a parent present, the parent's name fills the category column and the bill's own
    // category moves to the second one: Food, Lunch.
    b.category = std::make_shared<Category>(QStringLiteral("Lunch"), 0);
    b.editSide().parentCategory = std::make_shared<Category>(QStringLiteral("Food"), 0);
    // The remark holds a comma, quotes and a line break at once. It is written inside quotes with
    // its inner quotes doubled and its line break unchanged.
    b.remark = QStringLiteral("a,\"b\"\r\nc");
    b.fromact = QStringLiteral("Bank");
    b.targetact = QStringLiteral("Cash");
    b.editSide().tagList = QList<Tag>{};
    Tag t1;
    t1.name = QStringLiteral("trip");
    Tag t2;
    t2.name = QStringLiteral("work");
    b.editSide().tagList = QList<Tag>{t1, t2};
    // A key gets the image host in front and a suffix behind, here !huge for a key ending in _hg,
    // while a full address stays as it is. The two are joined by a comma, so the field needs
    // quotes.
    b.images = QStringList{QStringLiteral("a_hg"), QStringLiteral("http://x/y.png")};
    auto& ex = b.extra.emplace();
    // A negative fee is a coupon: -3.5 leaves the fee column empty and puts 3.5 into the coupon
    // column.
    ex.transfee = -3.5;
    // The flag is a sum of 1 for nc and 2 for nb, so 3 gives both.
    ex.flag = 3;
    ex.baoxiaoed = 1;
    // Both sources are set, and the reimbursement id wins: the last column shows zv123 and not
    // zv9.
    ex.bxsid = 123;
    ex.refundsid = 9;
    CsvExporter e(QString(), englishContext());
    const QString host = AppConfig::string("bill_image_host");
    const QByteArray expected =
        kBom + kHeader + "\r\n" +
        QStringLiteral("zv42,2024-01-05 09:03:07,Food,Lunch,Reimb.,12.0,CNY,Bank,Cash,"
                       "\"a,\"\"b\"\"\r\nc\",是,,3.5,,nc&nb,trip#work,\"%1a_hg!huge,http://x/y.png\","
                       "zv123")
            .arg(host)
            .toUtf8();
    EXPECT_EQ(e.buildFile({b}), expected);
}

// Each row changes one thing on a plain bill and looks at one column. A first character of =, +,
// -, @ or tab gets an apostrophe in front, since a spreadsheet may otherwise run the text as a
// formula.
TEST(CsvExporter, ColumnsFollowTheBillsValues) {
    CsvExporter e(QString(), englishContext());
    struct Case {
        const char* name;
        std::function<void(Bill&)> set;
        int column; // 0-based
        QString expected;
    };
    const QList<Case> cases = {
        {"no category is Other", [](Bill&) {}, 2, QStringLiteral("Other")},
        {"no parent leaves the sub-category empty", [](Bill&) {}, 3, QString()},
        {"parent without name is empty",
         [](Bill& b) { b.editSide().parentCategory = std::make_shared<Category>(std::nullopt, 0); }, 2, QString()},
        {"parent with unnamed child is Other",
         [](Bill& b) { b.editSide().parentCategory = std::make_shared<Category>(QStringLiteral("P"), 0); }, 3,
         QStringLiteral("Other")},
        {"type name of a transfer", [](Bill& b) { b.type = 2; }, 4, QStringLiteral("Transfer")},
        {"unknown type is Other", [](Bill& b) { b.type = 13; }, 4, QStringLiteral("Other")},
        {"no currency is the base", [](Bill&) {}, 6, QStringLiteral("CNY")},
        {"own currency",
         [](Bill& b) {
             CurrencyExtra c;
             c.srcSymbol = QStringLiteral("USD");
             b.extra.emplace().curr = c;
         },
         6, QStringLiteral("USD")},
        {"fee 0: no fee", [](Bill& b) { b.extra.emplace().transfee = 0; }, 11, QString()},
        {"fee 0: no coupon", [](Bill& b) { b.extra.emplace().transfee = 0; }, 12, QString()},
        {"fee -3.5: no fee", [](Bill& b) { b.extra.emplace().transfee = -3.5; }, 11, QString()},
        {"fee 2: fee 2.0", [](Bill& b) { b.extra.emplace().transfee = 2; }, 11, QStringLiteral("2.0")},
        {"fee 2: no coupon", [](Bill& b) { b.extra.emplace().transfee = 2; }, 12, QString()},
        {"reimbursed through bxs only for type 5",
         [](Bill& b) {
             // The mark alone is not enough: type 0 leaves the column empty, while type 5 with the
             // same mark fills it in the full-row test above.
             b.type = 0;
             b.extra.emplace().baoxiaoed = 1;
         },
         10, QString()},
        {"empty user name stays empty even for the signed-in user",
         [](Bill& b) {
             b.userid = QStringLiteral("u1");
             // A name that was set counts even when it is empty. The name from the context is used
             // only for the signed-in user's bills that have none set, as the next row shows.
             b.setUserName(QString());
         },
         13, QString()},
        {"the signed-in user's own bill", [](Bill& b) { b.userid = QStringLiteral("u1"); }, 13, QStringLiteral("Me")},
        {"another member without a name", [](Bill&) {}, 13, QString()},
        {"flag 1", [](Bill& b) { b.extra.emplace().flag = 1; }, 14, QStringLiteral("nc")},
        {"flag 2", [](Bill& b) { b.extra.emplace().flag = 2; }, 14, QStringLiteral("nb")},
        {"refund source", [](Bill& b) { b.extra.emplace().refundsid = 9; }, 17, QStringLiteral("zv9")},
        {"one image", [](Bill& b) { b.images = QStringList{QStringLiteral("k")}; }, 16,
         AppConfig::string("bill_image_host") + QStringLiteral("k!webporigin")},
        {"remark that starts a formula", [](Bill& b) { b.remark = QStringLiteral("=SUM(A1)"); }, 9,
         QStringLiteral("'=SUM(A1)")},
        {"account that starts with a minus", [](Bill& b) { b.fromact = QStringLiteral("-x"); }, 7,
         QStringLiteral("'-x")},
        {"target account that starts with a plus", [](Bill& b) { b.targetact = QStringLiteral("+1"); }, 8,
         QStringLiteral("'+1")},
        {"category that starts a formula",
         [](Bill& b) { b.category = std::make_shared<Category>(QStringLiteral("=1+1"), 0); }, 2,
         QStringLiteral("'=1+1")},
        {"member name that starts with a tab", [](Bill& b) { b.setUserName(QStringLiteral("\tEve")); }, 13,
         QStringLiteral("'\tEve")},
        {"a currency another member set to a formula",
         [](Bill& b) {
             CurrencyExtra c;
             c.srcSymbol = QStringLiteral("=HYPERLINK(\"x\")");
             b.extra.emplace().curr = c;
         },
         6, QStringLiteral("'=HYPERLINK(\"x\")")},
        {"a currency starting with @",
         [](Bill& b) {
             CurrencyExtra c;
             c.srcSymbol = QStringLiteral("@USD");
             b.extra.emplace().curr = c;
         },
         6, QStringLiteral("'@USD")},
        {"tag that starts with @",
         [](Bill& b) {
             Tag t;
             t.name = QStringLiteral("@home");
             b.editSide().tagList = QList<Tag>{t};
         },
         15, QStringLiteral("'@home")},
    };
    for (const Case& c : cases) {
        Bill b = bill(7, 0, 1);
        c.set(b);
        const QStringList row = fields(e, b);
        // The size is asserted first because the column is then used as an index.
        ASSERT_EQ(row.size(), 18) << c.name;
        EXPECT_EQ(row[c.column], c.expected) << c.name;
        QStringList quoted;
        for (const QString& f : row)
            quoted << CsvExporter::quoteField(f);
        // Quoting and joining the single fields must give the same bytes as rowOf, so the two ways
        // to a row cannot drift apart.
        EXPECT_EQ(e.rowOf(b), quoted.join(QLatin1Char(',')).toUtf8()) << c.name << ": the row as written";
    }
    // The amount is a number and not a text, so its minus sign is not taken for the start of a
    // formula.
    Bill negative = bill(7, 0, -5);
    EXPECT_EQ(fields(e, negative)[5], QStringLiteral("-5.0")) << "amounts keep their sign and no apostrophe";
}

// The time column is the local clock as QDateTime gives it, in zones with and without daylight
// saving, at the changes, at half-hour offsets, far ahead and before 1970.
TEST(CsvExporter, TimesAreTheLocalClockInEveryZone) {
    const char* zones[] = {"UTC",           "Asia/Shanghai",       "America/New_York",
                           "Europe/Berlin", "Australia/Lord_Howe", "America/Sao_Paulo",
                           "Asia/Kolkata"};
    // The fixed times include both sides of the signed 32-bit limit, the last second of the year
    // 9999 in UTC and moments before 1970.
    QList<qint64> times = {
        0, 1, 86'399, 2'147'483'647, 2'147'483'648, 4'102'444'800, 253'402'300'799, -1, -86'400 * 400, 1'704'445'387};
    // Each date opens a window of three days around a clock change: New York in March 2024, Berlin
    // in October 2024, New York and Sao Paulo in November 2018, Shanghai in April 1991.
    for (const QDate& from : {QDate(2024, 3, 9), QDate(2024, 10, 26), QDate(2018, 11, 3), QDate(1991, 4, 13)}) {
        const qint64 first = QDateTime(from, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        // Each quarter of an hour is taken together with the second before it, so both sides of a
        // change are hit. That makes 288 steps and 576 times for each window.
        for (qint64 t = first; t < first + 3 * 86'400; t += 900)
            times << t << t - 1;
    }
    for (const char* zone : zones) {
        // All zones run in one process, so an offset remembered from the zone before would show up
        // as a wrong time.
        testenv::ScopedTz tz(zone);
        for (qint64 t : times)
            ASSERT_EQ(CsvExporter::formatTime(t),
                      QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                << zone << " " << t;
    }
}

TEST(CsvExporter, FlagTextsFollowTheLanguage) {
    CowOptional<BillExtra> extra;
    EXPECT_EQ(CsvExporter::parseBillFlag(extra, true), QString());
    extra.emplace().flag = 3;
    EXPECT_EQ(CsvExporter::parseBillFlag(extra, false), QStringLiteral("nc&nb"));
    // In Chinese the text for both flags is a short form of its own and not the two single texts
    // joined by &.
    EXPECT_EQ(CsvExporter::parseBillFlag(extra, true), QStringLiteral("不计收支&预算"));
    extra->flag = 1;
    EXPECT_EQ(CsvExporter::parseBillFlag(extra, true), QStringLiteral("不计收支"));
    extra->flag = 2;
    EXPECT_EQ(CsvExporter::parseBillFlag(extra, true), QStringLiteral("不计预算"));
}

TEST(CsvExporter, NumbersAreTheShortestRoundTripText) {
    // The rows fix where the exponent starts: 1e21 and 1e-7 have one, while 999999999999999900000
    // and 0.000001 are written out. Whole numbers get .0 in the plain form only. The digits are as
    // few as read back to the same double, so 0.3 - 0.1 keeps all of 0.19999999999999998.
    const QList<std::pair<double, const char*>> cases = {
        {12, "12.0"},
        {12.5, "12.5"},
        {0.1, "0.1"},
        {1e15, "1000000000000000.0"},
        {1e21, "1e+21"},
        {1e-7, "1e-7"},
        {1e-6, "0.000001"},
        {-3.25, "-3.25"},
        {0.3 - 0.1, "0.19999999999999998"},
        {1.5e22, "1.5e+22"},
        {2.5e-10, "2.5e-10"},
        {0, "0.0"},
        {999999999999999900000.0, "999999999999999900000.0"},
        {123.456, "123.456"},
        {-1e-7, "-1e-7"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {0.000123, "0.000123"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(CsvExporter::formatNumber(value), QString::fromLatin1(text)) << text;
}

TEST(CsvExporter, FieldsAreQuotedOnlyWhenTheyMustBe) {
    EXPECT_EQ(CsvExporter::quoteField(QStringLiteral("plain text")), QStringLiteral("plain text"));
    EXPECT_EQ(CsvExporter::quoteField(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    // A lone carriage return or line feed is enough to need quotes, as a reader may take either
    // for the end of the row. A space is not.
    EXPECT_EQ(CsvExporter::quoteField(QStringLiteral("a\rb")), QStringLiteral("\"a\rb\""));
    EXPECT_EQ(CsvExporter::quoteField(QStringLiteral("a\nb")), QStringLiteral("\"a\nb\""));
    EXPECT_EQ(CsvExporter::quoteField(QString()), QString());
}

TEST(CsvExporter, IdsAndTags) {
    EXPECT_EQ(CsvExporter::wrapBillId(123), QStringLiteral("zv123"));
    Bill b;
    b.extra.emplace().bxsid = 123;
    b.extra->refundsid = 9;
    EXPECT_EQ(CsvExporter::getSourceBillId(b), QStringLiteral("zv123"));
    EXPECT_EQ(CsvExporter::parseTags(std::nullopt), QString());
    EXPECT_EQ(CsvExporter::parseRealImageUrls(QStringList{}), QString());
    // An empty key gives an empty entry without the host, but keeps its place, hence the leading
    // comma.
    EXPECT_EQ(CsvExporter::parseRealImageUrls(QStringList{QString(), QStringLiteral("http://a")}),
              QStringLiteral(",http://a"));
}

TEST(CsvExporter, PythonsCsvReaderReadsEveryFieldBack) {
    // The check needs a foreign reader, so it is skipped where python3 is not installed.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) GTEST_SKIP() << "no python3";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("round.csv"));
    CsvExporter e(path, englishContext());
    QList<Bill> bills;
    for (int i = 0; i < 5; ++i) {
        Bill b = bill(100 + i, i % 3, 1.5 * i);
        // Only the second bill has the difficult remark. If its line break split the row, the row
        // count below would be wrong.
        b.remark = i == 1 ? QStringLiteral("a,\"b\"\r\nc") : QStringLiteral("r%1").arg(i);
        // The %1 is part of the key and must arrive unchanged; it would be lost if the exporter
        // used the key as a format text.
        b.images = QStringList{QStringLiteral("x%1"), QStringLiteral("y")};
        // The fees run from -2 to 2, so the bills cover coupon, neither and fee.
        b.extra.emplace().transfee = i - 2;
        bills << b;
    }
    ASSERT_TRUE(QCoro::waitFor(e.startExport(bills)));
    const std::optional<nlohmann::json> read = testsupport::readCsvWithPython(path);
    ASSERT_TRUE(read) << "python3 could not read the file";
    const nlohmann::json& rows = *read;
    // One more row than bills, for the header; bill i is therefore row i + 1.
    ASSERT_EQ(rows.size(), size_t(bills.size() + 1));
    QStringList header;
    for (const auto& f : rows[0])
        header << QString::fromStdString(f.get<std::string>());
    EXPECT_EQ(header, CsvExporter::getCsvTitle());
    for (qsizetype i = 0; i < bills.size(); ++i) {
        ASSERT_EQ(rows[i + 1].size(), 18u);
        const QStringList expected = fields(e, bills[i]);
        for (int c = 0; c < 18; ++c)
            EXPECT_EQ(QString::fromStdString(rows[i + 1][c].get<std::string>()), expected[c]) << i << "," << c;
    }
}

TEST(CsvSpool, RowsOfSeveralBooksComeOutInTheBillOrderAsTheWholeFileWouldBe) {
    QTemporaryDir dir;
    // Two books read one after the other, each newest first; the file merges them by time.
    QList<Bill> bookA, bookB;
    for (int i = 0; i < 5; ++i) {
        Bill a = bill(10 + i, 0, 1.5 + i);
        // Bills of one book lie two hours apart and the other book is shifted by one hour, so the
        // merged file has to switch between the books at nearly every row.
        a.time = 1'704'445'387 - i * 7200;
        a.remark = i == 2 ? QStringLiteral("中文,\"quoted\"\nline") : QStringLiteral("a%1").arg(i);
        bookA << a;
        Bill b = bill(20 + i, 1, 3 + i);
        b.time = 1'704'445'387 - i * 7200 - 3600;
        bookB << b;
    }
    Bill sameTime = bill(5, 0, 9); // the same time as the first of A: the id decides
    sameTime.time = bookA.first().time;
    bookB.prepend(sameTime);
    QList<Bill> all = bookA + bookB;
    // The operands are swapped to sort downwards by time, then packId, then id. With equal times,
    // id 10 therefore comes before id 5.
    std::stable_sort(all.begin(), all.end(), [](const Bill& x, const Bill& y) {
        return std::tie(y.time, y.packId, y.id) < std::tie(x.time, x.packId, x.id);
    });
    for (const bool desc : {true, false}) {
        CsvSpool spool(englishContext(), desc);
        QList<Bill> a = bookA, b = bookB, expected = all;
        // For the ascending run each book is reversed as well, so the bills of a book are still
        // added in the order of the file.
        if (!desc) {
            std::reverse(a.begin(), a.end());
            std::reverse(b.begin(), b.end());
            std::reverse(expected.begin(), expected.end());
        }
        for (const Bill& x : a + b)
            spool.add(x);
        EXPECT_EQ(spool.count(), all.size());
        const QString path = dir.filePath(QStringLiteral("spool%1.csv").arg(desc));
        QList<double> shares;
        spool.writeTo(path, [&](double s) { shares << s; });
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The file is compared byte for byte with what the exporter builds from the sorted list,
        // mark, header and quoting included.
        EXPECT_EQ(f.readAll(), CsvExporter(QString(), englishContext()).buildFile(expected)) << desc;
        ASSERT_FALSE(shares.isEmpty());
        // The progress callback is called at least once and ends at exactly 1, the whole file.
        EXPECT_EQ(shares.last(), 1.0);
    }
}

TEST(CsvSpool, AFailedWriteLeavesTheChosenFileAndNoCutFile) {
    QTemporaryDir dir;
    const QString kept = dir.filePath(QStringLiteral("kept.csv"));
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    CsvSpool spool(englishContext());
    spool.add(bill(1, 0, 2));
    // A folder of that name stands where the file goes, and a path below a file cannot be made.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.csv")));
    // The same spool is used for both attempts, so the second one also shows that a failed write
    // can be followed by another call that throws as well.
    EXPECT_ANY_THROW(spool.writeTo(dir.filePath(QStringLiteral("taken.csv")), {}));
    EXPECT_ANY_THROW(spool.writeTo(kept + QStringLiteral("/below.csv"), {}));
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    // Only files are listed, so the folder taken.csv does not appear, and a partial file next to
    // kept.csv would.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{QStringLiteral("kept.csv")});
}
