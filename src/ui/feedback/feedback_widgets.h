#pragma once

#include "pellora_client/pellora_models.h"
#include "ui/feedback/feedback_card_logic.h"
#include "ui/feedback/feedback_paint.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/text/rich/rich_text_builder.h"

#include <QtWidgets/QWidget>

class QLabel;

// The widget forms of a feedback's parts, for pages that show one record (the detail page's
// card); the lists paint the same parts in their delegates.

// The author's picture, or their letter on the accent.
class PelloraUserAvatar : public QWidget {
    Q_OBJECT
public:
    explicit PelloraUserAvatar(pellora::Author author, int size = feedback_paint::kAvatar, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    pellora::Author _author;
};

// One pill: the text in its colour on that colour at 10 %.
class CommonBadgeWidget : public QWidget {
    Q_OBJECT
public:
    CommonBadgeWidget(feedback_card::Badge badge, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    feedback_card::Badge _badge;
};

// A service text with its links, e-mail addresses, numbers, mentions and hashtags; a press on
// one opens its option dialog. Selectable on request.
class CommonRichTextWidget : public RichTextLabel {
    Q_OBJECT
public:
    struct Options {
        bool selectable = false;
    };
    CommonRichTextWidget(const QString& text, Options o, QWidget* parent = nullptr);

private:
    QString _text;
};

// The attachment block: the picture grid, then reference and document rows. A press on a
// picture opens the gallery at it; Enter opens it at the first one.
class WaterfallAttachmentsWidget : public PressableWidget {
    Q_OBJECT
public:
    explicit WaterfallAttachmentsWidget(QList<pellora::Attachment> attachments, QWidget* parent = nullptr);
    void setAttachments(QList<pellora::Attachment> attachments);
    feedback_paint::Blocks blocks() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& p) override;

private:
    void onPressed();
    QList<pellora::Attachment> _attachments;
    waterfall::Groups _groups;
    waterfall::RatioCache _ratios;
    QSet<QString> _asked;
};

// A feedback card: the author line, the text, the attachments, the badges and the comment count.
class FeedbackWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool selectable = false;
        bool squareCorners = false;
    };
    FeedbackWidget(pellora::Feedback f, Options o, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Options _o;
    CommonRichTextWidget* _text = nullptr;
    QList<CommonBadgeWidget*> _badges;
    QLabel* _count = nullptr;
};
