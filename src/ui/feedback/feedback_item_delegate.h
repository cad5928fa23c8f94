#pragma once

#include "pellora_client/pellora_models.h"
#include "ui/feedback/feedback_paint.h"
#include "ui/feedback/rich_text_links_logic.h"
#include "ui/feedback/waterfall_logic.h"

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QSet>
#include <QtWidgets/QStyledItemDelegate>
#include <functional>

class QTextLayout;

// Paints a feedback card from a FeedbackListModel row: the author line, the text with its links,
// the picture grid and the attachment rows, the badges. A tap on a link opens its option dialog
// and a tap on a picture the gallery; the rest of the card is the row's own tap.
class FeedbackItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit FeedbackItemDelegate(QWidget* context, QObject* parent = nullptr);

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The parts of a card laid out at a width (for tests and hit tests).
    using Cell = feedback_paint::Cell;
    struct Layout {
        int height = 0;
        QRect avatar, name, time, text;
        QList<Cell> cells;
        QList<QPair<QRect, pellora::Attachment>> rows; // references, then documents
        QRect badges;
    };
    static Layout layoutOf(const pellora::Feedback& f, int width, const waterfall::RatioCache& ratios);
    // The piece under a point of the text rect, or -1.
    static int pieceAt(const pellora::Feedback& f, const QRect& textRect, const QPoint& at);

    waterfall::RatioCache& ratios() { return _ratios; }

private:
    void measure(const pellora::Feedback& f, const QModelIndex& index) const;

    QPointer<QWidget> _context;
    mutable waterfall::RatioCache _ratios;
    mutable QSet<QString> _asked;
};

// The option dialog of a tapped link, e-mail address or number: copy it, or open it.
void showFeedbackLinkDialog(const QWidget* context, const rich_text_links::LinkDialog& d, const QString& matched);
