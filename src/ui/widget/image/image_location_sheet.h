#pragma once

#include <QtWidgets/QWidget>

class OptionItem;

// The region of image uploads: mainland China or elsewhere. A tap stores it and closes the sheet.
class ImageLocationSheet : public QWidget {
    Q_OBJECT
public:
    explicit ImageLocationSheet(QWidget* parent = nullptr);

private:
    OptionItem* _china = nullptr;
    OptionItem* _overseas = nullptr;
};
