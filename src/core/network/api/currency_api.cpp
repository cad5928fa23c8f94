/*
 * Fetches the currency list through "listv2" and hands the answer to CurrencyListParser for
 * conversion into typed records.
 */
#include "core/network/api/currency_api.h"

#include "core/network/abs_request.h"
#include "core/network/parser/record_parsers.h"

QCoro::Task<APIResult> CurrencyAPI::list(const QString& uid) {
    CommonRequest r("currency", "listv2");
    r.userId(uid);
    return r.withParser(std::make_shared<CurrencyListParser>()).post();
}
