#pragma once

#include "bean/installment.h"
#include "ui/theme/text_format.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtWidgets/QStyledItemDelegate>
#include <functional>
#include <optional>

class QPainter;

// One plan of the list as painted: its name and card, the badge, the remaining amounts, the start
// and next dates with the progress, and a note row when the card's debt leaves part of it out.
namespace installment_card {

struct Text {
    QRect rect;
    QString text;
    TextFormat format;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    std::optional<QColor> pill; // a status badge in this colour
};

struct Layout {
    int height = 0;
    QList<Text> texts; // top to bottom, left to right
    QRect divider;
    QRect dates; // the tinted box of the dates
    QRect note;  // the note row; empty without one
};

// The parts at a width (in the card's own coordinates); the next date is taken at nowMs.
Layout layoutOf(const Installment& plan, int width, qint64 nowMs);

struct Look {
    bool focused = false;
    bool hovered = false;
    bool pressed = false;
};
void paint(QPainter& p, const QRect& rect, const Layout& l, const Look& look);

// The texts of the card in reading order, for screen readers.
QString spokenText(const Layout& l);

// The note row's dialog.
void showNoteDialog(QWidget* context);

} // namespace installment_card

// The plans of the list, one row each.
class InstallmentListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setPlans(const QList<Installment>& plans);
    const Installment* at(int row) const { return row >= 0 && row < _plans.size() ? &_plans[row] : nullptr; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_plans.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Installment> _plans;
};

// Paints InstallmentListModel rows as plan cards; a release on a card's note row runs onNote
// with the row instead of the card's own tap.
class InstallmentItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit InstallmentItemDelegate(std::function<void(int row)> onNote, QObject* parent = nullptr);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* e, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    std::function<void(int row)> _onNote;
};
