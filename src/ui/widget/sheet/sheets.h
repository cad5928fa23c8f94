#pragma once

#include <QCoroTask>
#include <QtGui/QColor>
#include <functional>
#include <optional>

class QWidget;

struct SheetOptions {
    std::optional<QColor> backgroundColor;
    bool isFullHeight = false;
    bool showAsDialog = false;
};

// A bottom sheet inside the window, or a dialog on desktop widths or when asked.
// Completes after it has closed; the builder's view reports a choice through its own callback.
QCoro::Task<void> showSheet(const QWidget* context, std::function<QWidget*()> builder, SheetOptions o = {});
// The same without waiting: the route's id (0 when there is no window).
int openSheet(const QWidget* context, const std::function<QWidget*()>& builder, const SheetOptions& o = {});

struct ConfirmCodeOptions {
    std::optional<QString> msgPrefix;
    std::optional<QString> title;
};
// Guards a destructive operation with a four-digit code the user types back.
void showConfirmCodeDialog(const QWidget* context, std::function<void()> onConfirmed, const ConfirmCodeOptions& o = {});
