#pragma once

#include "bean/auto_bill_log.h"
#include "bean/bill.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <nlohmann/json.hpp>

#include <optional>

// The automatic-recording log of the signed-in user: newest first, at most kMaxRows.
namespace auto_bill_log_presenter {

inline constexpr int kMaxRows = 1000;

QList<AutoBillLog> loadRows();
// A parameter map as plain text: "{amount: 12.5, remark: Lunch}" (texts without quotes).
QString paramsText(const nlohmann::ordered_json& value);
// The row's bill with its category and tags; none when it is gone.
std::optional<Bill> billOf(const AutoBillLog& row);

} // namespace auto_bill_log_presenter
