#pragma once

#include "bean/asset.h"
#include "database/base_dao.h"

#include <QtCore/QDate>

// A credit card left out of the interest-free-period figures.
class GracePeriodDisable : public IBean {
public:
    qint64 id = 0; // the card's asset id

    GracePeriodDisable() = default;
    explicit GracePeriodDisable(qint64 id) : id(id) {}
    // None for a map without an integer "id".
    static std::optional<GracePeriodDisable> fromJson(const Json& map);
    Json toJson() const override;
};

// The interest-free period of one credit card: of a purchase made today and the longest one.
class GracePeriod {
public:
    Asset asset;
    int currentDays = 0;
    int maxDays = 0;
    bool enabled = true;

    // Both need the statement day and the due-date text; today is Clock::now()'s local date.
    static int calculateCurrentGracePeriod(const CreditInfo& info);
    static int calculateMaxGracePeriod(const CreditInfo& info);
    static int calculateCurrentGracePeriod(const CreditInfo& info, const QDate& today);
    static int calculateMaxGracePeriod(const CreditInfo& info, const QDate& today);
    // Current days, largest first.
    static void sort(QList<GracePeriod>& list);
};

// The rows hold card ids only; a card's owner is its row in the account table.
class GracePeriodDisableDao : public BaseDao<GracePeriodDisable> {
public:
    GracePeriodDisableDao() : BaseDao<GracePeriodDisable>(QStringLiteral("grace_period_disable")) {}
    // Puts the list in place of the user's exclusions, in one transaction: the rows of cards
    // another user of this device holds stay; those of cards nobody holds go.
    void replaceForUser(const QString& userId, const QList<GracePeriodDisable>& off) const;
    std::optional<GracePeriodDisable> parseFromDB(const zdb::Row& row) const override {
        return GracePeriodDisable::fromJson(row);
    }
};
