#pragma once

#include "configkit/config_kit_data.h"

#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;

// The content of the notice dialog: title, the notice as plain text, Close and, when the notice
// has a link, its link button. Closes itself through the navigator.
class ConfigKitNoticeDialog : public QWidget {
    Q_OBJECT
public:
    explicit ConfigKitNoticeDialog(ConfigKitNotice notice, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return _title; }
    QLabel* contentLabel() const { return _content; }
    // The dialog's usual width, for the frame to bound.
    QSize sizeHint() const override;

    QPushButton* linkButton() const { return _link; } // nullptr without a link

private:
    ConfigKitNotice _notice;
    QLabel* _title = nullptr;
    QLabel* _content = nullptr;
    QPushButton* _close = nullptr;
    QPushButton* _link = nullptr;
};

// Shows the notice in the shared dialog frame (a tap outside does not close it); gives its route.
int showConfigKitNoticeDialog(const QWidget* context, const ConfigKitNotice& notice);
