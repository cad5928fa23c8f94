#pragma once

#include "responsive/responsive.h"
#include "ui/base/base_state.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <optional>

class ZVListTile;

// One platform row of the cross-platform page.
struct CrossPlatformItem {
    QString icon;
    QString title;
    std::optional<QString> desc;
    QString link; // a web address, or a text shown as a toast
};

namespace cross_platform {
// The seven platforms in their order.
QList<CrossPlatformItem> items();
// A web address opens in the browser; any other link is shown as a toast for 3000 ms.
inline constexpr int kLinkToastMs = 3000;
void openLink(const QWidget* context, const QString& link);
} // namespace cross_platform

// The entry card of the settings list: a tap sets the right pane in the desktop form, else
// opens the page.
class CrossPlatformWidget : public QWidget {
    Q_OBJECT
public:
    explicit CrossPlatformWidget(bool isPC, QWidget* parent = nullptr);

private:
    bool _isPC;
    QWidget* _row = nullptr;
};

// The two introduction cards: a sideways row on phones, equal widths elsewhere.
class CrossPlatformHeader : public ResponsiveSimple {
    Q_OBJECT
public:
    explicit CrossPlatformHeader(QWidget* parent = nullptr);

protected:
    void formChanged() override;

private:
    QList<QWidget*> _mobileCards;
};

// Where the product runs and how to get it; the signed-in devices.
class CrossPlatformPage : public BasePage {
    Q_OBJECT
public:
    explicit CrossPlatformPage(QWidget* parent = nullptr);
    ZVListTile* platformRow(int index) const { return _rows.value(index); }
    ZVListTile* devicesRow() const { return _devices; }

private:
    QList<ZVListTile*> _rows;
    ZVListTile* _devices = nullptr;
};
