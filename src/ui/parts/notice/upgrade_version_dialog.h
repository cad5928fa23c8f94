#pragma once

#include "configkit/config_kit_data.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;

// The content of the new-version dialog: title, "<name>-<code>", up to six change lines,
// "Not Now" (this version is not offered again) and "Update Now".
class UpgradeVersionDialog : public QWidget {
    Q_OBJECT
public:
    explicit UpgradeVersionDialog(UpgradeVersionInfo version, QWidget* parent = nullptr);

    // Opens the download address; gives whether the link was handled.
    bool startDownload(const QWidget* context);

    // The dialog's usual width, for the frame to bound.
    QSize sizeHint() const override;

    QLabel* titleLabel() const { return _title; }
    QLabel* versionLabel() const { return _versionLine; }
    const QList<QLabel*>& lineLabels() const { return _lines; }
    QPushButton* ignoreButton() const { return _ignore; }

private:
    UpgradeVersionInfo _version;
    QLabel* _title = nullptr;
    QLabel* _versionLine = nullptr;
    QList<QLabel*> _lines;
    QPushButton* _ignore = nullptr;
    QPushButton* _download = nullptr;
};

// Shows the record in the shared dialog frame (a tap outside does not close it); gives its route.
int showUpgradeVersionDialog(const QWidget* context, const UpgradeVersionInfo& version);
