/*
 * Checks the step that turns a bill into the texts, marks and line layout of its row, without a
 * window. food() and pack() make the base bills, and most tests call build() with a bill, the
 * switches, the row options, a peak-period flag and the current user, then compare fields of the
 * result. rowShapes() gathers many variants for the last test, which holds the quick line
 * calculation of rowLines() against the full content. That agreement matters because row heights
 * are derived from either of the two.
 */
#include "bean/billlist/bill_group.h"
#include "bean/import_pack.h"
#include "bill_fixture.h"
#include "ui/parts/bill/bill_item_logic.h"
#include "ui/parts/bill/bill_item_paint.h"

#include <QtCore/QSet>

using namespace bill_fixture;
using namespace bill_item_logic;

namespace bill_item_logic_test_impl {

// The owner is "me", the user that most tests pass to build(), so the bill counts as one's own. A
// non-empty remark is stored; otherwise the field stays unset, which differs from a remark that is
// set but empty.
Bill food(const QString& remark = {}) {
    Bill b = bill(0, 20);
    b.userid = "me";
    b.category = subCategory("Lunch", 11);
    b.editSide().parentCategory = category("Food", 10);
    if (!remark.isEmpty()) b.remark = remark;
    return b;
}

// The pack has id 100 and an amount of 0, its records have ids from 200 and amounts from 30. A
// test can therefore tell from the id or the amount whether a row shows the pack or a record.
Bill pack(int records) {
    Bill p = bill(Bill::BaoxiaoPack, 0, 100);
    p.userid = "me";
    for (int i = 0; i < records; ++i) {
        Bill r = bill(Bill::BaoxiaoRecord, 30 + i, 200 + i);
        r.userid = "me";
        r.category = category("Taxi", 12);
        p.addPackBill(r);
    }
    return p;
}

// Bills of every look a row takes, by name.
QList<std::pair<const char*, Bill>> rowShapes() {
    QList<std::pair<const char*, Bill>> out;
    auto add = [&](const char* name, Bill b) { out.append({name, std::move(b)}); };
    add("plain", food());
    add("remark", food("noodles"));
    // Twenty times 14 characters make 280, far more than fits on one line of a phone-wide row.
    add("long remark", food(QString("a long remark ").repeated(20)));
    Bill emptyRemark = food();
    // Set but empty, unlike the plain bill, whose remark is unset; both have to lead to the same
    // kind of row height calculation.
    emptyRemark.remark = QString();
    add("empty remark", emptyRemark);
    Bill other = food();
    other.userid = "other";
    add("another member's", other);
    Bill tagged = food();
    tagged.setTagList(tags({"trip", "work"}));
    add("tags", tagged);
    Bill noTags = food();
    // A present but empty list, to be told apart from a bill that never had tags.
    noTags.setTagList(QList<Tag>{});
    add("empty tag list", noTags);
    Bill notCount = food();
    notCount.setFlag(BillExtra::NotCount);
    add("not counted", notCount);
    Bill notBudget = food();
    notBudget.setFlag(BillExtra::NotBudget);
    add("not in budget", notBudget);
    Bill flaggedTags = tagged;
    flaggedTags.setFlag(BillExtra::NotCount | BillExtra::NotBudget);
    add("flags and tags", flaggedTags);
    Bill pictures = food();
    pictures.images = QStringList{"k1_hg", "k2"};
    add("images", pictures);
    Bill noPictures = food();
    noPictures.images = QStringList{};
    add("empty image list", noPictures);
    Bill booked = food();
    booked.setBookName(QString("Family"));
    add("book name", booked);
    add("fee", withFee(food(), 1));
    // A negative fee stands for a discount, so the caption has to cope with both signs.
    add("coupon", withFee(food(), -2));
    add("fee and remark", withFee(food("noodles"), 1));
    Bill described = food();
    described.descinfo = "Card of the bank";
    add("description", described);
    Bill noDescription = food();
    noDescription.descinfo = QString();
    add("empty description", noDescription);
    // 5 of the 20 spent came back here, and all 20 in the next shape.
    add("refunded", withRefunds(food(), {{7, 5}}));
    add("refunded in full", withRefunds(food(), {{7, 20}}));
    Bill refund = bill(Bill::Refund, 5);
    refund.userid = "me";
    refund.category = category("Hotel");
    add("refund", refund);
    Bill reimbursed = withReimbursements(bill(Bill::Baoxiao, 100), {{9, 80}});
    reimbursed.userid = "me";
    add("reimbursed", reimbursed);
    Bill reimbursedOld = bill(Bill::Baoxiao, 100);
    reimbursedOld.userid = "me";
    // Marked as reimbursed by the flag alone, with no reimbursement records to add up.
    reimbursedOld.ensureExtra().baoxiaoed = 1;
    add("reimbursed, old mark", reimbursedOld);
    Bill toReimburse = bill(Bill::Baoxiao, 100);
    toReimburse.userid = "me";
    add("to reimburse", toReimburse);
    Bill transfer = withFee(bill(Bill::Transfer, 300), 2);
    transfer.userid = "me";
    add("transfer with fee", transfer);
    Bill repayment = bill(Bill::Repayment, 300);
    repayment.userid = "me";
    add("repayment", repayment);
    Bill income = bill(Bill::Income, 1000);
    income.userid = "me";
    income.remark = "salary";
    add("income", income);
    add("pack of one", pack(1));
    // A pack of one is shown as its record, so the owner, remark and fee that matter here are
    // those of the record. They differ from the pack's, which exposes code that reads them from
    // the wrong bill.
    Bill packOfOneNoted = bill(Bill::BaoxiaoPack, 0, 100);
    packOfOneNoted.userid = "me";
    Bill record = withFee(bill(Bill::BaoxiaoRecord, 30, 200), 1);
    record.userid = "other";
    record.remark = "taxi home";
    packOfOneNoted.addPackBill(record);
    add("pack of one record with a remark", packOfOneNoted);
    add("pack of three", pack(3));
    // Combines the parts that compete for space: remark, fee, refund, image, tag and book name,
    // along with a status that can bring up the not-synchronized mark.
    Bill everything = withRefunds(withFee(food("noodles"), 1), {{7, 5}});
    everything.images = QStringList{"k1"};
    everything.setTagList(tags({"trip"}));
    everything.setBookName(QString("Family"));
    everything.status = Bill::Changed;
    add("everything", everything);
    return out;
}

} // namespace bill_item_logic_test_impl

using namespace bill_item_logic_test_impl;

// The base fixture sets one currency, CNY, with thousands separators on; the expected amounts
// below depend on that.
class BillItemLogic : public MoneyDisplayTest {};

TEST_F(BillItemLogic, APackOfOneRecordIsThatRecordAndALargerPackOpensItsPage) {
    const Bill one = pack(1);
    const BillRowContent c1 = build(one, {}, {}, false, "me");
    ASSERT_NE(c1.bill, nullptr);
    // 200 is the id of the record, so the content describes the record and not the pack with id
    // 100.
    EXPECT_EQ(c1.bill->id, 200);
    EXPECT_FALSE(c1.opensPack);
    // The amount is the record's 30, as the pack itself holds 0.
    EXPECT_EQ(c1.money.money, "30.00");

    const Bill three = pack(3);
    const BillRowContent c3 = build(three, {}, {}, false, "me");
    EXPECT_EQ(c3.bill->id, 100);
    EXPECT_TRUE(c3.opensPack);
    // The title of a larger pack names the number of its records.
    EXPECT_TRUE(c3.title.text.contains("3")) << c3.title.text.toStdString();
}

TEST_F(BillItemLogic, TitleAndRemarkFollowTheSwitches) {
    struct Case {
        const char* name;
        Bill bill;
        BillRowSwitches sw;
        QString title;
        std::optional<QString> remark;
        std::optional<QString> secondTitle;
    };
    // With remark first, the remark moves up to the title and the category drops to the second
    // line, so "noodles" is no longer repeated as a remark. Full category changes only the
    // category text, from "Lunch" to "Food-Lunch", wherever it stands. Without a remark the
    // category keeps the title and no second title appears.
    const QList<Case> cases = {
        {"plain", food("noodles"), {}, "Lunch", QString("noodles"), std::nullopt},
        {"full category", food("noodles"), {.fullCategory = true}, "Food-Lunch", QString("noodles"), std::nullopt},
        {"remark first", food("noodles"), {.remarkFirst = true}, "noodles", std::nullopt, QString("Lunch")},
        {"remark first, full category",
         food("noodles"),
         {.remarkFirst = true, .fullCategory = true},
         "noodles",
         std::nullopt,
         QString("Food-Lunch")},
        {"remark first, empty remark", food(), {.remarkFirst = true}, "Lunch", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const BillRowContent r = build(c.bill, c.sw, {}, false, "me");
        EXPECT_EQ(r.title.text, c.title) << c.name;
        EXPECT_EQ(r.remark, c.remark) << c.name;
        // Reduces the optional title to its text, so that an absent second title compares equal to
        // nullopt.
        EXPECT_EQ(r.secondLineTitle ? std::optional<QString>(r.secondLineTitle->text) : std::nullopt, c.secondTitle)
            << c.name;
        // The second title is looked into only if there is one; the cases without it have passed
        // the comparison above.
        if (r.secondLineTitle) {
            EXPECT_TRUE(r.secondLineTitle->small) << c.name;
        }
    }
}

// Both flags together read "Exclude", while the budget flag alone has a longer text of its own.
// With tags the label moves to the tag line, and exactly one of flagLabel and tagFlagLabel is set
// in the two cases that have both flags.
TEST_F(BillItemLogic, FlagsGoBeforeTheTagsOrIntoTheSecondLine) {
    Bill flagged = food();
    flagged.setFlag(BillExtra::NotCount | BillExtra::NotBudget);
    const BillRowContent plain = build(flagged, {}, {}, false, "me");
    EXPECT_EQ(plain.flagLabel, QString("Exclude"));
    EXPECT_FALSE(plain.tagFlagLabel);
    EXPECT_TRUE(plain.hasSecondLine());

    // Starts from the flagged bill, so the tags are the only difference from the case above.
    Bill tagged = flagged;
    tagged.setTagList(tags({"trip", "work"}));
    const BillRowContent t = build(tagged, {}, {}, false, "me");
    EXPECT_FALSE(t.flagLabel);
    EXPECT_EQ(t.tagFlagLabel, QString("Exclude"));
    EXPECT_EQ(t.tags, QList<QString>({"trip", "work"}));
    EXPECT_TRUE(t.hasLabelLine());

    Bill budgetOnly = food();
    budgetOnly.setFlag(BillExtra::NotBudget);
    EXPECT_EQ(build(budgetOnly, {}, {}, false, "me").flagLabel, QString("Exclude from Budget"));
}

TEST_F(BillItemLogic, NotSynchronizedMarkStaysAwayInPeakPeriodsAndWithRemarkFirst) {
    // The bill has a remark, so that remark first really changes the row in the third check.
    Bill changed = food("noodles");
    changed.status = Bill::Changed;
    EXPECT_TRUE(build(changed, {}, {}, false, "me").notSynced);
    // Same bill and options; the peak flag alone takes the mark away.
    EXPECT_FALSE(build(changed, {}, {}, true, "me").notSynced);
    EXPECT_FALSE(build(changed, {.remarkFirst = true}, {}, false, "me").notSynced);
    changed.status = Bill::Synced;
    EXPECT_FALSE(build(changed, {}, {}, false, "me").notSynced);
}

TEST_F(BillItemLogic, MemberIconOnlyForAnotherMembersBill) {
    Bill mine = food();
    EXPECT_FALSE(build(mine, {}, {}, false, "me").memberIcon);
    Bill other = food();
    other.userid = "other";
    EXPECT_TRUE(build(other, {}, {}, false, "me").memberIcon);
    // Owner and current user are both empty here and so count as equal, which keeps the icon away
    // when nobody is signed in.
    Bill signedOut = food();
    signedOut.userid.clear();
    EXPECT_FALSE(build(signedOut, {}, {}, false, "").memberIcon);
}

TEST_F(BillItemLogic, DateImagesAndBookLabel) {
    Bill b = food();
    // The first image gives the thumbnail, and its key is passed on with the _hg ending intact.
    b.images = QStringList{"k1_hg", "k2"};
    b.setBookName(QString("Family"));
    const BillRowContent shortDate = build(b, {}, {.showDate = true}, false, "me");
    EXPECT_EQ(shortDate.date, QString("12-06"));
    EXPECT_EQ(shortDate.thumbnailKey, QString("k1_hg"));
    // The bill has a book name, yet the label stays away until the row is shown in an asset list.
    EXPECT_FALSE(shortDate.bookLabel);
    const BillRowContent full = build(b, {}, {.showDate = true, .fullDate = true, .inAssetList = true}, false, "me");
    EXPECT_EQ(full.date, QString("2025-12-06"));
    EXPECT_EQ(full.bookLabel, QString("Family"));
}

// Two yes-or-no questions give the four arrangements: a fee brings a caption under the amount, a
// remark brings a second line. The bills below cover each combination once, and longCaption adds a
// description to make the caption longer.
TEST_F(BillItemLogic, FourArrangementsByCaptionAndSecondLine) {
    Bill noCaption = food();
    Bill caption = withFee(food(), 1);
    Bill remark = food("noodles");
    Bill remarkCaption = withFee(food("noodles"), 1);
    Bill longCaption = withFee(food("noodles"), 1);
    longCaption.descinfo = "Card of the bank";
    EXPECT_EQ(build(noCaption, {}, {}, false, "me").arrangement, BillRowArrangement::Plain);
    EXPECT_EQ(build(caption, {}, {}, false, "me").arrangement, BillRowArrangement::CaptionNoSecondLine);
    EXPECT_EQ(build(remark, {}, {}, false, "me").arrangement, BillRowArrangement::SecondLine);
    const BillRowContent rc = build(remarkCaption, {}, {}, false, "me");
    EXPECT_EQ(rc.arrangement, BillRowArrangement::SecondLineCaption);
    EXPECT_FALSE(rc.captionFills); // "(Fee 1.00)" is ten characters
    // The caption takes the free width once it is long, or when no remark shares the line with it,
    // as the next check shows.
    EXPECT_TRUE(build(longCaption, {}, {}, false, "me").captionFills);
    EXPECT_TRUE(build(caption, {}, {.showDate = true}, false, "me").captionFills); // no remark part
}

TEST_F(BillItemLogic, ReimbursedTitlesAreStruckAndRefundTitlesGrey) {
    // Records worth 80 against a spend of 100 are enough to strike the title; the sum need not
    // reach the full amount.
    Bill reimbursed = withReimbursements(bill(5, 100), {{9, 80}});
    reimbursed.category = category("Hotel");
    EXPECT_TRUE(build(reimbursed, {}, {}, false, "").title.struck);
    Bill refund = bill(Bill::Refund, 5);
    refund.category = category("Hotel");
    const BillRowContent r = build(refund, {}, {}, false, "");
    EXPECT_TRUE(r.title.refundColour);
    EXPECT_FALSE(r.title.struck);
}

TEST_F(BillItemLogic, GroupHeadersDropTheTotalForDebtsAndWithAHint) {
    const GroupHeaderContent hinted = buildCommonGroup("Title", QString("10.00"), QString("a hint"));
    // With a hint the total is absent altogether, although an amount was passed in.
    EXPECT_FALSE(hinted.total);
    EXPECT_EQ(hinted.hint, QString("a hint"));
    EXPECT_EQ(buildCommonGroup("Title", QString("10.00")).total, QString("10.00"));
    // A missing total turns into a present but empty text. An optional equals a QString only if it
    // holds a value, so this check would fail on nullopt.
    EXPECT_EQ(buildCommonGroup("Title", std::nullopt).total, QString(""));
    BillGroupDebt debt;
    EXPECT_EQ(buildBillGroup(debt).total, QString(""));
}

TEST_F(BillItemLogic, ImportAndInstallmentRows) {
    ImportBill lunch;
    lunch.type = Bill::Spend;
    lunch.money = 1234.5;
    lunch.time = 1765000000;
    // The title joins the category with the imported category name, giving "Food-Lunch", and the
    // subtitle joins the date with the remark.
    lunch.category = category("Food");
    lunch.catename = QStringLiteral("Lunch");
    lunch.remark = QStringLiteral("canteen");
    lunch.setTagList(tags({"work"}));
    const SpecialRowContent row = buildImportRow(lunch, true);
    EXPECT_EQ(row.title, "Food-Lunch");
    EXPECT_EQ(row.subtitle, "2025-12-06 canteen");
    EXPECT_EQ(row.money, "1,234.50"); // no type sign, no currency sign
    EXPECT_EQ(row.tags, QList<QString>({"work"}));
    // The second argument decides whether the labels are filled in; the bill still has its tag.
    EXPECT_TRUE(buildImportRow(lunch, false).tags.isEmpty());

    ImportBill transfer;
    transfer.type = Bill::Transfer;
    transfer.catename = QStringLiteral("Lunch");
    // A transfer is titled by getTitle(), even with an imported category name set.
    EXPECT_EQ(buildImportRow(transfer, true).title, transfer.getTitle());

    ImportBill flagged = lunch;
    // The tags are removed first, because with tags the flag text would not have to appear in
    // flagLabel.
    flagged.setTagList(std::nullopt);
    flagged.setFlag(BillExtra::NotCount);
    EXPECT_EQ(buildImportRow(flagged, true).flagLabel, QString("Exclude from I&E"));

    Bill plan = bill(0, 100);
    // The index counts from 0 and the shown number from 1, so index 0 gives 1 and index 1 gives 2.
    // The last argument turns on the highlight.
    const SpecialRowContent first = buildInstallmentPlanRow(plan, 0, true);
    EXPECT_EQ(first.number, 1);
    EXPECT_TRUE(first.highlighted);
    // The plan row keeps the minus sign of a spend, unlike the import row above.
    EXPECT_EQ(first.money, "-100.00");
    EXPECT_FALSE(first.descinfo);
    EXPECT_EQ(buildInstallmentPlanRow(plan, 1, false).number, 2);
}

// rowLines() works from a few fields of the bill, while build() makes the whole content. Whoever
// adds a line to the row must teach both about it, or the list reserves a height that differs from
// what is painted.
TEST_F(BillItemLogic, RowLinesFromTheDecidingFieldsMatchTheFullContentForEveryShape) {
    const QList<BillRowOptions> options = {
        {},
        {.showDate = true},
        {.showDate = true, .fullDate = true},
        {.inAssetList = true},
        {.withPrefixDot = false, .isGroupEnd = true},
        {.checked = true, .mainListBatch = true},
    };
    QSet<int> heights;
    for (const auto& [name, b] : rowShapes()) {
        for (int o = 0; o < options.size(); ++o) {
            // The empty name is the signed-out case, where the bills still carry an owner.
            for (const QString& user : {QString("me"), QString()}) {
                // Worked out once, before the switches are varied. Matching it against all eight
                // states also proves that no switch changes the lines of a row.
                const BillRowLines cheap = rowLines(b, options[o], user);
                for (int s = 0; s < 8; ++s) {
                    const BillRowSwitches sw{
                        .remarkFirst = bool(s & 1), .fullCategory = bool(s & 2), .showIcon = bool(s & 4)};
                    const BillRowContent full = build(b, sw, options[o], false, user);
                    EXPECT_EQ(cheap, full.lines())
                        << name << ", options " << o << ", user '" << user.toStdString() << "', switches " << s;
                    // Covers both overloads of rowHeight, the one for bare lines and the one for
                    // full content.
                    EXPECT_EQ(bill_item_paint::rowHeight(cheap), bill_item_paint::rowHeight(full)) << name;
                }
                // The set keeps each height once, so its size is the number of different heights
                // reached. Without that count the comparison could pass with rows that are all
                // alike.
                heights << bill_item_paint::rowHeight(cheap);
            }
        }
    }
    EXPECT_GE(heights.size(), 3); // the shapes reach short, two-line and three-line rows
}
