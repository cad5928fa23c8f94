/*
 * Lists, saves, deletes and reorders the user's cards through "usercard" requests. The list is
 * read with a record list parser, while saving and deleting both read a single Card; reordering
 * sets no parser.
 */
#include "core/network/api/card_api.h"

#include "bean/asset_type.h"
#include "core/network/abs_request.h"
#include "core/network/parser/record_parsers.h"

namespace card_api_impl {

using Json = nlohmann::ordered_json;
using CardListParser = RecordListParser<Card>;

// The card as data; none for an empty or missing map.
class CardParser : public AbsParser<Card> {
public:
    std::optional<Card> parse(const Json* data) override {
        // The empty check matters because {} is an object as well: without it, fromJson would be
        // asked to build a card from no fields.
        if (!data || !data->is_object() || data->empty()) return std::nullopt;
        return Card::fromJson(*data);
    }
};

} // namespace card_api_impl

QCoro::Task<APIResult> CardAPI::list(const QString& uid) {
    CommonRequest r("usercard", "mycards");
    r.userId(uid);
    return r.withParser(std::make_shared<card_api_impl::CardListParser>()).post();
}

QCoro::Task<APIResult> CardAPI::submit(const QString& uid, const Card& card) {
    CommonRequest r("usercard", "submit");
    r.userId(uid).value(card.toJson());
    return r.withParser(std::make_shared<card_api_impl::CardParser>()).post();
}

QCoro::Task<APIResult> CardAPI::deleteCard(const QString& uid, qint64 cardId) {
    CommonRequest r("usercard", "delete");
    r.userId(uid).dataId(cardId);
    // Shares the parser with submit, so an answer with an empty map simply yields no card.
    return r.withParser(std::make_shared<card_api_impl::CardParser>()).post();
}

QCoro::Task<APIResult> CardAPI::reorder(const QString& uid, const QList<qint64>& cardIds) {
    return CommonRequest("usercard", "reorder").userId(uid).value(cardIds).post();
}
