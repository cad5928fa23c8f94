#pragma once

#include <QtCore/QString>
#include <optional>
#include <variant>

// The amount of a recurring bill: a total and a signed fee (above 0 a handling fee of transfers
// and repayments, below 0 a coupon, 0 neither), as the money dialog takes and checks it.
namespace bill_money_input {

struct Fields {
    bool coupon = false;
    bool fee = false;
    bool subtitle = false;
};
// Income: the total alone; transfers and repayments: coupon and fee; every other type: coupon.
Fields fieldsOf(int billType);

// An amount as the fields start with it: no thousands separators, no decimals when whole.
QString amountText(double value);

struct Texts {
    QString total;
    QString fee;
    QString coupon;
};
Texts initialTexts(int billType, double total, std::optional<double> signedFee);

enum class Focus { None, Fee, Coupon };
struct Refusal {
    QString toast;
    Focus focus = Focus::None;
    bool operator==(const Refusal&) const = default;
};
struct Accepted {
    double total = 0;
    double signedFee = 0;
    bool operator==(const Accepted&) const = default;
};
struct Outcome {
    std::variant<Refusal, Accepted> result;
    // The currency is reported (before the fee and coupon checks) when the total was accepted.
    bool reportCurrency = false;
};
// Confirm: the total above 0, then the fee and the coupon not above it (compared in cents).
Outcome confirm(int billType, const Texts& typed, bool currencyChanged);

} // namespace bill_money_input
