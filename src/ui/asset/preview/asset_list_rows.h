#pragma once

#include "bean/asset.h"
#include "ui/base/accessibility.h"
#include "ui/base/decorations.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtWidgets/QStyledItemDelegate>
#include <optional>

class ItemSwipeController;
class QAbstractItemView;

// One row of the asset list below its header cards, with everything it shows worked out.
struct AssetListItem {
    enum class Kind { Header, Account, Grace, Installment };
    enum class Badge { Shared, Hidden, NotInCount };

    Kind kind = Kind::Account;
    int item = -1; // a header's place among the model's items
    std::optional<Asset> asset;
    QString name;   // the group's or the account's; the best card of a grace line
    QString amount; // as shown; the days of a grace line
    bool amountVisible = true;
    bool open = false;     // a header whose rows show
    bool gapAbove = false; // a header after other rows
    RoundCorners corners;
    bool bottomLine = false;
    QList<Badge> badges;
    // A credit card's second line.
    bool credit = false;
    QString payText;
    bool paySpend = false; // the due date is close: in the spend colour
    bool hasLimit = false;
    double barRatio = 0;
    bool barFull = false;
    QString available;

    // An account row of the asset, as it shows.
    static AssetListItem account(const Asset& asset, bool amountVisible);
    QStringList badgeTexts() const;
    // What a screen reader says of the row.
    QString spokenText() const;
};

// The rows of the list.
class AssetListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Tells rows apart across rebuilds ("a12" an account, "h3" a header).
    static constexpr int KeyRole = Qt::UserRole;
    // The row's place in this model, also through a model over it.
    static constexpr int RowRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;
    void setItems(QList<AssetListItem> items);
    const AssetListItem* at(int row) const { return row >= 0 && row < _items.size() ? &_items[row] : nullptr; }
    const QList<AssetListItem>& items() const { return _items; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_items.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<AssetListItem> _items;
};

// Paints AssetListModel rows as the card rows of the list: headers, accounts (moved aside over
// their swipe actions), the grace and installment lines. The ring shows on the view's current row
// while the view has the focus.
class AssetListDelegate : public QStyledItemDelegate, public kit::RowSpeech {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setView(QAbstractItemView* view, ItemSwipeController* swipe);

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QString spokenText(const QModelIndex& index) const override;
    std::optional<bool> rowExpanded(const QModelIndex& index) const override;

    // The height of a row of the item.
    static int heightOf(const AssetListItem& item);

private:
    bool focused(const QModelIndex& index) const;
    QAbstractItemView* _view = nullptr;
    ItemSwipeController* _swipe = nullptr;
};
