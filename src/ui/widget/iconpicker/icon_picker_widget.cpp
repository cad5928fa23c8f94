/*
 * Builds the picker sheet and ties its parts to one logic object. The colour row and the icon list
 * each write their choice to the logic and mirror it in the preview, while typed text goes through
 * searchKeyword to the list. Confirm makes the logic call the callback it was given.
 * showIconPickerSheet wraps the caller's callback in one that also closes the sheet.
 */
#include "ui/widget/iconpicker/icon_picker_widget.h"

#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/decorations.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/iconpicker/color_picker_widget.h"
#include "ui/widget/iconpicker/icon_list_page.h"
#include "ui/widget/iconpicker/set_icon_widget.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text_editing_controller.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace icon_picker_widget_impl {
constexpr int kCardRadius = 12;
// More than any window: the sheet and the dialog cut it to their largest size.
constexpr int kWanted = 4000;

// A card of the sheet: the theme's card colour with corners of 12.
class PickerCard : public QWidget {
public:
    explicit PickerCard(const QString& name) {
        setObjectName(name);
        // paintEvent reads the theme's card colour anew each time, so a repaint is all that is
        // needed here.
        AppTheme::watch(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        buildCardBg(this, {.bgColor = AppTheme::current().cardColor, .cornerSize = kCardRadius})
            .paint(p, QRectF(rect()));
    }
};
} // namespace icon_picker_widget_impl

IconPickerWidget::IconPickerWidget(std::optional<QString> icon, std::optional<QColor> color,
                                   IconPickerLogic::ConfirmCallback onConfirm, QWidget* parent)
    : QWidget(parent), _logic({.icon = std::move(icon), .color = std::move(color), .onConfirm = std::move(onConfirm)}) {
    using namespace icon_picker_widget_impl;
    setObjectName(QStringLiteral("iconPicker"));
    _controller = new TextEditingController({}, this);
    const int gap = metrics::space::m;

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, gap);
    col->setSpacing(0);

    ActionItem confirmAction;
    confirmAction.text = S::of().common_confirm();
    confirmAction.onPressed = [this] { confirm(); };
    QWidget* header = buildSimpleSheetHeaderWidget(S::of().icon_picker_title(), std::nullopt, confirmAction);
    col->addWidget(header);
    // The button is looked up by object name in the finished header. _confirm stays null when
    // there is no such row or it has no direct child widgets, so users of confirmButton() must
    // allow for null.
    if (auto* actions = header->findChild<QWidget*>(QStringLiteral("sheetActions"))) {
        const QList<QWidget*> buttons = actions->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        if (!buttons.isEmpty()) _confirm = buttons.first();
    }

    auto* top = new QHBoxLayout;
    top->setContentsMargins(gap, gap, gap, 0);
    top->setSpacing(gap);
    // Created before the colour row and the list, whose callbacks use it without a null test.
    _preview = new SetIconWidget({.icon = _logic.icon(), .color = _logic.color()});
    top->addWidget(_preview, 0, Qt::AlignVCenter);
    auto* colorCard = new PickerCard(QStringLiteral("iconPickerColorCard"));
    auto* colorLayout = new QVBoxLayout(colorCard);
    colorLayout->setContentsMargins(0, 0, 0, 0);
    _colors = new ColorPickerWidget(_logic.color(), [this](const QColor& c) {
        _logic.setColor(c);
        _preview->setColor(c);
    });
    colorLayout->addWidget(_colors);
    top->addWidget(colorCard, 1, Qt::AlignVCenter);
    // Adding the row to the picker's own layout makes the picker the parent of the preview and the
    // colour card, so it deletes them.
    col->addLayout(top);

    _search = new SearchWidgetInList({.hint = S::of().common_search(),
                                      .margin = QMargins(gap, gap, gap, gap),
                                      .controller = _controller,
                                      .onSearch =
                                          [this](const QString& text) {
                                              // The list is created further down, so _list is
                                              // still null while the search field is being built;
                                              // a search fired that early is dropped.
                                              if (_list) _list->search(IconPickerLogic::searchKeyword(text));
                                          },
                                      .searchOnChange = true});
    col->addWidget(_search);

    auto* listCard = new PickerCard(QStringLiteral("iconPickerListCard"));
    auto* listLayout = new QVBoxLayout(listCard);
    listLayout->setContentsMargins(0, 0, 0, 0);
    _list = new IconListPage(_logic.icon(), [this](const QString& picked) {
        _logic.setIcon(picked);
        _preview->setIcon(picked);
    });
    listLayout->addWidget(_list);
    auto* listRow = new QHBoxLayout;
    listRow->setContentsMargins(gap, 0, gap, 0);
    listRow->addWidget(listCard);
    // The stretch of 1 gives the list the height that the rows above leave over.
    col->addLayout(listRow, 1);

    // Qt links the tab order only between widgets of one window, so this waits until both have
    // been added to the picker.
    setTabOrder(_colors, _search);
}

QSize IconPickerWidget::sizeHint() const {
    // Deliberately oversized, so that the container's limits decide the real size.
    return {std::max(QWidget::sizeHint().width(), icon_picker_widget_impl::kWanted), icon_picker_widget_impl::kWanted};
}

QCoro::Task<void> showIconPickerSheet(const QWidget* context, std::optional<QString> icon, std::optional<QColor> color,
                                      IconPickerLogic::ConfirmCallback onChosen) {
    SheetOptions options;
    options.backgroundColor = AppTheme::current().canvasColor;
    options.isFullHeight = true;
    // Captures copies, so each call builds a picker from the same starting icon and colour.
    auto builder = [icon, color, onChosen]() -> QWidget* {
        // The callback needs the picker it is being passed to, which does not exist yet. The
        // shared pointer is therefore filled right after construction, and both the builder and
        // the callback see the same one.
        auto self = std::make_shared<QPointer<IconPickerWidget>>();
        auto* picker = new IconPickerWidget(
            icon, color, [self, onChosen](const std::optional<QString>& i, const std::optional<QColor>& c) {
                // The caller gets the choice while the sheet is still open. If it deletes the
                // picker in doing so, the QPointer turns null and the closing is skipped.
                if (onChosen) onChosen(i, c);
                if (*self) closeSheetOf(*self);
            });
        *self = picker;
        return picker;
    };
    // The builder and the options live in this coroutine's frame, so they last until the sheet has
    // completed.
    co_await showSheet(context, builder, options);
}
