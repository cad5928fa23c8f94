/*
 * Converts accounts and their credit, loan and extra parts between JSON and beans, and derives
 * balances, due dates and list order from them. Reading goes from Asset::fromJson through
 * fromJsonOrThrow to the readers of the parts; an error thrown by a part travels back up and
 * refuses the whole account. Writing shares one routine for the server form and the table form.
 * The money methods build on each other: open installments change the balance, and the available
 * credit starts from that balance unless shared money has been filled in beforehand.
 */
#include "bean/asset.h"
#include "bean/json_amounts.h"

#include "bean/bean_env.h"
#include "bean/bill_extra.h"
#include "generated/s.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/decimal.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>

#include <cmath>

using namespace json_utils;

namespace asset_impl {

// A number taken as an integer, truncated toward zero.
qint64 assetTrunc(const Json& v, const char* key) {
    // Integers skip the double path, which would lose digits above 2^53.
    if (v.is_number_integer()) return toInt(v, key);
    const double d = toNum(v, key);
    // The bound lies just below 2^63, since casting a larger double to qint64 is undefined.
    // Not-a-number needs its own test because it fails every comparison. In range, 2.7 gives 2 and
    // -2.7 gives -2.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) throw BeanError(std::string("\"") + key + "\" is out of range");
    return qint64(std::trunc(d));
}

// Missing and null are treated alike and give the default; any other value must pass assetTrunc,
// so an out-of-range number throws instead of falling back.
qint64 assetTruncOr(const Json& map, const char* key, qint64 def) {
    const Json* v = find(map, key);
    return isNull(v) ? def : assetTrunc(*v, key);
}

// Day `day` of a month; a day beyond the month's end rolls into the next month.
QDate assetDayOfMonth(int year, int month, int day) { return QDate(year, month, 1).addDays(day - 1); }

} // namespace asset_impl

using namespace asset_impl;

// ---- CreditInfo

std::optional<CreditInfo> CreditInfo::fromJson(const Json& map) {
    // Too deep and null both give none, but a value of another kind throws. Inside an asset that
    // difference decides whether only this part is absent or the whole account is refused.
    if (json_utils::refuseDeep(map, "credit info")) return std::nullopt;
    if (map.is_null()) return std::nullopt;
    if (!map.is_object()) throw BeanError("credit part is not a map");
    CreditInfo c;
    // The mere presence of "paydate2", even as null, keeps the "paydate" key from being consulted.
    // That key holds a plain day number and so can only yield the fixed form.
    if (const Json* p = find(map, "paydate2")) {
        if (!p->is_null()) {
            // A rule sent as a bare number is turned into its text first, so 5 and "5" take the
            // same path.
            const QString t = p->is_string() ? toStr(*p, "paydate2") : qstr(p->dump());
            if (t.endsWith(QLatin1Char('d'))) {
                // The number is parsed and written out again instead of keeping the received text;
                // anything below 1 leaves the rule unset.
                const qint64 n = BillExtra::parseAsInt(Json(t.chopped(1).toStdString()));
                if (n >= 1) c.paydate2 = QString::number(n) + QLatin1Char('d');
            } else {
                const qint64 n = BillExtra::parseAsInt(Json(t.toStdString()));
                if (n >= 1) c.paydate2 = QString::number(n);
            }
        }
    } else if (map.contains("paydate")) {
        const qint64 n = intOr(map, "paydate", -1);
        if (n >= 1) c.paydate2 = QString::number(n);
    }
    // The -1 defaults stand for "not given": getNextPayDate accepts only a statement day above 0,
    // and getAvailable uses the same -1 when no limit is set.
    c.statedate = intOr32(map, "statedate", -1);
    c.limit = moneyOr(map, "limit", -1.0);
    c.shareid = optInt(map, "shareid");
    c.statein = intOr32(map, "statein", 0);
    return c;
}

Json CreditInfo::toJson() const {
    Json j = Json::object();
    j["statedate"] = jopt(statedate);
    j["paydate2"] = jstr(paydate2);
    j["limit"] = jopt(limit);
    j["statein"] = statein;
    // Unlike the other optional fields, whose keys are written even when unset, this key is left
    // out.
    if (shareid) j["shareid"] = *shareid;
    return j;
}

// Gives 10 for both "10" and "10d", so callers must ask isLaterPayDate which rule applies. No text
// and unreadable text both give 0; only the latter is logged.
int CreditInfo::getPayDateInt(const std::optional<QString>& text) {
    if (!text) return 0;
    QString t = *text;
    if (t.endsWith(QLatin1Char('d'))) t.chop(1);
    bool ok = false;
    const int n = t.trimmed().toInt(&ok);
    if (!ok) {
        qCWarning(lcCore).noquote() << "unreadable due-date rule:" << *text;
        return 0;
    }
    return n;
}

// Counterpart of getPayDateInt and isLaterPayDate: 10 becomes "10" when fixed and "10d" otherwise.
QString CreditInfo::buildPayDate(int n, bool fixed) {
    return fixed ? QString::number(n) : QString::number(n) + QLatin1Char('d');
}

bool CreditInfo::isLaterPayDate(const std::optional<QString>& text) { return text && text->endsWith(QLatin1Char('d')); }

QString CreditInfo::getPayDateDisplay(const QString& text) {
    const S& s = S::of();
    if (isLaterPayDate(text)) {
        return s.account_pay_date_xdays_prefix() + text.chopped(1) + s.account_pay_date_xdays_suffix();
    }
    return s.account_pay_date_fix_prefix() + date_utils::twoDigits(getPayDateInt(text)) +
           s.account_pay_date_fix_suffix();
}

// Finds the first due date that is not before today. For statement day 25 and rule "20d", on 10
// June the search starts at 25 May plus 20 days, which is 14 June, and returns it. On 15 June that
// date has passed, so the next step gives 25 June plus 20 days, 15 July.
std::optional<QDate> CreditInfo::getNextPayDate() const {
    if (!paydate2 || paydate2->isEmpty()) return std::nullopt;
    const QDate today = Clock::now().date();
    const int n = getPayDateInt(paydate2);
    if (isLaterPayDate(paydate2)) {
        if (!statedate || *statedate <= 0) return std::nullopt;
        const int s = *statedate;
        // Starts one month back because the previous statement's due date may still lie ahead. The
        // variable stays on the first of the month, so addMonths never shortens the day and the
        // statement day is applied afresh in each round.
        QDate month = QDate(today.year(), today.month(), 1).addMonths(-1);
        QDate candidate = assetDayOfMonth(month.year(), month.month(), s).addDays(n);
        while (candidate < today) {
            month = month.addMonths(1);
            candidate = assetDayOfMonth(month.year(), month.month(), s).addDays(n);
        }
        return candidate;
    }
    // A due day equal to today still counts as this month. On the 10th, rule "5" gives the 5th of
    // next month and rule "10" gives today; rule "31" in a 30-day month rolls over to the 1st of
    // the next.
    if (n < today.day()) {
        const QDate next = QDate(today.year(), today.month(), 1).addMonths(1);
        return assetDayOfMonth(next.year(), next.month(), n);
    }
    return assetDayOfMonth(today.year(), today.month(), n);
}

// Negative when the date has already passed, 0 for today.
int CreditInfo::getNextPayDayCount(const QDate& date) { return int(Clock::now().date().daysTo(date)); }

// ---- LoanInfo, AssetExtra

std::optional<LoanInfo> LoanInfo::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "loan info")) return std::nullopt;
    if (map.is_null()) return std::nullopt;
    if (!map.is_object()) throw BeanError("loan part is not a map");
    LoanInfo l;
    l.accountId = optInt(map, "accountId");
    l.startdate = optStr(map, "startdate");
    l.enddate = optStr(map, "enddate");
    l.remark = optStr(map, "remark");
    l.money = optMoney(map, "money");
    l.totalpay = optMoney(map, "totalpay");
    return l;
}

Json LoanInfo::toJson() const {
    Json j = Json::object();
    j["accountId"] = jopt(accountId);
    j["startdate"] = jstr(startdate);
    j["enddate"] = jstr(enddate);
    j["remark"] = jstr(remark);
    j["money"] = jopt(money);
    j["totalpay"] = jopt(totalpay);
    return j;
}

std::optional<AssetExtra> AssetExtra::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "asset extra")) return std::nullopt;
    if (map.is_null()) return std::nullopt;
    if (!map.is_object()) throw BeanError("asset extra is not a map");
    AssetExtra e;
    e.initmoney = optMoney(map, "initmoney");
    e.bank = optStr(map, "bank");
    e.ftime = optInt(map, "ftime");
    return e;
}

Json AssetExtra::toJson() const {
    Json j = Json::object();
    j["initmoney"] = jopt(initmoney);
    if (bank) j["bank"] = bank->toStdString();
    // A zero or negative time is not written, so it comes back as unset after a round trip.
    if (ftime && *ftime > 0) j["ftime"] = *ftime;
    return j;
}

// ---- Asset

std::optional<Asset> Asset::fromJsonOrThrow(const Json& map) {
    // Null and an empty map mean "no asset" and are not errors, so fromJson logs nothing for them.
    if (map.is_null() || (map.is_object() && map.empty())) return std::nullopt;
    if (!map.is_object()) throw BeanError("asset is not a map");
    // Two different demands: these keys must exist, while the next loop forbids null. A null
    // "icon" therefore passes although its key is required, and "type" and "stype" may be absent,
    // taking 1 and 12, but not null.
    for (const char* key : {"id", "userid", "name", "icon", "money", "incount"}) {
        if (!map.contains(key)) throw BeanError(std::string("\"") + key + "\" is missing");
    }
    for (const char* key : {"id", "userid", "money", "incount", "type", "stype"}) {
        const Json* v = find(map, key);
        if (v && v->is_null()) throw BeanError(std::string("\"") + key + "\" is null");
    }
    Asset a;
    a.id = assetTrunc(map["id"], "id");
    a.userid = reqStr(map, "userid");
    a.name = strOr(map, "name", QString(""));
    a.icon = optStr(map, "icon");
    a.color = optStr(map, "color");
    a.money = toMoney(map["money"], "money");
    a.incount = int(assetTrunc(map["incount"], "incount"));
    a.type = int(assetTruncOr(map, "type", 1));
    a.stype = int(assetTruncOr(map, "stype", 12));
    a.createtime = assetTruncOr(map, "createtime", 0);
    a.status = int(assetTruncOr(map, "status", 0));
    a.sort = int(assetTruncOr(map, "sort", 0));
    if (const Json* v = find(map, "lastpaytime"); !isNull(v)) a.lastPayTime = assetTrunc(*v, "lastpaytime");
    a.remark = optStr(map, "remark");
    a.groupId = optStr(map, "groupid");
    a.currency = optStr(map, "currency");
    // These parts may come as maps or as text, the form write(true) gives them. A malformed part
    // throws from here and fails the whole asset.
    if (auto m = string_to_map(get(map, "loan"))) a.loanInfo = LoanInfo::fromJson(*m);
    if (auto m = string_to_map(get(map, "credit"))) a.creditInfo = CreditInfo::fromJson(*m);
    if (auto m = string_to_map(get(map, "extra"))) a.extra = AssetExtra::fromJson(*m);
    // Without an array the list stays unset, which differs from an empty one. An entry that yields
    // none is skipped, but one that throws refuses the asset.
    if (const Json* list = find(map, "installs"); list && list->is_array()) {
        QList<Installment> installs;
        for (const Json& item : *list) {
            if (auto p = Installment::fromJsonOrThrow(item)) installs.append(std::move(*p));
        }
        a.installmentList = std::move(installs);
    }
    return a;
}

std::optional<Asset> Asset::fromJson(const Json& map) {
    // The depth check is made here and not in fromJsonOrThrow, so direct callers of that method go
    // without it.
    if (json_utils::refuseDeep(map, "asset")) return std::nullopt;
    try {
        return fromJsonOrThrow(map);
    } catch (const std::exception& e) {
        logRefused("asset", e);
        return std::nullopt;
    }
}

Json Asset::write(bool partsAsText) const {
    Json j = Json::object();
    j["id"] = id;
    j["userid"] = userid.toStdString();
    j["name"] = name.toStdString();
    // The table keeps no null icon: a server account without one is stored with an empty name.
    j["icon"] = partsAsText ? Json(icon.value_or(QString()).toStdString()) : jstr(icon);
    j["color"] = jstr(color);
    j["money"] = money;
    j["incount"] = incount;
    j["type"] = type;
    j["stype"] = stype;
    j["loan"] = convert_to_json(loanInfo, partsAsText);
    j["credit"] = convert_to_json(creditInfo, partsAsText);
    j["createtime"] = createtime;
    j["status"] = status;
    j["extra"] = convert_to_json(extra, partsAsText);
    j["sort"] = sort;
    j["lastpaytime"] = jopt(lastPayTime);
    j["remark"] = jstr(remark);
    j["groupid"] = jstr(groupId);
    // Always written, so an account without a currency returns from a round trip with the base
    // currency of that moment set explicitly.
    j["currency"] = currencyOrBase().toStdString();
    return j;
}

QString Asset::currencyOrBase() const { return currency ? *currency : BeanEnv::baseCurrency(); }

bool Asset::isBaseCurrency() const { return currencyOrBase() == BeanEnv::baseCurrency(); }

void Asset::toggleVisible() {
    // Debts and loans, type 5, keep their status. For the other types any status except Shown
    // becomes Shown, Finished included.
    if (type >= 1 && type <= 4) {
        status = status == Shown ? Hidden : Shown;
    }
}

double Asset::getInstallMoney() const {
    double sum = 0.0;
    if (installmentList) {
        for (const Installment& p : *installmentList) {
            // Only plans with incount 1 that are not completed count; the rest leave the balance
            // as it is.
            if (p.incount == 1 && p.status != Installment::Completed) sum = Decimal::add(sum, p.getMoneyWithFee());
        }
    }
    return sum;
}

// Open plans are subtracted, so a balance of -200 with 300 in plans gives -500. Remainders below
// one cent, such as -0.004, become exactly 0, so later sign tests do not see them as debt.
double Asset::getMoneyWithInstalment() const {
    double m = money;
    if (installmentList && !installmentList->isEmpty()) m = m - getInstallMoney();
    return std::fabs(m) < 0.01 ? 0.0 : m;
}

double Asset::getAvailable() const {
    const double base = creditInfo && creditInfo->shareMoney ? *creditInfo->shareMoney : getMoneyWithInstalment();
    double limit = creditInfo ? creditInfo->limit.value_or(-1.0) : -1.0;
    // Once a shared card is attached, its limit replaces this card's own, even when the shared
    // card has none. With limit 5000 and a balance of -1200 the result is 3800.
    if (creditInfo && creditInfo->shareAsset) {
        const auto& shared = creditInfo->shareAsset->creditInfo;
        limit = shared ? shared->limit.value_or(-1.0) : -1.0;
    }
    return Decimal::add(limit, base);
}

// Money with the sign opposite to the kind counts as 0: a debt of -300 gives -300, a debt account
// at 300 gives 0.
double Asset::getDebtLoanMoney() const {
    if (stype == Debt) return money <= 0 ? money : 0.0;
    if (stype == Loan) return money > 0 ? money : 0.0;
    return 0.0;
}

// Compares in local time against the midnight that opens the due day: a payment late on the 19th
// counts for a due date on the 20th, one made on the 20th does not. A time of 0 or less means no
// payment.
bool Asset::isHasPay(const QDate& payDate, qint64 lastPayTime, const QDate& today) {
    if (lastPayTime <= 0) return false;
    const QDateTime paid = QDateTime::fromSecsSinceEpoch(lastPayTime);
    const QDate day = paid.date();
    return day.year() == today.year() && day.month() == today.month() && paid < payDate.startOfDay();
}

int Asset::sortAssetByType(const Asset& a, const Asset& b) {
    // Compares instead of subtracting, because a difference of 64-bit creation times may not fit
    // the int result.
    auto cmp = [](qint64 x, qint64 y) { return x < y ? -1 : (x > y ? 1 : 0); };
    if (a.type == b.type) {
        if (int c = cmp(a.sort, b.sort)) return c;
        if (int c = cmp(a.stype, b.stype)) return c;
        return cmp(a.createtime, b.createtime);
    }
    // Equal types were handled above, so at most one side is a credit card here. The resulting
    // type order is 2, 1, 3, 4, 5.
    if (a.type == Credit) return -1;
    if (b.type == Credit) return 1;
    return cmp(a.type, b.type);
}

// Finished and hidden accounts rank alike behind the shown ones; type order decides within each
// half.
int Asset::sortAssetByTypeAndVisible(const Asset& a, const Asset& b) {
    const bool av = a.status == Shown;
    const bool bv = b.status == Shown;
    if (av != bv) return av ? -1 : 1;
    return sortAssetByType(a, b);
}
