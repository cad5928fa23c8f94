#pragma once

#include "ui/base/textformatter/text_input_formatter.h"
#include "ui/widget/text_editing_controller.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}
class QWidget;
class QLineEdit;
class Navigator;

// Decimal: digits and a separator, no sign (a typed minus is refused); SignedDecimal: the same
// with a leading minus.
enum class KeyboardType { Text, Number, Decimal, SignedDecimal, Multiline };

struct TextFieldDialogOptions {
    bool barrierDismissible = false;
    std::optional<QColor> confirmColor;
    QList<std::shared_ptr<TextInputFormatter>> inputFormatters;
    bool keepDialogIfConfirm = false;
    std::optional<KeyboardType> keyboardType;
    std::optional<int> maxLength;
    std::optional<QString> message;
    std::shared_ptr<TextEditingController> textController;
    QLineEdit* textField = nullptr; // a ready field; its own text is the value
};

// A route opened by the kit, closed only through this handle (it never closes another route).
class RouteHandle {
public:
    RouteHandle() = default;
    RouteHandle(Navigator* nav, int id);
    bool close() const;
    bool isOpen() const;
    int id() const { return _id; }

private:
    QPointer<Navigator> _nav;
    int _id = 0;
};

// The one-field input dialog. Confirm passes the field's text, untrimmed, to onConfirm (after
// closing the dialog unless keepDialogIfConfirm is set); Cancel just closes.
RouteHandle openTextFieldAlertDialog(const QWidget* context, const std::optional<QString>& title,
                                     const std::optional<QString>& initialText, const std::optional<QString>& hint,
                                     std::function<void(const QString&)> onConfirm,
                                     const TextFieldDialogOptions& o = {});
// The same, completing when the dialog has closed.
QCoro::Task<void> showTextFieldAlertDialog(const QWidget* context, std::optional<QString> title,
                                           std::optional<QString> initialText, std::optional<QString> hint,
                                           std::function<void(const QString&)> onConfirm,
                                           TextFieldDialogOptions o = {});

struct LoadingDialogOptions {
    bool cancelOnTouchOutSide = true;
};
// The blocking spinner. Returns at once; close it through the handle when the work ends.
RouteHandle showLoadingDialog(const QWidget* context, std::function<void()> onCancel = {},
                              const LoadingDialogOptions& o = {});
