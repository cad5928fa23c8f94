#pragma once

#include "ui/widget/iconpicker/icon_picker_logic.h"

#include <QtWidgets/QWidget>

namespace QCoro {
template <typename T>
class Task;
}

class ColorPickerWidget;
class IconListPage;
class SearchWidgetInList;
class SetIconWidget;
class TextEditingController;

// The icon and colour picker, shown in a full-height sheet: the title row with Confirm, the
// preview beside the colour row, the search field and the icon library. Only Confirm hands the
// choice to the caller (which closes the sheet).
class IconPickerWidget : public QWidget {
    Q_OBJECT
public:
    IconPickerWidget(std::optional<QString> icon, std::optional<QColor> color,
                     IconPickerLogic::ConfirmCallback onConfirm, QWidget* parent = nullptr);

    const IconPickerLogic& logic() const { return _logic; }
    SetIconWidget* preview() const { return _preview; }
    ColorPickerWidget* colorPicker() const { return _colors; }
    SearchWidgetInList* searchField() const { return _search; }
    IconListPage* iconList() const { return _list; }
    QWidget* confirmButton() const { return _confirm; }
    void confirm() { _logic.confirm(); }
    // As large as the sheet allows: the sheet bounds it to its full height.
    QSize sizeHint() const override;

private:
    IconPickerLogic _logic;
    TextEditingController* _controller = nullptr;
    SetIconWidget* _preview = nullptr;
    ColorPickerWidget* _colors = nullptr;
    SearchWidgetInList* _search = nullptr;
    IconListPage* _list = nullptr;
    QWidget* _confirm = nullptr;
};

// Opens the picker in a full-height sheet on the canvas colour; Confirm hands the pair to
// onChosen and closes the sheet. Completes when the sheet has closed.
QCoro::Task<void> showIconPickerSheet(const QWidget* context, std::optional<QString> icon, std::optional<QColor> color,
                                      IconPickerLogic::ConfirmCallback onChosen);
