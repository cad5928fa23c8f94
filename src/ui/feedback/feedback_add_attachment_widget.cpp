/*
 * Shows the images attached to a feedback message as a wrapping row of square tiles, with an add
 * tile at the end while the picker allows one. FeedbackAttachmentPicker holds the state; the
 * widget forwards its signals to the callbacks in Options and rebuilds the whole row whenever it
 * reports a change. Tapping the add tile starts a detached coroutine that shows the upload tips if
 * they are due, lets the user choose files and passes them to the picker. Widget and picker can
 * vanish during its waits, so it holds both through QPointer.
 */
#include "ui/feedback/feedback_add_attachment_widget.h"

#include "core/upload/image_compress_handler.h"
#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/navigator.h"
#include "ui/base/snack_bar.h"
#include "ui/feedback/feedback_paint.h"
#include "ui/icons/icon_set.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/wrap_layout.h"
#include "utils/crash/detach.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace feedback_add_attachment_widget_impl {

constexpr int kMarkIcon = 16;

// An empty function by default, in which case showTipsThenPick uses the file dialog.
feedback_images::Picker& pickerHook() {
    static feedback_images::Picker p;
    return p;
}

QStringList pickWithDialog(QWidget* parent, int max) {
    QStringList files =
        QFileDialog::getOpenFileNames(parent, S::of().bill_image_add(), QString(),
                                      QStringLiteral("images (*.jpg *.jpeg *.png *.webp *.heic *.heif)"));
    // The dialog itself sets no limit on the selection, so the surplus is cut here: with max 2 and
    // five files chosen, the first two are kept. Cancelling gives an empty list.
    if (files.size() > max) files = files.mid(0, max);
    return files;
}

} // namespace feedback_add_attachment_widget_impl

using namespace feedback_add_attachment_widget_impl;

FeedbackImageTile::FeedbackImageTile(const QString& path, int size, int markInset, QWidget* parent)
    : PressableWidget(parent), _path(path), _markInset(markInset) {
    setObjectName(QStringLiteral("feedbackImageTile"));
    setFixedSize(size, size);
    setAccessibleName(feedback_upload::attachmentName(path));
    setToolTip(feedback_upload::attachmentName(path));
    setRing({.radius = double(metrics::radius::m)});
    // Asks for twice the tile's side, 192 for a tile of 96, which leaves detail for high-density
    // screens.
    _image = ImageCompressHandler::decodeScaled(path, size * 2);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The tile is a single button with two actions, told apart by where it was clicked. A
        // click without a position counts as opening, so the mark needs a real point inside it.
        const std::optional<QPoint> at = clickPoint();
        if (at && markRect().contains(*at)) {
            if (onRemove) onRemove();
        } else if (onOpen) {
            onOpen();
        }
    });
}

void FeedbackImageTile::keyPressEvent(QKeyEvent* e) {
    // Delete and Backspace remove the focused image, as its mark does.
    if ((e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) && onRemove) {
        onRemove();
        return;
    }
    PressableWidget::keyPressEvent(e);
}

// The square at the top right used for both painting and hit testing, so the two cannot drift
// apart. With a spacing of 4 and an inset of 4, side is 16 + 8 = 24, and on a tile 96 wide the
// mark starts at x = 68.
QRect FeedbackImageTile::markRect() const {
    const int side = kMarkIcon + 2 * metrics::space::xs;
    return QRect(width() - side - _markInset, _markInset, side, side);
}

void FeedbackImageTile::paintContent(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect(), metrics::radius::m, metrics::radius::m);
    p.save();
    p.setClipPath(clip);
    // Stays visible where the image is transparent, and fills the tile when decoding gave no
    // image.
    p.fillRect(rect(), AppTheme::current().dividerColor);
    if (!_image.isNull()) {
        const QRectF src = ImageCompressHandler::coverSource(QSizeF(_image.size()), QSizeF(size()));
        p.drawImage(QRectF(rect()), _image, src);
    }
    // Ends the rounded clip, so the mark below is drawn with its own shape only.
    p.restore();
    // The remove mark: square corners but the top right and bottom left.
    const QRectF m = markRect();
    const double r = metrics::radius::m;
    QPainterPath mark;
    mark.moveTo(m.left(), m.top());
    mark.lineTo(m.right() - r, m.top());
    mark.quadTo(m.right(), m.top(), m.right(), m.top() + r);
    mark.lineTo(m.right(), m.bottom());
    mark.lineTo(m.left() + r, m.bottom());
    mark.quadTo(m.left(), m.bottom(), m.left(), m.bottom() - r);
    mark.closeSubpath();
    p.fillPath(mark, QColor(0, 0, 0, 115));
    IconSet::paint(p, m.adjusted(metrics::space::xs, metrics::space::xs, -metrics::space::xs, -metrics::space::xs),
                   QStringLiteral("close"), Qt::white);
    // Painted last so that the hover or press tint covers the image and the mark alike; the clip
    // path serves as its rounded outline.
    if (QColor o = stateOverlay(); o.alpha() > 0) p.fillPath(clip, o);
}

FeedbackAddTile::FeedbackAddTile(int size, QWidget* parent) : PressableWidget(parent) {
    setObjectName(QStringLiteral("feedbackAddImage"));
    setFixedSize(size, size);
    setAccessibleName(S::of().bill_image_add());
    setToolTip(S::of().bill_image_add());
    setRing({.radius = double(metrics::radius::m)});
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(metrics::space::xs);
    col->addStretch();
    _spinner = new ActivityIndicator(metrics::size::spinner);
    col->addWidget(_spinner, 0, Qt::AlignHCenter);
    _progress = new QLabel;
    // Keeps the text literal; QLabel would otherwise guess whether it is rich text.
    _progress->setTextFormat(Qt::PlainText);
    _progress->setObjectName(QStringLiteral("feedbackUploadCount"));
    bindText(_progress, textformat::caption);
    _progress->setAlignment(Qt::AlignCenter);
    col->addWidget(_progress, 0, Qt::AlignHCenter);
    col->addStretch();
    _spinner->hide();
    _progress->hide();
}

// Switches between the idle tile and the busy one. The count appears only during an upload and
// only if there is text, and presses are blocked meanwhile. The update() is needed because
// paintContent draws the icon only when _uploading is false.
void FeedbackAddTile::setUploading(bool uploading, const QString& progress) {
    _uploading = uploading;
    _spinner->setVisible(uploading);
    _progress->setText(progress);
    _progress->setVisible(uploading && !progress.isEmpty());
    setPressable(!uploading);
    update();
}

void FeedbackAddTile::paintContent(QPainter& p) {
    const ThemeData& t = AppTheme::current();
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the 1-pixel pen wholly inside the widget: on a tile of 96 the line
    // runs along 0.5 and 95.5 and covers 0 to 1 and 95 to 96.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(t.dividerColor, 1));
    p.setBrush(t.cardColor);
    p.drawRoundedRect(r, metrics::radius::m, metrics::radius::m);
    if (QColor o = stateOverlay(); o.alpha() > 0) {
        p.setBrush(o);
        p.drawRoundedRect(r, metrics::radius::m, metrics::radius::m);
    }
    if (!_uploading) {
        // At most half the tile, so a tile of 48 gets an icon no larger than 24.
        const int icon = std::min(metrics::size::iconLarge, width() / 2);
        const QRectF box((width() - icon) / 2.0, (height() - icon) / 2.0, icon, icon);
        IconSet::paint(p, box, QStringLiteral("add_photo_alternate"), t.hintColor);
    }
}

namespace feedback_images {

void setPickerForTest(Picker p) { pickerHook() = std::move(p); }

// The pointers are taken by value so that they live in the coroutine frame, and they turn null if
// their objects are deleted while it is suspended.
QCoro::Task<void> showTipsThenPick(QPointer<QWidget> context, QPointer<FeedbackAttachmentPicker> picker) {
    if (!context || !picker || picker->uploading()) co_return;
    if (feedback_upload::tipDue()) {
        const S& s = S::of();
        ZVDialogReact::Options o;
        o.title = s.common_tips();
        o.message = s.upload_image_tips();
        o.confirmText = s.common_i_see();
        o.withConfirm = true;
        auto* dialog = new ZVDialogReact(std::move(o));
        dialog->setObjectName(QStringLiteral("feedbackUploadTips"));
        const int id = showZVDialog(context, dialog, {.name = QStringLiteral("feedback_upload_tips")});
        Navigator* nav = Navigator::of(context);
        // Waits until the tips are closed; without a dialog id or a navigator it goes straight on.
        if (id && nav) co_await nav->closed(id);
        // Stamped before the check below, so tips that were shown count as seen even if the page
        // closed with them.
        feedback_upload::tipStamp();
        if (!context || !picker) co_return;
    }
    // Asked only now, since the number of free places may have changed while the tips were open.
    const int free = picker->freePlaces();
    if (free <= 0) co_return;
    const QStringList files = pickerHook() ? pickerHook()(context, free) : pickWithDialog(context, free);
    // The picker is tested again because the file dialog runs its own event loop, in which the
    // page can be destroyed.
    if (files.isEmpty() || !picker) co_return;
    co_await picker->_pickImage(files);
}

} // namespace feedback_images

// _picker is built from _o, so _o must stay declared before it in the class; members are
// initialised in declaration order, not in the order written here.
FeedbackAddAttachmentWidget::FeedbackAddAttachmentWidget(Options o, QWidget* parent)
    : QWidget(parent), _o(std::move(o)),
      _picker({.places = _o.places, .byteLimit = _o.byteLimit, .upload = _o.upload}) {
    setObjectName(QStringLiteral("feedbackAttachments"));
    _flow = new ZVWrapLayout(metrics::space::m, metrics::space::m, this);
    _flow->setContentsMargins(0, 0, 0, 0);
    connect(&_picker, &FeedbackAttachmentPicker::changed, this, [this] { rebuild(); });
    connect(&_picker, &FeedbackAttachmentPicker::attachmentsHanded, this,
            [this](const QList<pellora::Attachment>& list) {
                if (_o.onAttachments) _o.onAttachments(list);
            });
    connect(&_picker, &FeedbackAttachmentPicker::uploadingChanged, this, [this](bool on) {
        if (_o.onUploading) _o.onUploading(on);
    });
    connect(&_picker, &FeedbackAttachmentPicker::failed, this,
            [this](const QString& text) { SnackBar::show(this, text); });
    rebuild();
}

void FeedbackAddAttachmentWidget::setLimits(int places, qint64 byteLimit) { _picker.setLimits(places, byteLimit); }

int FeedbackAddAttachmentWidget::_getItemSize() const {
    if (Responsive::isDesktop(this)) return 96;
    if (Responsive::isTablet(this)) return 72;
    return 48;
}

void FeedbackAddAttachmentWidget::_showUploadTips() {
    // Nobody waits for the coroutine. The picker is a member of this widget, so its QPointer
    // clears when the widget is destroyed.
    detach(feedback_images::showTipsThenPick(this, &_picker), QStringLiteral("feedback images"));
}

void FeedbackAddAttachmentWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Rebuilds only when the width class yields another tile size; other resizes keep the tiles
    // and just let the layout wrap them.
    if (_getItemSize() != _shownSize) rebuild();
}

void FeedbackAddAttachmentWidget::rebuild() {
    const int size = _getItemSize();
    _shownSize = size;
    // Must be read before the old add tile is dropped, so that its successor can take the focus
    // back below.
    const bool hadFocus = _add && _add->hasFocus();
    while (QLayoutItem* item = _flow->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion is deferred because a rebuild may be reached from a tile's own click
            // handler, where deleting the tile at once would pull it from under the running code.
            // Hiding it first keeps the old tile from showing until then.
            w->hide();
            w->deleteLater();
        }
        // takeAt passes ownership of the item to the caller, and deleting a widget item does not
        // delete its widget, hence the two separate steps.
        delete item;
    }
    _tiles.clear();
    _add = nullptr;
    const QStringList shown = _picker.shown();
    for (int i = 0; i < shown.size(); ++i) {
        auto* tile = new FeedbackImageTile(shown[i], size, metrics::space::xs, this);
        // The index fits the list this row was built from, so the row has to be rebuilt whenever
        // images come or go: after removing image 0, the former image 1 needs a tile holding index
        // 0.
        tile->onOpen = [this, i] { feedback_paint::openGallery(this, _picker.shown(), i); };
        tile->onRemove = [this, i] { _picker._removeImage(i); };
        _flow->addWidget(tile);
        _tiles << tile;
    }
    if (_picker.showsAdd()) {
        _add = new FeedbackAddTile(size, this);
        _add->setUploading(_picker.uploading(), _picker.progressText());
        connect(_add, &QAbstractButton::clicked, this, [this] { _showUploadTips(); });
        _flow->addWidget(_add);
        if (hadFocus) _add->setFocus();
    }
    // Tells the parent layout that the preferred size may have changed with the number or size of
    // the tiles.
    updateGeometry();
}
