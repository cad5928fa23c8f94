#pragma once

#include "ui/feedback/feedback_attachment_logic.h"
#include "ui/widget/button/pressable_widget.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <functional>

class ActivityIndicator;
class QLabel;
class ZVWrapLayout;

namespace QCoro {
template <typename T>
class Task;
}

// A picked image: the file scaled to cover its square, the remove mark in its top right corner.
// A press opens the gallery of the picked files, a press on the mark removes it.
class FeedbackImageTile : public PressableWidget {
    Q_OBJECT
public:
    FeedbackImageTile(const QString& path, int size, int markInset, QWidget* parent = nullptr);
    QRect markRect() const;
    std::function<void()> onOpen;
    std::function<void()> onRemove;

protected:
    void paintContent(QPainter& p) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString _path;
    QImage _image;
    int _markInset;
};

// The add control: an add-photo icon, or while a batch uploads a spinner with "n/N" under it.
class FeedbackAddTile : public PressableWidget {
    Q_OBJECT
public:
    explicit FeedbackAddTile(int size, QWidget* parent = nullptr);
    void setUploading(bool uploading, const QString& progress);

protected:
    void paintContent(QPainter& p) override;

private:
    ActivityIndicator* _spinner = nullptr;
    QLabel* _progress = nullptr;
    bool _uploading = false;
};

namespace feedback_images {
// The file dialog of images (tests answer it): at most max files.
using Picker = std::function<QStringList(QWidget* parent, int max)>;
void setPickerForTest(Picker p);
// The add control's press: the upload policy when due (stamped when it closes), then the
// picker, then the batch.
QCoro::Task<void> showTipsThenPick(QPointer<QWidget> context, QPointer<FeedbackAttachmentPicker> picker);
} // namespace feedback_images

// The images of new feedback: thumbnails and the add control in rows, 12 apart; item size 96 on
// desktop widths, 72 on tablets, 48 otherwise.
class FeedbackAddAttachmentWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<void(const QList<pellora::Attachment>&)> onAttachments;
        std::function<void(bool)> onUploading;
        int places = 8;
        qint64 byteLimit = 10'485'760;
        FeedbackAttachmentPicker::Upload upload;
    };
    explicit FeedbackAddAttachmentWidget(Options o, QWidget* parent = nullptr);

    void setLimits(int places, qint64 byteLimit);
    FeedbackAttachmentPicker& picker() { return _picker; }
    FeedbackAddTile* addTile() const { return _add; }
    QList<FeedbackImageTile*> tiles() const { return _tiles; }
    int _getItemSize() const;
    void _showUploadTips();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void rebuild();

    Options _o;
    FeedbackAttachmentPicker _picker;
    ZVWrapLayout* _flow = nullptr;
    FeedbackAddTile* _add = nullptr;
    QList<FeedbackImageTile*> _tiles;
    int _shownSize = 0;
};
