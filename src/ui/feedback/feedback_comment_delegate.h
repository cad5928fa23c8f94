#pragma once

#include "pellora_client/pellora_models.h"
#include "ui/feedback/feedback_paint.h"

#include <QtCore/QPointer>
#include <QtWidgets/QStyledItemDelegate>

// Paints a comment from a FeedbackCommentModel row (FeedbackCommentWidget): the avatar, the name
// line with its badges, the time, the text with "回复@" for an answer, the attachments and the
// reply count. A press on a link opens its dialog, on a picture the gallery; the rest of the row
// is the row's own tap (the reply target).
class FeedbackCommentDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    FeedbackCommentDelegate(QWidget* context, QObject* parent = nullptr);
    void setFeedbackAuthorId(const QString& id) { _authorId = id; }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    struct Layout {
        int height = 0;
        QRect avatar, name, time, text, replies;
        feedback_paint::Blocks blocks;
    };
    static Layout layoutOf(const pellora::Comment& c, int width, const waterfall::RatioCache& ratios);

private:
    QPointer<QWidget> _context;
    QString _authorId;
    mutable waterfall::RatioCache _ratios;
    mutable QSet<QString> _asked;
};
