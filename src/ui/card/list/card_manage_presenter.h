#pragma once

#include "bean/asset_type.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>

namespace QCoro {
template <typename T>
class Task;
}

// What the wallet presenter asks of its page.
class ICardManageView {
public:
    virtual ~ICardManageView() = default;
    // A new list is shown; fromServer when the server answered (with or without a list).
    virtual void onGetList(bool fromServer) = 0;
    virtual void onDelete() = 0;
    virtual bool isEmptyList() const = 0;
};

// The wallet's cards: the stored list first, the server when the list is empty, when forced or
// when its gate expired; the chosen type filters what is shown.
class CardManagePresenterImpl : public QObject {
    Q_OBJECT
public:
    explicit CardManagePresenterImpl(ICardManageView* view, QObject* parent = nullptr);

    QCoro::Task<void> refreshAuto();
    QCoro::Task<void> refreshByUser();
    void changeType(int type);
    QCoro::Task<void> deleteCard(Card card);

    const QList<Card>& allCards() const { return _all; }
    const QList<Card>& shownCards() const { return _shown; }
    int chosenType() const { return _type; }
    // (type, count): -1 with every card first, then each type in the order of its first card.
    const QList<QPair<int, int>>& typeCounts() const { return _counts; }

    // The user's stored cards: sort ascending, newest first among equal sorts.
    static QList<Card> loadLocal(const QString& userId);

private:
    QCoro::Task<void> _doRefresh(bool force);
    void _onGetList(const std::optional<QList<Card>>& list, bool fromServer);
    void _filterTypes();
    void _filterList();

    ICardManageView* _view;
    QList<Card> _all;
    QList<Card> _shown;
    QList<QPair<int, int>> _counts;
    int _type = -1;
};

// The texts the row options put on the clipboard.
namespace card_copy {
// The number without spaces.
QString shortText(const Card& card);
// "Card Number: ..." and, each on its own line, the bank, holder and remark that are set.
QString fullText(const Card& card);
} // namespace card_copy
