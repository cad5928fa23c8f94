/*
 * Builds the texts a bill is shown with, namely its title and image address, and sorts lists of
 * bills. A title is chosen in three steps: types with a fixed name first, then the category name
 * when it is wanted and known, then the plain name of the type. The sorts are stable, and the time
 * order breaks ties by pack and id.
 */
#include "bean/bill.h"

#include "generated/s.h"
#include "utils/app_config.h"

#include <algorithm>

QString Bill::getBillTitle(int type, const TitleOpts& opts) {
    const S& s = S::of();
    switch (type) {
    case -1: return s.all();
    case 2: return s.tranfser();
    case 3: return s.tranfser_credit_simple();
    case 4: return s.zhaiwu_shoukuan();
    case 6: return s.zhaiwu_debt();
    case 7: return s.zhaiwu_loan();
    case 9: return s.zhaiwu_huankuan();
    case 10: return s.zhaiwu_lixi_outcome();
    case 11: return s.zhaiwu_lixi_income();
    case 22:
        // A pack of one record shows no count; three records add "(3)".
        if (opts.packCount >= 2)
            return s.ed_baoxiao() + QLatin1Char('(') + QString::number(opts.packCount) + QLatin1Char(')');
        return s.ed_baoxiao();
    default: break;
    }
    if (opts.withCategory && opts.category && opts.category->name) {
        QString name = *opts.category->name;
        // Only a second-level category gets its parent's name in front, as in "Food-Lunch".
        if (!opts.parentCategoryName.isEmpty() && opts.category->level == 2) {
            name = opts.parentCategoryName + QLatin1Char('-') + name;
        }
        switch (type) {
        case 5: return s.baoxiao() + QLatin1Char('-') + name;
        case 20: return s.refund() + QLatin1Char('-') + name;
        case 21: return s.ed_baoxiao();
        default: return name;
        }
    }
    switch (type) {
    case 0: return s.spend();
    case 1: return s.income();
    case 5: return s.baoxiao();
    case 20: return s.refund();
    case 21: return s.ed_baoxiao();
    default: return s.bill_type_other();
    }
}

QString Bill::getTitle(const OwnTitleOpts& opts) const {
    // A missing pack list counts as 0 records, so the title carries no number. The category is
    // passed as a plain pointer that is needed just for the length of the call.
    return getBillTitle(type, {.category = category.get(),
                               .packCount = packBills() ? int(packBills()->size()) : 0,
                               .parentCategoryName = opts.parentCategoryName,
                               .withCategory = opts.withCategory});
}

std::optional<QString> Bill::getImageUrls(const QString& key, bool small) {
    if (key.isEmpty()) return std::nullopt;
    // A full address is returned unchanged, so small has no effect on it.
    if (key.startsWith(QLatin1String("http"))) return key;
    QString suffix;
    // The key's ending selects the pair of suffixes and small picks one of the two: "a_hg" becomes
    // host + "a_hg!hugesm240" when small and host + "a_hg!huge" otherwise.
    if (key.endsWith(QLatin1String("_hg"))) {
        suffix = small ? QStringLiteral("!hugesm240") : QStringLiteral("!huge");
    } else {
        suffix = small ? QStringLiteral("!webpsmall240") : QStringLiteral("!webporigin");
    }
    return AppConfig::string("bill_image_host") + key + suffix;
}

// packId comes before id so that records of one pack with the same time stay next to each other.
// _sortByTimAsc must remain the exact mirror of this.
bool Bill::_sortByTimeDesc(const Bill& a, const Bill& b) {
    if (a.time != b.time) return a.time > b.time;
    if (a.packId != b.packId) return a.packId > b.packId;
    return a.id > b.id;
}

bool Bill::_sortByTimAsc(const Bill& a, const Bill& b) {
    if (a.time != b.time) return a.time < b.time;
    if (a.packId != b.packId) return a.packId < b.packId;
    return a.id < b.id;
}

void Bill::sortByTime(QList<Bill>& bills, bool desc) {
    std::stable_sort(bills.begin(), bills.end(), desc ? &Bill::_sortByTimeDesc : &Bill::_sortByTimAsc);
}

// Largest first, compared in the base currency so that bills in different currencies can be
// ranked; equal amounts go newest first.
void Bill::sortByMoney(QList<Bill>& bills) {
    std::stable_sort(bills.begin(), bills.end(), [](const Bill& a, const Bill& b) {
        const double ma = a.getMoneyInBase();
        const double mb = b.getMoneyInBase();
        if (ma != mb) return ma > mb;
        return a.time > b.time;
    });
}

namespace bill_title_impl {
// The first 13 digits of a source bill id: its creation time in milliseconds.
qint64 sourceIdTime(qint64 id) {
    QString digits = QString::number(id);
    // An id of 1234567890123456 is cut to 1234567890123, and a shorter one is used whole. The
    // caller passes ids above 0, so no minus sign takes up one of the 13 places.
    if (digits.size() >= 13) digits.truncate(13);
    return digits.toLongLong();
}
} // namespace bill_title_impl

using namespace bill_title_impl;

void Bill::sortBySourceBillTimeDesc(QList<Bill>& bills) {
    auto sourceOf = [](const Bill& b) -> std::optional<qint64> {
        if (b.type == BaoxiaoRecord && b.extra && b.extra->bxsid > 0) return sourceIdTime(b.extra->bxsid);
        return std::nullopt;
    };
    // Stable: the comparison is not a strict order across mixed kinds of bills.
    std::stable_sort(bills.begin(), bills.end(), [&](const Bill& a, const Bill& b) {
        const auto sa = sourceOf(a);
        const auto sb = sourceOf(b);
        // Source times are compared with each other only, since they are in milliseconds while a
        // bill's own time is in seconds. If either bill lacks a source, both are compared by their
        // own time.
        if (sa && sb) return *sa > *sb;
        return a.time > b.time;
    });
}
