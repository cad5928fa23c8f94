#pragma once

#include <QtWidgets/QWidget>
#include <functional>

class QPushButton;

// The image policy shown before a cover or avatar is picked; "Got it" closes it, then runs
// onConfirm.
class UploadImageTipsSheet : public QWidget {
    Q_OBJECT
public:
    explicit UploadImageTipsSheet(std::function<void()> onConfirm, QWidget* parent = nullptr);

private:
    QPushButton* _confirm = nullptr;
};
