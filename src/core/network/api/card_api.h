/*
 * Declares the calls that list, save, delete and reorder a user's cards, each returning a task
 * that yields an APIResult when awaited.
 */
#pragma once

#include "core/network/api_result.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

class Card;

// The card wallet.
class CardAPI {
public:
    QCoro::Task<APIResult> list(const QString& uid);                     // QList<Card>
    QCoro::Task<APIResult> submit(const QString& uid, const Card& card); // Card
    // The answer is read as a Card too, and may hold none.
    QCoro::Task<APIResult> deleteCard(const QString& uid, qint64 cardId);
    QCoro::Task<APIResult> reorder(const QString& uid, const QList<qint64>& cardIds);
};
