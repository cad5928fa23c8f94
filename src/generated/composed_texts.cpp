/*
 * Builds the sentences shown to the user that need values set between translated pieces. The
 * functions keep no state: translated pieces are read from S::of() at the time of the call, so a
 * finished string keeps its wording if the language changes later. Numbers come either as int and
 * are written as digits here, or as text that the caller has already formatted and that goes in
 * unchanged. Separators differ on purpose between kBlank, common_money_space() and nothing at all,
 * so replacing one means checking the neighbouring pieces in every language.
 */
#include "generated/composed_texts.h"

#include "generated/s.h"

#include <algorithm>

namespace composed_texts_impl {

// A fixed plain space, unlike common_money_space(), whose content comes from the translation.
const QChar kBlank = QLatin1Char(' ');

// Plain digits without grouping, whatever the locale: 12000 stays 12000.
QString n(int v) { return QString::number(v); }

} // namespace composed_texts_impl

namespace ComposedTexts {

using composed_texts_impl::kBlank;
using composed_texts_impl::n;

// Cuts at the first double semicolon only: "A;;B;;C" gives the title A and the message "B;;C".
// Without the mark the title is unset; with the mark at the very start it is set but empty.
TitleMessage splitTitleMessage(const QString& text) {
    const int at = text.indexOf(QLatin1String(";;"));
    if (at < 0) return {std::nullopt, text};
    return {text.left(at), text.mid(at + 2)};
}

// Goes through statLine, so the label gets the same translated colon as the other label and value
// lines.
QString bookChip(const QString& bookName) { return statLine(S::of().a11y_book_entry_button(), bookName); }

// Parts are trimmed and blank ones skipped before the comma is placed, so "a", " " and "b" give a
// and b with a single comma, and none leads or trails.
QString spokenParts(const QList<QString>& parts) {
    QString out;
    for (const QString& p : parts) {
        const QString t = p.trimmed();
        if (t.isEmpty()) continue;
        if (!out.isEmpty()) out += S::of().common_comma();
        out += t;
    }
    return out;
}

// No blank is added around the day; spacing has to come from the prefix and suffix. The texts
// below that join a value in the same way follow this rule too.
QString payDateFixedDay(const QString& day) {
    return S::of().account_pay_date_fix_prefix() + day + S::of().account_pay_date_fix_suffix();
}

QString payDateAfterDays(const QString& days) {
    return S::of().account_pay_date_xdays_prefix() + days + S::of().account_pay_date_xdays_suffix();
}

QString nameTooLong(int maxLength) {
    return S::of().alert_name_to_large_x_prefix() + n(maxLength) + S::of().alert_name_to_large_x_suffix();
}

// 32 is only printed here, not enforced, so it must be kept equal to the limit that the owner
// field applies.
QString cardOwnerTooLong() {
    return S::of().card_owner_too_long_prefix() + n(32) + S::of().card_owner_too_long_suffix();
}

// As with the owner text, 128 is only the number shown and has to follow the limit of the remark
// field.
QString cardRemarkTooLong() {
    return S::of().card_remark_too_long_prefix() + n(128) + S::of().card_remark_too_long_suffix();
}

// Comes in three parts so that the middle one can be shown as a link. The blanks belong to the
// outer parts and stay outside it.
LinkedText unsupportedBillNotice() {
    return {S::of().not_support_bill_type_prefix() + kBlank, S::of().app_download_market_name_docs(),
            kBlank + S::of().not_support_bill_type_suffix()};
}

// Tests whether a count is set, not whether it is above zero, so a count of 0 is still printed;
// pass nullopt to leave it out. With 2 installments and no repeat tasks the text is msg_1, " 2 ",
// msg_2 and msg_4.
QString assetDeleteCheck(std::optional<int> installments, std::optional<int> repeatTasks) {
    QString s = S::of().asset_delete_check_msg_1();
    if (installments) s += kBlank + n(*installments) + kBlank + S::of().asset_delete_check_msg_2();
    if (repeatTasks) s += kBlank + n(*repeatTasks) + kBlank + S::of().asset_delete_check_msg_3();
    return s + S::of().asset_delete_check_msg_4();
}

QString assetInstallmentAmount(const QString& amount) {
    return S::of().asset_detail_has_installment_prefix() + amount + S::of().asset_detail_has_installment_suffix();
}

// Nothing is padded here: the month must come as it is to be shown, such as 05 for "2024/05".
QString assetMonthEndTitle(const QString& year, const QString& month) {
    return year + QLatin1Char('/') + month + S::of().asset_line_adjust_title();
}

QString repayWithinDays(const QString& days) {
    return S::of().asset_pay_day_x_prefix() + days + S::of().asset_pay_day_x_suffix();
}

QString assetSortTitle(const QString& name) {
    // The Chinese title follows the name with nothing between; a word of a spaced script after a
    // name takes a blank.
    const QString sort = S::of().asset_sort_title_prefix();
    // The emptiness tests stand before back() and front(), which are not valid on an empty string.
    // "Cash" before a title that starts with a Latin letter gets a blank; a name that already ends
    // in a space, or a title that starts with a bracket or a Han character, gets none.
    const bool spaced = !name.isEmpty() && !name.back().isSpace() && !sort.isEmpty() && sort.front().isLetter() &&
                        sort.front().script() != QChar::Script_Han;
    return spaced ? name + composed_texts_impl::kBlank + sort : name + sort;
}

QString assetSummaryCount(const QString& assets, const QString& liabilities) {
    return assets + S::of().asset_summary_count_1() + QLatin1String(" | ") + liabilities +
           S::of().asset_summary_count_2();
}

QString authFailed(const QString& serviceName) { return serviceName + kBlank + S::of().auth_cancel_suffix(); }

// The words alone tell the direction, so the amount should come without a sign; a minus would
// state it twice.
QString netAssetChange(bool fell, const QString& amount) {
    return (fell ? S::of().balance_sheet_reduce_by() : S::of().balance_sheet_add_by()) + kBlank + amount;
}

// The choice depends on `left` being set, not on its value: an amount of zero still gives the "not
// yet" form, so the caller passes nullopt when everything is done.
QString reimbursementSummary(const std::optional<QString>& left, const QString& total) {
    const QString head = left ? S::of().baoxiao_not_short() + QLatin1Char(':') + *left : S::of().baoxiao_has_done();
    return head + kBlank + S::of().total() + QLatin1Char(':') + total;
}

// The two amounts are joined by a slash, so 30 of 50 reads 30/50.
QString reimbursedMoney(const QString& reimbursed, const QString& billAmount) {
    return S::of().baoxiao_money_prefix() + S::of().common_money_space() + reimbursed + QLatin1Char('/') + billAmount;
}

// The hints add up: with 2 reimbursements and 1 refund both follow the question, and the closing
// sentence comes once. With neither, the question stands alone.
QString batchDeleteQuestion(int reimbursements, int refunds) {
    QString s = S::of().batch_delete_confirm();
    if (reimbursements > 0) s += S::of().batch_delete_baoxiao_hint(n(reimbursements));
    if (refunds > 0) s += S::of().batch_delete_refund_hint(n(refunds));
    if (reimbursements > 0 || refunds > 0) s += S::of().batch_delete_together();
    return s;
}

// Shared by the two confirm texts below, which differ only in their prefix. The code comes last,
// with nothing after it.
QString confirmCodeMessage(const QString& prefix, const QString& code) {
    return prefix + S::of().clear_book_confirm_msg() + code;
}

QString batchDeleteConfirmCode(const QString& code) {
    return confirmCodeMessage(S::of().batch_delete_irreversible(), code);
}

QString categoryDeleteConfirmCode(const QString& code) {
    return confirmCodeMessage(S::of().category_delete_confirm_msg_prefix(), code);
}

QString imageCount(const QString& count) { return count + S::of().bill_image_count_suffix(); }

QString flaggedBillsTitle(const QString& flagText) { return flagText + S::of().bill_list_sheet_title_suffix(); }

// Takes a count that is already formatted; the int overload near the end writes plain digits. Both
// join the same pieces in the same order and should be changed together.
QString bookMemberCount(const QString& count) {
    return count + S::of().common_money_space() + S::of().book_member_count();
}

QString budgetTotal(const QString& budget) { return S::of().budget_total_prefix() + QLatin1Char(':') + budget; }

// Starts with budgetTotal, so the budget is labelled as it is elsewhere. Budget 500 with 3 bills
// and 120 spent ends in "500 | 3", the count suffix and "(120)".
QString categoryBudgetLine(const QString& budget, const QString& spendCount, const QString& spent) {
    return budgetTotal(budget) + QLatin1String(" | ") + spendCount + S::of().budget_count_suffix() + QLatin1Char('(') +
           spent + QLatin1Char(')');
}

QString totalBudgetSpendLine(const QString& budget, const QString& spent) {
    return budgetTotal(budget) + QLatin1String(" | ") + S::of().budget_total_spend_prefix() + QLatin1Char(':') + spent;
}

QString budgetCardFigure(const QString& label, const QString& amount) { return label + QLatin1Char(':') + amount; }

QString budgetCardLeftWithAverage(const QString& left, const QString& average) {
    return left + QLatin1String(" | ") + S::of().budget_left_average(average);
}

// An empty total takes the two blanks with it, so nothing trails after the amount left.
QString budgetCardAccessible(const QString& left, const QString& total) {
    const QString head = S::of().budget_total() + kBlank + left;
    return total.isEmpty() ? head : head + QLatin1String("  ") + total;
}

// The sentence names the channel twice. "--" takes the place of an empty name, so that neither
// spot is left blank.
QString cancelAccountAuthNotice(const QString& channel) {
    const QString c = channel.isEmpty() ? QStringLiteral("--") : channel;
    return S::of().cancel_account_auth_tips_1() + kBlank + c + kBlank + S::of().cancel_account_auth_tips_2() + kBlank +
           c + kBlank + S::of().cancel_account_auth_tips_3();
}

// othersCount is tested first, so 0 and 0 gives the plain sentence with a 0 in it. When both are
// positive, as with 3 own and 2 of others, both numbers appear, the own one first.
QString categoryDeleteCount(int myCount, int othersCount) {
    const QString head = S::of().category_delete_count_prefix() + kBlank;
    if (othersCount <= 0) return head + n(myCount) + kBlank + S::of().category_delete_count_suffix();
    if (myCount <= 0) return head + n(othersCount) + kBlank + S::of().category_delete_other_count_suffix();
    // The second number follows the translated piece without an added blank, so that piece has to
    // end with the spacing it needs.
    return head + n(myCount) + kBlank + S::of().category_delete_my_count_suffix() + n(othersCount) + kBlank +
           S::of().category_delete_other_count_suffix();
}

QString categoryDeleteOptionBoth(const QString& category) {
    return S::of().category_delete_option_both_prefix() + kBlank + category + kBlank +
           S::of().category_delete_option_both_suffix();
}

QString categoryDeleteOptionOnlyMine(const QString& category) {
    return S::of().category_delete_option_only_my_prefix() + kBlank + category + kBlank +
           S::of().category_delete_option_only_my_suffix();
}

// The category being deleted comes first, its replacement second. Both are plain strings, so
// swapped arguments would still compile and read as a valid sentence with the opposite meaning.
QString categoryDeleteOptionWithCategory(const QString& category, const QString& newCategory) {
    return S::of().category_delete_option_with_category_prefix() + kBlank + category + kBlank +
           S::of().category_delete_option_with_category_suffix() + kBlank + newCategory + kBlank +
           S::of().category_delete_option_with_category_suffix2();
}

// Builds on billListCount, so the count reads the same in both places. The total follows a comma
// inside the same sentence, hence the lower-case wording; when unset, the comma goes with it.
QString reimbursementMonthHeader(const QString& count, const std::optional<QString>& total) {
    QString s = billListCount(count);
    if (total) s += S::of().common_comma() + S::of().total_low_case() + kBlank + *total;
    return s;
}

QString billListCount(const QString& count) { return S::of().common_gong2() + count + S::of().common_bi(); }

// Unlike billListCount, puts a blank on both sides of the count.
QString batchSelectionCount(const QString& count) {
    return S::of().common_gong2() + kBlank + count + kBlank + S::of().tiao_only_show_in_Chinese();
}

QString monthNumber(const QString& month) { return month + S::of().common_month(); }

QString billsCount(const QString& count) { return count + S::of().common_tiao(); }

QString createdAt(const QString& time) { return S::of().created_at() + kBlank + time; }

// Uses the day as given; the int overload further down pads it to two digits.
QString bookStartDay(const QString& day) { return day + S::of().date_prefix(); }

// `debt` changes only the words before the total; the count part is the same for debts and loans.
QString debtLoanSummary(bool debt, const QString& count, const QString& total) {
    return S::of().debtloan_summary_prefix() + kBlank + count + kBlank + S::of().debtloan_summary_suffix() +
           QLatin1String(", ") + (debt ? S::of().title_total_debt() : S::of().title_total_loan()) + kBlank + total;
}

// Reimbursements win over refunds: with 2 reimbursements and 1 refund only the 2 are mentioned.
// Both sentences open with the same prefix and differ in the suffix, so a change to the prefix
// affects both.
QString deleteBillMessage(int reimbursements, int refunds) {
    if (reimbursements > 0)
        return S::of().delete_bill_msg_with_refund_prefix() + kBlank + n(reimbursements) + kBlank +
               S::of().delete_bill_msg_with_baoxiao_suffix();
    if (refunds > 0)
        return S::of().delete_bill_msg_with_refund_prefix() + kBlank + n(refunds) + kBlank +
               S::of().delete_bill_msg_with_refund_suffix();
    return S::of().delete_bill_msg();
}

QString commentCount(const QString& count) { return count + S::of().feedback_comment_count(); }

// The closing blank keeps the name apart from whatever is put after it.
QString replyBanner(const QString& name) { return S::of().feedback_reply_to() + QLatin1Char('@') + name + kBlank; }

// Prints the second half whenever `shown` is set, even if it equals the total; the caller decides.
// importBillCountHint makes that choice itself by comparing the two numbers.
QString importPreviewCount(const QString& total, const std::optional<QString>& shown) {
    QString s = S::of().import_preview_bill_count_prefix() + total + S::of().import_preview_bill_count_suffix();
    if (shown)
        s += QStringLiteral("，") + S::of().import_preview_bill_count_more_prefix() + *shown + S::of().common_tiao();
    return s;
}

QString interestEachPeriod(const QString& each) { return S::of().installment_ave_fee_tips_average() + kBlank + each; }

// For a split that does not come out even, with the odd amount in the first period: 100 over three
// periods may be 34 first and 33 each after it. The arguments follow that order.
QString interestFirstRemainder(const QString& first, const QString& each) {
    return S::of().installment_ave_fee_tips_average_first_1() + kBlank + first + kBlank +
           S::of().installment_ave_fee_tips_average_first_2() + kBlank + each;
}

// The reverse of interestFirstRemainder: the equal amount comes first and the odd one last, such
// as 33 each and 34 at the end. All arguments are strings, so a swap would go unnoticed.
QString interestLastRemainder(const QString& each, const QString& last) {
    return S::of().installment_ave_fee_tips_average_last_1() + kBlank + each + kBlank +
           S::of().installment_ave_fee_tips_average_last_2() + kBlank + last;
}

// Needs no amount per period, since one period carries all the interest; interestAllInLast does
// the same for the other end.
QString interestAllInFirst(const QString& interest) {
    return S::of().installment_ave_fee_tips_first_1() + kBlank + interest + kBlank +
           S::of().installment_ave_fee_tips_first_2();
}

QString interestAllInLast(const QString& interest) {
    return S::of().installment_ave_fee_tips_last_1() + kBlank + interest + kBlank +
           S::of().installment_ave_fee_tips_last_2();
}

// The principal texts from here on mirror the interest ones, with the same argument order but
// their own translated pieces.
QString principalEachPeriod(const QString& each) {
    return S::of().installment_ave_money_tips_average() + kBlank + each;
}

QString principalFirstRemainder(const QString& first, const QString& each) {
    return S::of().installment_ave_money_tips_first_1() + kBlank + first + kBlank +
           S::of().installment_ave_money_tips_first_2() + kBlank + each;
}

// Takes the equal amount before the odd one, as interestLastRemainder does and unlike
// principalFirstRemainder.
QString principalLastRemainder(const QString& each, const QString& last) {
    return S::of().installment_ave_money_tips_last_1() + kBlank + each + kBlank +
           S::of().installment_ave_money_tips_last_2() + kBlank + last;
}

// The comma comes straight after the date without a blank, while the number of periods gets one
// before it.
QString executedPeriodsHint(const QString& startDate, const QString& periods) {
    return S::of().installment_has_count_hint_prefix() + kBlank + startDate + S::of().common_comma() +
           S::of().installment_has_count_hint_suffix() + kBlank + periods;
}

QString installmentNextDate(const QString& date) { return S::of().installment_next_date_prefix() + kBlank + date; }

// The finished periods come before the remaining ones, each between translated pieces with a blank
// on either side.
QString installmentProgress(const QString& done, const QString& left) {
    return S::of().installment_status_count_1() + kBlank + done + kBlank + S::of().installment_status_count_2() +
           kBlank + left + kBlank + S::of().installment_status_count_3();
}

QString installmentPrepaid(const QString& time) {
    return S::of().installment_status_prepaid_prefix() + kBlank + time + kBlank +
           S::of().installment_status_prepaid_suffix();
}

QString memberBillsTitle(const QString& userName) { return userName + S::of().member_stat_list_prefix(); }

// "type=" and "HTTP=" are fixed text and stay the same in every language; only the opening words
// are translated.
QString requestFailedResponse(const QString& detail, const QString& httpStatus) {
    return S::of().network_error_common() + QLatin1String(": (type=") + detail + QLatin1String(") HTTP=") + httpStatus;
}

QString requestFailed(const QString& message) { return S::of().network_error_common() + QLatin1String(": ") + message; }

QString requestTimedOut(const QString& kind, const QString& httpStatus) {
    return S::of().network_error_timeout() + QLatin1String("(type=") + kind + QLatin1String(") HTTP=") + httpStatus;
}

QString appleIdOnlyOnIos() {
    return S::of().only_ios_support_auth_prefix() + kBlank + QStringLiteral("AppleID") + kBlank + S::of().login();
}

// Only the first part gets a blank added; the suffix after the name must bring its own spacing.
LinkedText avatarCredit(const QString& author) {
    return {S::of().random_avatar_change_author_prefix() + kBlank, author,
            S::of().random_avatar_change_author_suffix()};
}

QString refundedMoney(const QString& amount) {
    return S::of().refund_money_prefix() + S::of().common_money_space() + amount;
}

// Values below 1 are raised to 1, so 0 and -3 both read as one day. Exactly one day takes the
// singular suffix, more than one the general suffix.
QString registeredDays(int days) {
    const int d = std::max(days, 1);
    return S::of().register_day_prefix() + kBlank + n(d) + kBlank +
           (d == 1 ? S::of().register_day_suffix_1() : S::of().register_day_suffix());
}

QString incomeSpendLine(const QString& incomeLabel, const QString& income, const QString& spendLabel,
                        const QString& spend) {
    return incomeLabel + QStringLiteral(": ") + income + QStringLiteral("  ") + spendLabel + QStringLiteral(": ") +
           spend;
}

QString homeHeaderA11y(const QString& balanceLabel, const QString& balance, const QString& line) {
    return S::of().a11y_home_header_image() + QStringLiteral(": ") + balanceLabel + kBlank + balance + kBlank + line;
}

// The count is text and is not parsed, so the suffix is the one registeredDays uses for more than
// one day, even for "1".
QString daysWithSpace(const QString& days) {
    return days + S::of().common_money_space() + S::of().register_day_suffix();
}

QString repeatEndByCount(const QString& runs) {
    return S::of().repeattask_end_by_count_prefix() + kBlank + runs + kBlank + S::of().repeattask_end_by_count_suffix();
}

QString repeatEndByDate(const QString& date) {
    return S::of().repeattask_end_by_date_prefix() + kBlank + date + kBlank + S::of().repeattask_end_by_date_suffix();
}

// The number of days is not checked or turned into another wording, so "1" goes through the same
// pieces as "7".
QString repeatEveryDays(const QString& days) {
    return S::of().repeattask_repeat_bystep_prefix() + kBlank + days + kBlank +
           S::of().repeattask_repeat_bystep_suffix();
}

QString repeatMaxDates(const QString& max) {
    return S::of().repeattask_repeat_max_prefix() + kBlank + max + kBlank + S::of().repeattask_repeat_max_suffix();
}

QString repeatNextRun(const QString& date, const QString& weekday) {
    return S::of().repeattast_next_time_prefix() + S::of().common_money_space() + date + QLatin1Char('(') + weekday +
           QLatin1Char(')') + S::of().repeattast_next_time_suffix();
}

// The comma after feePart is added in any case, so the caller must pass a text there; an empty one
// would make the line start with a comma.
QString repeatTransferHint(const QString& feePart, const QString& amountOut, const QString& amountIn) {
    return feePart + S::of().common_comma() + S::of().transfer_out_real() + kBlank + amountOut +
           S::of().common_comma() + S::of().transfer_in() + kBlank + amountIn;
}

// Without a name the kind stands alone, so no dash is left hanging.
QString itemStatTitle(const QString& kind, const QString& name) {
    return name.isEmpty() ? kind : kind + QLatin1Char('-') + name;
}

// Gives three lines: the total, the number of units and the division written out, such as
// 300/30=10. Nothing is computed here, so the result must already fit the two numbers.
QString averageExplanation(const QString& total, const QString& unitLabel, const QString& units,
                           const QString& result) {
    const S& s = S::of();
    return statLine(s.total_amount(), total) + QLatin1Char('\n') + statLine(unitLabel, units) + QLatin1Char('\n') +
           statLine(s.average(), total + QLatin1Char('/') + units + QLatin1Char('=') + result);
}

// The full-width brackets are fixed in every language, unlike the plain ones in
// unsyncedBillsTitle.
QString fullWidthCount(const QString& title, int count) {
    return title + QStringLiteral("（") + QString::number(count) + QStringLiteral("）");
}

QString yearlyBillCount(const QString& count) {
    return count + S::of().common_money_space() + S::of().search_page_count_suffix();
}

QString yearlyRecordDays(const QString& count) {
    return count + S::of().common_money_space() + S::of().register_day_suffix();
}

QString yearlyUsageLine(const QString& registrationDate, const QString& days) {
    // One space between the pieces, unless a piece brings its own or starts with a comma.
    const QStringList parts{S::of().share_card_reg_start_prefix(), registrationDate,
                            S::of().share_card_reg_start_prefix2(), days, S::of().share_card_reg_start_suffix()};
    QString out;
    for (const QString& part : parts) {
        if (part.isEmpty()) continue;
        // Empty pieces are skipped above, so front() is valid here. For the pieces "Since", "D",
        // ", ", "10" and "days" the result is "Since D, 10 days": the comma attaches directly to
        // D, and its own trailing space spares a second one before 10.
        const bool joined =
            out.isEmpty() || out.back().isSpace() || part.front().isSpace() || part.front() == QLatin1Char(',');
        if (!joined) out += kBlank;
        out += part;
    }
    return out;
}

// Unset shows just the dots, while a count of 0 is printed as "(0)...".
QString syncing(std::optional<int> pulled) {
    if (!pulled) return S::of().sync_ing() + QLatin1String("...");
    return S::of().sync_ing() + QLatin1Char('(') + n(*pulled) + QLatin1String(")...");
}

QString tagGroupStatTitle(const QString& group) { return S::of().tag_group_stat_title() + QLatin1Char('-') + group; }

QString tagStatTitle(const QString& tag) { return S::of().tag_stat_title() + QLatin1Char('-') + tag; }

// Trimmed so that the quotes enclose the name itself. This changes only the shown text; the
// caller's input keeps its blanks.
QString tagSearchAddRow(const QString& input) {
    return S::of().tag_search_add_tag_prefix() + QLatin1String(" \"") + input.trimmed() + QLatin1String("\" ") +
           S::of().tag_search_add_tag_suffix();
}

QString thousandsHint(const QString& sample) { return S::of().thousands_switch_hint() + kBlank + sample; }

QString timeChip(const QString& time) { return S::of().time() + kBlank + time; }

QString addDebtLoanButton() { return QLatin1String("+ ") + S::of().title_add_new_debtloan(); }

QString totalDebtDialog(const QString& borrowed, const QString& cardDebt) {
    return S::of().title_total_debt() + QLatin1String(": ") + borrowed + QLatin1Char('\n') +
           S::of().credit_card_title() + QLatin1String(": ") + cardDebt;
}

// A count below 1 drops the brackets altogether: 0 gives the bare title, 3 gives the title with
// (3).
QString unsyncedBillsTitle(int count) {
    if (count < 1) return S::of().title_un_sync_bills();
    return S::of().title_un_sync_bills() + QLatin1Char('(') + n(count) + QLatin1Char(')');
}

// Has a blank after the colon, which budgetCategoryTotal leaves out although it uses the same
// word.
QString savingPlanTotal(const QString& total) { return S::of().total() + QLatin1String(": ") + total; }

QString budgetCategoryTotal(const QString& budget) { return S::of().total() + QLatin1Char(':') + budget; }

// The colon comes from the translation, so each language can bring its own form and spacing.
// Callers must not add a colon to the label.
QString statLine(const QString& label, const QString& value) { return label + S::of().common_colon() + value; }

// Only writes the sum out, as in 500 - 200 = 300. The balance is not computed or checked, so the
// caller must pass the one that fits.
QString balanceWorkedOut(const QString& income, const QString& spend, const QString& balance) {
    return income + QLatin1String(" - ") + spend + QLatin1String(" = ") + balance;
}

// Follows the rule of unsyncedBillsTitle: no brackets for a count below 1.
QString transferRepaymentCount(int count) {
    if (count < 1) return S::of().tranfser_or_credit_huankuan();
    return S::of().tranfser_or_credit_huankuan() + QLatin1Char('(') + n(count) + QLatin1Char(')');
}

// The spacing piece is read once and used for both amounts; the separator between them is a fixed
// comma and blank.
QString transferFeeHint(const QString& amountOut, const QString& amountIn) {
    const QString space = S::of().common_money_space();
    return S::of().transfer_out_real() + space + amountOut + QLatin1String(", ") + S::of().transfer_in() + space +
           amountIn;
}

// With a fee the label is the transfer-in one, without a fee the transfer-out one. The caller must
// pass the amount that belongs to that label.
QString transferMoneyDetail(bool hasFee, const QString& amount) {
    return (hasFee ? S::of().transfer_in_real() : S::of().transfer_out_real()) + S::of().common_money_space() + amount;
}

// Nothing follows the link, so the last part stays empty.
LinkedText uploadImageTips() { return {S::of().upload_image_tips() + kBlank, S::of().common_see_more(), QString()}; }

QString spendRealHint(const QString& amount) { return S::of().spend_real() + amount; }

// Without a currency no blank is added, so the name does not end in one.
QString entryAccountChip(const QString& name, const std::optional<QString>& currency) {
    return currency ? name + kBlank + *currency : name;
}

QString entryChipSpoken(const QString& name, const QString& value) { return name + kBlank + value; }

// The outer blanks are part of the text in both forms. With 2 tags it reads " #(2) "; with none,
// the bare sign appears instead of a zero.
QString entryTagsChip(int count) {
    return count > 0 ? QLatin1String(" #(") + QString::number(count) + QLatin1String(") ") : QStringLiteral(" # ");
}

QString entryChipWithValue(const QString& label, const QString& value) {
    return label + QLatin1Char('(') + value + QLatin1Char(')');
}

// The line break goes before each entry, so the title is always the first row, no empty row
// trails, and a title without entries stands alone.
QString chartTooltip(const QString& title, const QList<std::pair<QString, QString>>& lines) {
    QString out = title;
    for (const auto& [label, amount] : lines)
        out += QLatin1Char('\n') + label + kBlank + amount;
    return out;
}

// Fixed Chinese wording that does not go through S::of(), so it stays the same in every language;
// so do the two parent category titles below.
QString categoryAddManyQuestion(int count) {
    return QStringLiteral("确定要添加选中的 ") + n(count) + QStringLiteral(" 个分类吗？");
}

QString categoryChooseParentTitle(const QString& name) {
    return QStringLiteral("给\"") + name + QStringLiteral("\"选择一个一级分类");
}

QString categoryChooseNewParentTitle(const QString& name) {
    return QStringLiteral("给\"") + name + QStringLiteral("\"选择新的一级分类");
}

// The brackets and the blank are fixed and only the closing words are translated, so these must
// read well straight after a name.
QString categorySortSubTitle(const QString& parentName) {
    return QLatin1Char('[') + parentName + QStringLiteral("] ") + S::of().category_sort_level_2();
}

QString categoryDeleteBookLine(const QString& bookName) { return S::of().book() + QStringLiteral(": ") + bookName; }

// The three figures are printed as given: the balance is not derived from income and spend here.
QString calendarMonthSummary(const QString& income, const QString& spend, const QString& balance) {
    const QString sep = QStringLiteral(", ");
    return S::of().month_income() + QLatin1Char(':') + income + sep + S::of().month_spend() + QLatin1Char(':') + spend +
           sep + S::of().month_balance() + QLatin1Char(':') + balance;
}
QString bookMemberCount(int count) { return n(count) + S::of().common_money_space() + S::of().book_member_count(); }

// Pads to two digits with a zero in front: 5 becomes 05 and 12 stays 12.
QString bookStartDay(int day) { return QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0')) + S::of().date_prefix(); }

QString baoxiaoPackTitle(int count) { return S::of().ed_baoxiao_pack_detail() + QStringLiteral("(%1)").arg(count); }
// Gives the same text as reimbursementMonthHeader, but starts from a number. The two join the same
// pieces separately, so a change to one has to be repeated in the other.
QString reimbMonthCount(int count, const std::optional<QString>& total) {
    const S& s = S::of();
    QString text = s.common_gong2() + QString::number(count) + s.common_bi();
    if (total) text += s.common_comma() + s.total_low_case() + QLatin1Char(' ') + *total;
    return text;
}

QString reimbCancelOption(const QString& amount) {
    return S::of().baoxiao_cancel() + QLatin1Char('(') + amount + QLatin1Char(')');
}

QString feedbackCommentCount(int count) { return n(count) + S::of().feedback_comment_count(); }

QString feedbackSubmitButton() { return QStringLiteral("+ ") + S::of().guide_submit2(); }

// The counterpart of billsCount for a number that is not formatted yet.
QString importCountValue(int count) { return n(count) + S::of().common_tiao(); }

QString importBillCountHint(int count, int shown) {
    const S& s = S::of();
    QString text = s.import_preview_bill_count_prefix() + n(count) + s.import_preview_bill_count_suffix();
    // The second half appears only when the preview is cut short: 50 shown of 200 names both
    // numbers, 20 shown of 20 only the total.
    if (shown < count)
        text += QStringLiteral("，") + s.import_preview_bill_count_more_prefix() + n(shown) + s.common_tiao();
    return text;
}

// The unit stands inside the brackets together with the number, unlike in unsyncedBillsTitle,
// where the number is alone.
QString exportResultTitle(int count) {
    return S::of().export_result() + QLatin1Char('(') + n(count) + S::of().common_tiao() + QLatin1Char(')');
}

QString exportFilePath(const QString& path) { return S::of().export_file_path() + QStringLiteral(": ") + path; }

} // namespace ComposedTexts
