/*
 * Builds the image strip of a form: an introduction until the user has confirmed it, then a grid
 * of image cells with an add cell. Changes to the images go through _logic and end in rebuild(),
 * which replaces the whole body. Upload reports take a shorter path: the listener calls
 * onStatus(), which refreshes the one cell concerned. That relies on _cells having the same order
 * as the items in _logic.
 */
#include "ui/parts/image/image_panel_widget.h"

#include "core/account_manager.h"
#include "core/upload/file_upload_processor.h"
#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/image/image_item_widget.h"
#include "ui/parts/image/image_preview_page.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/arrow_indicator_right_widget.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/image/image_location_sheet.h"
#include "ui/widget/image/permission_helper.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zelvo_dialog.h"
#include "utils/image_host_config.h"
#include "utils/kv.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace image_panel_widget_impl {

// One picker shared by all strips, created on first use. It starts empty, which makes
// _startChooseImage() fall back to the file dialog.
ImagePanelWidget::Picker& picker() {
    static ImagePanelWidget::Picker p;
    return p;
}

// Gives an empty list when the user cancels, which _processImage() takes as nothing to do.
QStringList pickWithDialog(QWidget* parent) {
    return QFileDialog::getOpenFileNames(parent, S::of().bill_image_title(), QString(),
                                         QStringLiteral("images (*.jpg *.jpeg *.png *.heif *.heic *.webp)"));
}

// The add cell: the card colour, a faint border, an image icon over "Gallery".
class AddCell : public PressableWidget {
public:
    AddCell(int size, int corner) : _corner(corner) {
        setObjectName(QStringLiteral("imageAddCell"));
        setFixedSize(size, size);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(S::of().bill_image_by_gallery());
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(0, metrics::space::s, 0, metrics::space::s);
        col->setSpacing(metrics::space::xs);
        col->addStretch();
        auto* icon = new IconView({.glyph = QStringLiteral("image"), .size = metrics::size::iconLarge});
        // Icon and text let the mouse through, so the whole cell answers as one button.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        col->addWidget(icon, 0, Qt::AlignHCenter);
        QLabel* text = themedLabel(S::of().bill_image_by_gallery(), textformat::caption, false);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        text->setAlignment(Qt::AlignCenter);
        col->addWidget(text, 0, Qt::AlignHCenter);
        col->addStretch();
        // The colours are read in paintEvent(), so a theme change needs no more than a repaint.
        AppTheme::watch(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeData& t = AppTheme::current();
        QColor border = t.hintColor;
        border.setAlphaF(0.2);
        p.setPen(QPen(border, 1));
        p.setBrush(t.cardColor);
        // The half pixel inset puts the middle of the 1 px border on pixel centres and keeps it
        // inside the widget: a 72 px cell is outlined from 0.5 to 71.5.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _corner, _corner);
        if (hasFocus()) rowpaint::focusRing(p, QRectF(rect()), _corner);
    }

private:
    int _corner;
};

// A small underlined text that answers a click.
class LinkText : public PressableWidget {
public:
    LinkText(const QString& text, std::function<void()> onTap) {
        setAccessibleName(text);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setShadesState(false);
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(metrics::space::xs, metrics::space::hair, metrics::space::xs, metrics::space::hair);
        auto* label = new QLabel;
        label->setTextFormat(Qt::RichText);
        // The label reads rich text for the underline, so the text is escaped first; a "<" or "&"
        // in a translation would otherwise be taken as markup.
        label->setText(QStringLiteral("<u>%1</u>").arg(text.toHtmlEscaped()));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        bindText(label, textformat::caption);
        col->addWidget(label);
        // The callback moves into the connection and lives as long as it does; an empty one is
        // ignored.
        connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
            if (onTap) onTap();
        });
    }
};

} // namespace image_panel_widget_impl

// Passing an empty function brings the file dialog back.
void ImagePanelWidget::setPickerForTest(Picker p) { image_panel_widget_impl::picker() = std::move(p); }

ImagePanelWidget::ImagePanelWidget(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)), _logic(_o.images) {
    setObjectName(QStringLiteral("imagePanel"));
    // Read once for this strip. The confirm button later changes both this field and the stored
    // value.
    _introRead = KV::getUserBool(QString::fromLatin1(ImagePanelLogic::kTipsKey));
    _col = new QVBoxLayout(this);
    _col->setContentsMargins(0, 0, 0, 0);
    _col->setSpacing(0);
    QPointer<ImagePanelWidget> self(this);
    // The upload processor holds this callback, so it reaches the strip through a guarded pointer
    // that turns null when the widget is destroyed.
    _listener = FileUploadProcessor::makeCallback([self](const FileItemPtr& item) {
        if (self) self->onStatus(item);
    });
    imageUploadProcessor().addCallback(_listener);
    rebuild();
}

// Needs the same handle that the constructor registered, which is why _listener is kept as a
// member.
ImagePanelWidget::~ImagePanelWidget() { imageUploadProcessor().removeCallback(_listener); }

int ImagePanelWidget::getImageItemSize(const QWidget*) { return ImagePanelLogic::kItemSize; }

int ImagePanelWidget::getImageCorner(const QWidget* context) {
    // Without a context the corner is the one for larger screens, 12 instead of 8.
    return ImagePanelLogic::cornerRadius(context && Responsive::isMobile(context));
}

void ImagePanelWidget::onStatus(const FileItemPtr& item) {
    const int i = _logic.cellOf(item);
    // The item may be missing from this strip (-1), and while the introduction shows there are no
    // cells at all even if the list has images. An index of 0 or more also proves the item is not
    // null.
    if (i >= 0 && i < _cells.size()) _cells[i]->refreshState(item->status);
}

void ImagePanelWidget::clearImages() {
    _logic.clearImages();
    rebuild();
}

void ImagePanelWidget::rebuild() {
    if (_body) {
        // The old body is hidden at once because its deletion waits for the event loop. It must
        // wait: rebuild() is often called from a click on a button inside that body, and deleting
        // it directly would destroy the button during its own signal.
        _body->hide();
        _body->deleteLater();
    }
    // These refer to widgets in the old body, so they are emptied before the new one fills in
    // those it has.
    _cells.clear();
    _add = nullptr;
    _regionLink = nullptr;
    _maxCount = nullptr;
    _introButton = nullptr;
    _body = _introRead ? buildGrid() : buildIntro();
    _col->addWidget(_body);
}

QWidget* ImagePanelWidget::buildIntro() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("imageIntro"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    col->setSpacing(0);
    QLabel* title = themedLabel(S::of().bill_image_title(), textformat::titleLarge);
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    col->addSpacing(metrics::space::xl);
    QLabel* tips = themedLabel(S::of().bill_image_tips_1(), textformat::caption);
    tips->setAlignment(Qt::AlignCenter);
    col->addWidget(tips);
    col->addSpacing(metrics::space::xl);
    QPointer<ImagePanelWidget> self(this);
    QPushButton* ok = buildSimpleSheetConfirmButtonWidget(S::of().common_i_see(), [self] {
        if (!self) return;
        // Must be set before rebuild(), which picks the introduction or the grid by this field.
        // The stored value spares the user the introduction next time.
        self->_introRead = true;
        KV::saveUserBool(QString::fromLatin1(ImagePanelLogic::kTipsKey), true);
        self->rebuild();
    });
    ok->setObjectName(QStringLiteral("imageIntroOk"));
    ok->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _introButton = ok;
    col->addWidget(ok);
    return box;
}

QWidget* ImagePanelWidget::buildGrid() {
    using namespace image_panel_widget_impl;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("imageGrid"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const int size = getImageItemSize(this);
    const int corner = getImageCorner(this);
    QPointer<ImagePanelWidget> self(this);
    const QList<ImageItem> cells = ImagePanelLogic::cellsFor(_logic.items());
    // cellsFor() puts the images first and in list order, so the cells appended below keep the
    // indexes that onStatus() looks up.
    for (const QList<ImageItem>& rowCells : ImagePanelLogic::rowsOf(cells)) {
        col->addSpacing(metrics::space::m);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // A stretch before the first cell and one after each cell share out the free width
        // equally. Columns line up when rows have the same number of cells; with three images the
        // add cell stands alone, centred in the second row.
        row->addStretch();
        for (const ImageItem& c : rowCells) {
            QWidget* w = nullptr;
            if (c.kind == ImageItem::Image) {
                auto* cell = new ImageItemWidget({.item = c.item,
                                                  .onRemove =
                                                      [self](const FileItemPtr& i) {
                                                          if (self) self->_removeImage(i);
                                                      },
                                                  .onTap =
                                                      [self](const FileItemPtr& i) {
                                                          if (self) self->_openPreview(i);
                                                      },
                                                  .width = size,
                                                  .height = size,
                                                  .corner = corner});
                _cells.append(cell);
                w = cell;
            } else if (c.kind == ImageItem::Add) {
                auto* add = new AddCell(size, corner);
                connect(add, &QAbstractButton::clicked, this, [self] {
                    if (self) self->_startChooseImage();
                });
                _add = add;
                w = add;
            } else {
                // An empty widget of the same size takes a cell's place and keeps the images of a
                // short row under those above.
                w = new QWidget;
                w->setObjectName(QStringLiteral("imagePlaceholder"));
                w->setFixedSize(size, size);
            }
            row->addWidget(w);
            row->addStretch();
        }
        col->addLayout(row);
    }
    const int n = int(_logic.items().size());
    // The link and the image limit share the place below the grid, and the link wins. Without it,
    // the limit appears from two images on.
    const bool link = ImagePanelLogic::showRegionLink(_o.showLocationEntry, ImageHostConfig::maybeOverseas());
    if (link) {
        auto* text = new LinkText(S::of().bill_image_overseas_hint(), [self] {
            // The sheet is created when the link is clicked, not with the grid.
            if (self) openSheet(self, [] { return new ImageLocationSheet; });
        });
        text->setObjectName(QStringLiteral("imageRegionLink"));
        col->addSpacing(metrics::space::m);
        col->addWidget(text, 0, Qt::AlignHCenter);
        col->addSpacing(metrics::space::xl);
        _regionLink = text;
    } else if (ImagePanelLogic::showMaxCount(n, link)) {
        QLabel* text = themedLabel(S::of().bill_image_max_count(), textformat::caption);
        text->setObjectName(QStringLiteral("imageMaxCount"));
        text->setAlignment(Qt::AlignCenter);
        col->addSpacing(metrics::space::m);
        col->addWidget(text);
        _maxCount = text;
    }
    return box;
}

void ImagePanelWidget::_startChooseImage() {
    // Images can be chosen after signing in; without a login nothing is opened.
    if (!AccountManager::instance().checkLogin()) return;
    QStringList files;
    try {
        auto& p = image_panel_widget_impl::picker();
        files = p ? p(this) : image_panel_widget_impl::pickWithDialog(this);
    } catch (const std::exception& e) {
        // An exception from the picker is handled as a missing permission, which sets it apart
        // from a cancelled choice that returns an empty list.
        permission_helper::onNoImagePermission(this, QString::fromUtf8(e.what()));
        return;
    }
    qCInfo(lcUi) << "images chosen:" << files;
    _processImage(files);
}

void ImagePanelWidget::_processImage(const QStringList& files) {
    if (files.isEmpty()) return;
    RouteHandle loading = showLoadingDialog(this);
    try {
        _logic.addPicked(files);
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "adding images failed:" << e.what();
    }
    // Runs after a failure as well, since addPicked() may have added some images before it threw
    // and the grid has to show them.
    rebuild();
    // Reached after a standard exception too, because it is caught above; the loading dialog would
    // otherwise stay open.
    loading.close();
}

// The item may be a reference into the cell being removed. It stays valid through this call
// because rebuild() defers the deletion of the old cells.
void ImagePanelWidget::_removeImage(const FileItemPtr& item) {
    _logic.remove(item);
    rebuild();
}

void ImagePanelWidget::_openPreview(const FileItemPtr& item) {
    const int index = int(_logic.items().indexOf(item));
    // The item may have left the list since its cell was built; there is then no page to open.
    if (index < 0) return;
    ImagePreviewPage::open(this, _logic.items(), index);
}

QWidget* ImagePanelWidget::buildImageIndicator(const QWidget*, const ImagePanelWidget* strip, bool expanded) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("imageIndicator"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space::xs);
    // The count belongs to the collapsed section alone; once expanded, the images speak for
    // themselves and just the arrow remains.
    if (!expanded) {
        // A missing strip counts as zero images, and zero leaves the label empty instead of
        // showing "0".
        const int n = strip ? int(strip->images().size()) : 0;
        QLabel* count = themedLabel(n > 0 ? QString::number(n) + S::of().bill_image_count_suffix() : QString(),
                                    TextFormat{TextRole::Body, TextColor::Subtitle}, false);
        count->setObjectName(QStringLiteral("imageIndicatorCount"));
        row->addWidget(count);
    }
    row->addWidget(new ArrowIndicatorRightWidget);
    return box;
}
