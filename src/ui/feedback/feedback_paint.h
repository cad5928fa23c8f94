#pragma once

#include "pellora_client/pellora_models.h"
#include "ui/feedback/feedback_card_logic.h"
#include "ui/feedback/rich_text_links_logic.h"
#include "ui/feedback/waterfall_logic.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QSet>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <functional>
#include <memory>

class QObject;
class QPainter;
class QTextLayout;
class QWidget;

// The painted parts a feedback card and a comment row share: the text laid out from its pieces,
// the avatar, the picture grid, the attachment rows and the badges.
namespace feedback_paint {

constexpr double kGalleryMaxZoom = 2.5;
constexpr int kAvatar = 32;
constexpr int kCellInset = 4; // half the grid's spacing
constexpr int kRowLine = 24;
constexpr int kBadgeHeight = 18;

QFont textFont();
double lineHeight();
QColor badgeColor(feedback_card::BadgeColor c);
bool isWebUrl(const QString& url);

// The text laid out at a width, each piece in its own format; the service's text stays plain.
struct LaidText {
    std::unique_ptr<QTextLayout> layout;
    QList<rich_text_links::RichPiece> pieces;
    QList<int> starts; // of each piece in the text
    int height = 0;
    LaidText();
    LaidText(LaidText&&) noexcept;
    ~LaidText();
};
// knownName: a name mentioned in the text as a whole (rich_text_links::pieces).
LaidText layText(const QString& text, int width, const std::optional<QString>& knownName = std::nullopt);
// The piece under a point (relative to the text's top left), or -1.
int pieceAt(const LaidText& laid, const QPointF& local);

struct Cell {
    QRect rect;
    int media = -1; // index into the media list
};
struct Blocks {
    QList<Cell> cells;
    QList<QPair<QRect, pellora::Attachment>> rows; // references, then documents
    int bottom = 0;
};
// The attachment block laid out from top at left over width.
Blocks layBlocks(const QList<pellora::Attachment>& attachments, const waterfall::RatioCache& ratios, int left, int top,
                 int width);

// Paints the author's picture (loading it when needed; view is updated when it comes) or letter.
void paintAvatar(QPainter& p, const QRect& rect, const pellora::Author& a, const QObject* receiver,
                 QPointer<QWidget> view);
void paintBlocks(QPainter& p, const Blocks& b, const QList<pellora::Attachment>& attachments, const QObject* receiver,
                 QPointer<QWidget> view);
// Pills from x along rect; returns the x after the last one.
int paintBadges(QPainter& p, const QRect& rect, const QList<feedback_card::Badge>& badges);

// Starts measuring the thumbnails not measured or asked for yet; onMeasured after each one.
void measure(waterfall::RatioCache& ratios, QSet<QString>& asked, const QList<pellora::Attachment>& attachments,
             const QObject* receiver, std::function<void()> onMeasured);

// A press on the attachment block: the gallery of its pictures at the tapped one, or the row's
// http(s) address. False when the point hits nothing.
bool pressBlocks(const QWidget* context, const Blocks& b, const QList<pellora::Attachment>& attachments,
                 const QPoint& at);
// The gallery of local files or addresses, zoom up to 2.5.
void openGallery(const QWidget* context, const QStringList& sources, int index);

} // namespace feedback_paint
