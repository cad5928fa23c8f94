#pragma once

#include "core/upload/file_item.h"
#include "ui/parts/image/image_panel_logic.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <optional>

class ImageItemWidget;
class QVBoxLayout;
class QLabel;
class QAbstractButton;

// The image strip of an entry form: up to six images in rows of three with an add cell, each
// picture queued for upload as it is picked (its key good at once). A form asks it for the keys
// (getImageKeys) and whether it may save (isImagePrepared); it starts on the introduction panel
// until the user has read it once.
class ImagePanelWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QList<FileItemPtr> images;
        bool showLocationEntry = false; // the region link (bill entry only)
    };
    explicit ImagePanelWidget(Options o, QWidget* parent = nullptr);
    ~ImagePanelWidget() override;

    std::optional<QStringList> getImageKeys() const { return _logic.getImageKeys(); }
    bool isImagePrepared() const { return _logic.isImagePrepared(); }
    void clearImages();
    const QList<FileItemPtr>& images() const { return _logic.items(); }

    // The trailing part of a form's Images row: the count and the arrow, or only the arrow when
    // the row is open; a strip that is not built counts no image.
    static QWidget* buildImageIndicator(const QWidget* context, const ImagePanelWidget* strip, bool expanded);
    static int getImageItemSize(const QWidget* context);
    static int getImageCorner(const QWidget* context);

    void _startChooseImage();
    void _processImage(const QStringList& files);
    void _removeImage(const FileItemPtr& item);
    void _openPreview(const FileItemPtr& item);

    // The picker (tests answer it); it throws std::runtime_error when picking failed.
    using Picker = std::function<QStringList(QWidget* parent)>;
    static void setPickerForTest(Picker p);

    bool introShown() const { return !_introRead; }
    QList<ImageItemWidget*> cells() const { return _cells; }
    QAbstractButton* addCell() const { return _add; }
    QWidget* maxCountText() const { return _maxCount; }
    QAbstractButton* introButton() const { return _introButton; }

private:
    void rebuild();
    QWidget* buildIntro();
    QWidget* buildGrid();
    void onStatus(const FileItemPtr& item);

    Options _o;
    ImagePanelLogic _logic;
    bool _introRead = false;
    QVBoxLayout* _col = nullptr;
    QWidget* _body = nullptr;
    QList<ImageItemWidget*> _cells;
    QAbstractButton* _add = nullptr;
    QWidget* _regionLink = nullptr;
    QWidget* _maxCount = nullptr;
    QAbstractButton* _introButton = nullptr;
    std::shared_ptr<const std::function<void(const FileItemPtr&)>> _listener;
};

using ImagePanelState = ImagePanelWidget;
