#pragma once

#include "ui/base/base_state.h"
#include "ui/parts/imagecrop/image_crop_logic.h"

class QAbstractButton;

// Crops a picked picture to the caller's ratio: the picture opens whole, the wheel zooms, a drag
// moves it under the frame; Save closes the page with the compressed file (a QString path),
// Cancel with nothing.
class ImageCropPage : public BasePage {
    Q_OBJECT
public:
    ImageCropPage(QString path, double aspectRatio, ImageCropLogic::Configs compressConfigs, QWidget* parent = nullptr);

    class CropView;
    QAbstractButton* cancelButton() const { return _cancel; }
    QAbstractButton* saveButton() const { return _save; }
    void _startCrop();

protected:
    void onStart() override;

private:
    QString _path;
    QByteArray _source;
    double _ratio;
    ImageCropLogic::Configs _configs;
    ImageCropLogic _logic;
    CropView* _view = nullptr;
    QWidget* _spinner = nullptr;
    QAbstractButton* _cancel = nullptr;
    QAbstractButton* _save = nullptr;
};
