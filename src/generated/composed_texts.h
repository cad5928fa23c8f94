#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

// Sentences that screens build from catalogue pieces, values and a few fixed characters. The
// order of the parts and the characters between them are the same in every locale; each
// locale's pieces carry their own words, punctuation and blanks. Values arrive formatted.
namespace ComposedTexts {

// A sentence with a tappable middle part.
struct LinkedText {
    QString before;
    QString link;
    QString after;
    QString text() const { return before + link + after; }
};

// A text holding a title and a message around ";;". Only the first ";;" splits; a text
// without one is all message and has no title.
struct TitleMessage {
    std::optional<QString> title;
    QString message;
};
TitleMessage splitTitleMessage(const QString& text);

// Book chip of the bill entry: the book label, the colon, the chosen book's name.
QString bookChip(const QString& bookName);
// What a painted row or card says to a screen reader: its shown parts in order, empty ones left
// out, between the language's commas.
QString spokenParts(const QList<QString>& parts);
// Statement or repayment day fixed to a day of the month (two digits).
QString payDateFixedDay(const QString& day);
// Repayment date a number of days after the statement date.
QString payDateAfterDays(const QString& days);
// A name longer than allowed (30 for asset and loan names, 64 for cards).
QString nameTooLong(int maxLength);
// Card holder (32) and card remark (128) fields too long.
QString cardOwnerTooLong();
QString cardRemarkTooLong();
// Bill of an unknown type: the middle part opens the app store.
LinkedText unsupportedBillNotice();
// Second confirmation before deleting an asset with installments or repeat tasks.
QString assetDeleteCheck(std::optional<int> installments, std::optional<int> repeatTasks);
// Credit card header: the amount in installments (with currency sign).
QString assetInstallmentAmount(const QString& amount);
// Title of the month-end balance dialog: year "/" two-digit month, then the title.
QString assetMonthEndTitle(const QString& year, const QString& month);
// Days until the next credit-card repayment (3 or more).
QString repayWithinDays(const QString& days);
// Title of the asset sort page after the group or type name.
QString assetSortTitle(const QString& name);
// Balance-sheet card line: assets | liabilities (counts or "**").
QString assetSummaryCount(const QString& assets, const QString& liabilities);
// Authorisation through a sign-in service failed.
QString authFailed(const QString& serviceName);
// Change of net assets from last month; the amount is shown without its sign.
QString netAssetChange(bool fell, const QString& amount);
// Reimbursement card: what is left (nothing left: the settled word), then the total.
QString reimbursementSummary(const std::optional<QString>& left, const QString& total);
// Money line of a partly reimbursed bill: reimbursed / bill amount.
QString reimbursedMoney(const QString& reimbursed, const QString& billAmount);
// Batch-delete question with the linked reimbursement and refund counts.
QString batchDeleteQuestion(int reimbursements, int refunds);
// Message of a confirmation-code dialog: optional prefix, the message, the code.
QString confirmCodeMessage(const QString& prefix, const QString& code);
QString batchDeleteConfirmCode(const QString& code);
QString categoryDeleteConfirmCode(const QString& code);
// Number of images of a bill or panel.
QString imageCount(const QString& count);
// Title of the sheet listing the bills of one flag (the flag's text).
QString flaggedBillsTitle(const QString& flagText);
// Label of a book with two or more members.
QString bookMemberCount(const QString& count);
// Budget rows: total, category with spending, total with spending.
QString budgetTotal(const QString& budget);
QString categoryBudgetLine(const QString& budget, const QString& spendCount, const QString& spent);
QString totalBudgetSpendLine(const QString& budget, const QString& spent);
// Home budget card: "Left:12.00"; with the daily average "Left:12.00 | Avg. Daily Left:3.00";
// read aloud as "Total Budget Left:12.00  Total:100.00" ("Total Budget Not Set" without a total).
QString budgetCardFigure(const QString& label, const QString& amount);
QString budgetCardLeftWithAverage(const QString& left, const QString& average);
QString budgetCardAccessible(const QString& left, const QString& total);
// Notice of deleting an account registered through a sign-in channel ("--" when unknown).
QString cancelAccountAuthNotice(const QString& channel);
// Bill-count line of the category delete page.
QString categoryDeleteCount(int myCount, int othersCount);
// Option lines of the category delete page.
QString categoryDeleteOptionBoth(const QString& category);
QString categoryDeleteOptionOnlyMine(const QString& category);
QString categoryDeleteOptionWithCategory(const QString& category, const QString& newCategory);
// Month header of the reimbursement list; the total is left out under the not-reimbursed filter.
QString reimbursementMonthHeader(const QString& count, const std::optional<QString>& total);
// Bill count of a bill-list summary.
QString billListCount(const QString& count);
// Selection count of the batch-operation bar.
QString batchSelectionCount(const QString& count);
// Month number on chart axes and the month picker.
QString monthNumber(const QString& month);
// A count of bills with the count word (import records, export result, record headers).
QString billsCount(const QString& count);
// Creation time line of the bill detail.
QString createdAt(const QString& time);
// Month start day of a book (two digits).
QString bookStartDay(const QString& day);
// Header of the borrowed (debt) or lent list.
QString debtLoanSummary(bool debt, const QString& count, const QString& total);
// Delete confirmation of a bill with reimbursement entries or refunds (else the plain question).
QString deleteBillMessage(int reimbursements, int refunds);
// Comment or reply count.
QString commentCount(const QString& count);
// Reply banner above the comment box.
QString replyBanner(const QString& name);
// Import preview count; the shown count when fewer bills are listed than the file holds.
QString importPreviewCount(const QString& total, const std::optional<QString>& shown);
// Installment interest notes.
QString interestEachPeriod(const QString& each);
QString interestFirstRemainder(const QString& first, const QString& each);
QString interestLastRemainder(const QString& each, const QString& last);
QString interestAllInFirst(const QString& interest);
QString interestAllInLast(const QString& interest);
// Installment principal notes.
QString principalEachPeriod(const QString& each);
QString principalFirstRemainder(const QString& first, const QString& each);
QString principalLastRemainder(const QString& each, const QString& last);
// Explanation of the executed-period count.
QString executedPeriodsHint(const QString& startDate, const QString& periods);
// Installment card: next execution date, status in progress, prepaid status.
QString installmentNextDate(const QString& date);
QString installmentProgress(const QString& done, const QString& left);
QString installmentPrepaid(const QString& time);
// Title of the sheet of one member's bills.
QString memberBillsTitle(const QString& userName);
// Request failures: a bad server answer, another transport error, a time-out.
QString requestFailedResponse(const QString& detail, const QString& httpStatus);
QString requestFailed(const QString& message);
QString requestTimedOut(const QString& kind, const QString& httpStatus);
// Deleting an Apple ID account is only possible on iOS.
QString appleIdOnlyOnIos();
// Credit line of the random avatar: the author's credit is the tappable part.
LinkedText avatarCredit(const QString& author);
// Money line of a partly refunded bill (amount with currency sign).
QString refundedMoney(const QString& amount);
// Days since registration in the user header.
QString registeredDays(int days);
// The home header card's line: "Income: 12.00  Expense: 3.00".
QString incomeSpendLine(const QString& incomeLabel, const QString& income, const QString& spendLabel,
                        const QString& spend);
// The home header card's spoken label: "Home Statistics: Balance 9.00 Income: ...".
QString homeHeaderA11y(const QString& balanceLabel, const QString& balance, const QString& line);
// Day unit after a number of days, as in the grace-period day counts.
QString daysWithSpace(const QString& days);
// Repeat tasks: end summaries, every-N-days cycle, date limit, next run.
QString repeatEndByCount(const QString& runs);
QString repeatEndByDate(const QString& date);
QString repeatEveryDays(const QString& days);
QString repeatMaxDates(const QString& max);
QString repeatNextRun(const QString& date, const QString& weekday);
// Repeat-task editor hint of a transfer: fee or coupon part, amount out, amount in.
QString repeatTransferHint(const QString& feePart, const QString& amountOut, const QString& amountIn);
// The statistics page of one item: "Category-Food"; the kind alone without a name.
QString itemStatTitle(const QString& kind, const QString& name);
// An average's working on three lines: "Total amount: 60.0", "Days: 15", "Average: 60.0/15=4.00".
QString averageExplanation(const QString& total, const QString& unitLabel, const QString& units, const QString& result);
// A sheet's title with its count in full-width brackets: "Bill List（6）".
QString fullWidthCount(const QString& title, int count);
// Yearly report card: bill count tile and usage line.
QString yearlyBillCount(const QString& count);
// The yearly card's days of recording: "12 days" ("12天").
QString yearlyRecordDays(const QString& count);
QString yearlyUsageLine(const QString& registrationDate, const QString& days);
// Sync card: records pulled so far, or none yet.
QString syncing(std::optional<int> pulled);
// Statistics page titles of one tag group and one tag.
QString tagGroupStatTitle(const QString& group);
QString tagStatTitle(const QString& tag);
// Add row of the tag search (trimmed input).
QString tagSearchAddRow(const QString& input);
// Subtitle of the thousands-separator switch.
QString thousandsHint(const QString& sample);
// Time chip of the date picker (hh:mm).
QString timeChip(const QString& time);
// Add button of the debt and loan list.
QString addDebtLoanButton();
// Total-debt dialog of the asset overview.
QString totalDebtDialog(const QString& borrowed, const QString& cardDebt);
// Title of the unsynced-bills page.
QString unsyncedBillsTitle(int count);
// Saving plan item total (with currency sign) and budget category title.
QString savingPlanTotal(const QString& total);
QString budgetCategoryTotal(const QString& budget);
// A label and its value in the statistics tips.
QString statLine(const QString& label, const QString& value);
// Balance worked out in the balance tip.
QString balanceWorkedOut(const QString& income, const QString& spend, const QString& balance);
// Transfer and repayment count of a bill-list summary (the bare title when zero).
QString transferRepaymentCount(int count);
// Hint of the fee or coupon field of a transfer.
QString transferFeeHint(const QString& amountOut, const QString& amountIn);
// Money details of a transfer or repayment: actual in when a fee is carried, else actual out.
QString transferMoneyDetail(bool hasFee, const QString& amount);
// Image upload tips: the see-more part opens the image policy.
LinkedText uploadImageTips();
// A chart tooltip: the title line, then one "label amount" line each.
QString chartTooltip(const QString& title, const QList<std::pair<QString, QString>>& lines);

// Bill entry: the hint of a spend's coupon (what is really spent).
QString spendRealHint(const QString& amount);
// Bill entry: the account chip, the name and, with several currencies, the account's currency.
QString entryAccountChip(const QString& name, const std::optional<QString>& currency);
// Bill entry: a chip's spoken label, its name, a blank and what it shows.
QString entryChipSpoken(const QString& name, const QString& value);
// Bill entry: the tags chip (" # " without tags, " #(n) " with n tags).
QString entryTagsChip(int count);
// Bill entry: a chip's label with a value in round brackets ("Fee(2)", "Images(3)").
QString entryChipWithValue(const QString& label, const QString& value);
// Categories: the question before adding many at once, the titles of the parent chooser (a
// first-level category becoming a sub-category, a sub-category moving), the sort page of
// sub-categories, and the replacement's book on the delete page.
QString categoryAddManyQuestion(int count);
QString categoryChooseParentTitle(const QString& name);
QString categoryChooseNewParentTitle(const QString& name);
QString categorySortSubTitle(const QString& parentName);
QString categoryDeleteBookLine(const QString& bookName);
// Calendar view: the month's "Income:x, Expense:y, Balance:z".
QString calendarMonthSummary(const QString& income, const QString& spend, const QString& balance);

// Books: the member count of a shared book ("4 Members") and a month start day ("05" and the
// day suffix of the language).
QString bookMemberCount(int count);
QString bookStartDay(int day);

// Reimbursement packs: the records page's title with the count in round brackets.
QString baoxiaoPackTitle(int count);
// Reimbursement manager: a month's "n txns" line, with ", totaling x" when a total is given,
// and the cancel option with the reimbursed amount in round brackets.
QString reimbMonthCount(int count, const std::optional<QString>& total);
QString reimbCancelOption(const QString& amount);

// Feedback: a card's comment count ("3 comment") and the list's submit button ("+ Submit feedback").
QString feedbackCommentCount(int count);
QString feedbackSubmitButton();

// Import preview: a count value ("12 txns") and the hint of the bill list: the total found and,
// when fewer bills came, how many are shown.
QString importCountValue(int count);
QString importBillCountHint(int count, int shown);
// Export page: the result's title with the count ("Export Result(12 txns)") and the file line.
QString exportResultTitle(int count);
QString exportFilePath(const QString& path);

} // namespace ComposedTexts
