/*
 * Fills a call's result and takes hasmore from its object: true for the integer 1, false for
 * another value, unset without the key.
 */
#include "core/network/api_result.h"

APIResult::APIResult(QVariant d, int code, std::optional<Json> j) : data(std::move(d)), ec(code), json(std::move(j)) {
    if (json && json->is_object()) {
        auto it = json->find("hasmore");
        if (it != json->end()) hasmore = it->is_number_integer() && it->get<qint64>() == 1;
    }
}
