#pragma once

#include "bean/json_utils.h"

#include <optional>

// Readers of amounts. The largest magnitude a double holds to the cent is kMaxAmount; a larger
// or non-finite amount refuses the record (BeanError) and so logs one line.
namespace json_utils {

constexpr double kMaxAmount = 9e13;
double checkedAmount(double v, const char* key);
double toMoney(const Json& v, const char* key);
std::optional<double> optMoney(const Json& map, const char* key); // absent or null: none
double moneyOr(const Json& map, const char* key, double def);

} // namespace json_utils
