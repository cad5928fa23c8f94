/*
 * Reads the signed-in user's recording log, turns a parameter map into text and fetches the bill
 * behind a row. Both database reads turn an exception into a logged warning and an empty result,
 * so a caller gets the same answer for a failed read as for no data.
 */
#include "ui/auto/log/auto_bill_log_presenter.h"

#include "core/account_manager.h"
#include "database/auto_bill_log_dao.h"
#include "database/bill_dao.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>

#include <charconv>
#include <string>

namespace auto_bill_log_presenter {

QList<AutoBillLog> loadRows() {
    try {
        // The limit works on the descending time order, so beyond kMaxRows it is the oldest rows
        // that are left out.
        return AutoBillLogDao().listAll({QStringLiteral("userid")}, {AccountManager::instance().getLoginUserId()},
                                        {.limit = kMaxRows, .orderCols = {{QStringLiteral("time"), false}}});
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "automatic-recording log: not read:" << e.what();
        return {};
    }
}

QString paramsText(const nlohmann::ordered_json& v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_null()) return QStringLiteral("null");
    if (v.is_boolean()) return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.is_number_float()) {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, v.get<double>());
        std::string s(buf, r.ptr);
        // Bare digits get a fraction, so 12.0, printed as "12", becomes "12.0"; the "n" keeps
        // "nan" and "inf" as they are.
        if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
        return QString::fromStdString(s);
    }
    if (v.is_number()) return QString::fromStdString(v.dump());
    QStringList parts;
    if (v.is_array()) {
        for (const auto& e : v)
            parts << paramsText(e);
        return u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    // Objects come here, and ordered_json keeps insertion order, so the keys read in their stored
    // order; a nested {"a":{"b":1}} gives "{a: {b: 1}}".
    for (auto it = v.begin(); it != v.end(); ++it)
        parts << QString::fromStdString(it.key()) + QStringLiteral(": ") + paramsText(it.value());
    return u'{' + parts.join(QStringLiteral(", ")) + u'}';
}

std::optional<Bill> billOf(const AutoBillLog& row) {
    try {
        return BillDao().findById(row.billid, {.withCategory = true, .withTags = true});
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "automatic-recording log: bill not read:" << e.what();
        return std::nullopt;
    }
}

} // namespace auto_bill_log_presenter
