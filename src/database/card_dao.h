#pragma once

#include "bean/asset_type.h"
#include "database/base_dao.h"

// Cards of the card wallet.
class CardDao : public BaseDao<Card> {
public:
    CardDao() : BaseDao<Card>(QStringLiteral("user_card")) {}
    std::optional<Card> parseFromDB(const zdb::Row& row) const override { return Card::fromJson(row); }

    // Each card's sort becomes its position in the list.
    void reOrder(QList<Card> list) const {
        for (int i = 0; i < list.size(); ++i)
            list[i].sort = i;
        saveAll(list);
    }
};
