#pragma once

#include "bean/asset_type.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QPointer>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>
#include <functional>

class QPainter;
class QResizeEvent;

// One wallet card as painted: bank, "type holder remark", the number in full, the thumbnails.
namespace card_item_paint {

inline constexpr int kThumbSize = 40;
inline constexpr int kThumbRadius = 12;
inline constexpr int kCardRadius = 12;

struct Layout {
    int height = 0;
    QRect bank, info, number;
    QList<QRect> thumbs;
    QRect handle;
};
// The parts at a width; handle: room for a drag handle at the right end.
Layout layoutOf(const Card& card, int width, bool handle);
// The type name, holder and remark joined by single spaces.
QString infoLine(const Card& card);
// What the card reads as: the bank when set, the info line and the number, comma-separated.
QString spokenText(const Card& card);
// The small-size addresses of the card's pictures.
QStringList thumbUrls(const Card& card);
// Paints the card into rect; the thumbnails come from the image cache, and repaint (when given)
// runs once a missing one arrived.
void paint(QPainter& p, const QRect& rect, const Card& card, bool handle, const QObject* receiver,
           const std::function<void()>& repaint);

} // namespace card_item_paint

// The card as a widget (the order page's rows): tappable when given a tap, with a drag handle
// when asked.
class CardItemWidget : public QWidget {
    Q_OBJECT
public:
    CardItemWidget(Card card, std::function<void()> onTap = {}, bool showHandle = false, QWidget* parent = nullptr);
    const Card& card() const { return _card; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    Card _card;
    std::function<void()> _onTap;
    bool _handle;
    QWidget* _handleWidget = nullptr;
};

// The shown cards of the wallet list.
class CardListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setCards(const QList<Card>& cards);
    const Card* at(int row) const { return row >= 0 && row < _cards.size() ? &_cards[row] : nullptr; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_cards.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Card> _cards;
};

// Paints CardListModel rows as wallet cards.
class CardItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CardItemDelegate(QWidget* view, QObject* parent = nullptr);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPointer<QWidget> _view;
};
