/*
 * Builds the form for adding or editing categories above an icon library, and carries its input
 * through to saving. The logic object holds the name, the chosen icon, the mode and the selection;
 * the form's widgets are made anew from it by rebuild(), while the library page is created once
 * and kept. A picked icon goes through the logic first and then back into the name field and the
 * preview. Saving starts in onSubmit(), which checks the input and may ask first, and ends in
 * submitNow(), which awaits the logic and acts on its outcome.
 */
#include "ui/category/category_submit_page.h"

#include "generated/composed_texts.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/category/category_dialogs.h"
#include "ui/category/category_manage_logic.h"
#include "ui/parts/category/category_views.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/zv_button_secondary.h"
#include "ui/widget/iconpicker/icon_list_page.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zelvo_dialog.h"
#include "ui/widget/zv_option_item.h"
#include "ui/widget/zv_switch_widget.h"
#include "utils/crash/detach.h"
#include "utils/ui_hooks.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

namespace category_submit_page {

constexpr int kIconSize = 34;
constexpr int kRepeatColumns = 4;

// The icon of the library entry whose address is icon, searched in every group.
std::optional<CategoryIcon> iconByAddress(IconListPage* library, const QString& icon) {
    // The icons on show are tried first, so an address found both here and in a group gives the
    // shown entry.
    for (const CategoryIcon& c : library->logic().shownIcons()) {
        if (c.icon == icon) return c;
    }
    for (const CategoryIconGroup& g : library->logic().groups()) {
        for (const CategoryIcon& c : g.icons) {
            if (c.icon == icon) return c;
        }
    }
    // No match is a normal result: onPickIcon() then makes an entry from the address alone.
    return std::nullopt;
}

} // namespace category_submit_page

CategorySubmitPage::CategorySubmitPage(Options o, QWidget* parent) : BasePage(parent), _logic(std::move(o)) {
    using namespace category_submit_page;
    setObjectName(QStringLiteral("categorySubmitPage"));
    _top = new QVBoxLayout(this);
    _top->setContentsMargins(0, 0, 0, 0);
    _top->setSpacing(0);
    QWidget* save = ZVAppBar::buildSimpleBarAction(
        this, [this] { detach(onSubmit(), QStringLiteral("category screen")); },
        {.iconAsset = QStringLiteral("ic_check.svg"), .tooltips = S::of().common_save()});
    save->setObjectName(QStringLiteral("categorySave"));
    _top->addWidget(new ZVAppBar({.title = _logic.title(), .actions = {save}}));
    // The library reaches the selection through callbacks into _logic, so taps, the selected look
    // and the clearing after a refresh all work on the same state.
    _library = new IconListPage(
        IconListPageLogic::Options{.initialIcon = _logic.chosenIcon(),
                                   .onPick = [this](const QString& icon) { onPickIcon(icon); },
                                   .grid = IconListPageLogic::Grid::form,
                                   .onToggle = [this](const CategoryIcon& icon) { _logic.tap(icon); },
                                   .isSelected = [this](const CategoryIcon& icon) { return _logic.isSelected(icon); },
                                   // A library refresh clears the selection of multiple mode.
                                   .onListShown = [this] { _logic.clearSelection(); }});
    // Comes last because rebuild() reads _logic and places both the form and _library in _top.
    rebuild();
}

void CategorySubmitPage::rebuild() {
    using namespace category_submit_page;
    // rebuild() can run inside a signal of a widget in the old form, for example from the switch
    // through toggleMultiple(), so the old form may only be deleted once control is back in the
    // event loop.
    if (_form) _form->deleteLater();
    _form = new QWidget;
    auto* col = new QVBoxLayout(_form);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // These point into the form being dropped. They stay null when their row is not built again,
    // and onSubmit() and onPickIcon() rely on that null test.
    _multipleRow = nullptr;
    _switch = nullptr;
    _field = nullptr;
    _chosen = nullptr;
    if (!_logic.editing()) {
        _switch = new ZVSwitchWidget(
            {.value = _logic.multiple(), .onChanged = [this](bool on) { toggleMultiple(true, on); }});
        // The switch passes on the state it reports, but a tap on the row carries no value, so the
        // row asks for the opposite of the current mode.
        _multipleRow = new OptionItem(S::of().category_submit_multiple(), _switch,
                                      {.onTap = [this] { toggleMultiple(false, !_logic.multiple()); }});
        _multipleRow->setObjectName(QStringLiteral("categoryMultipleRow"));
        col->addWidget(_multipleRow);
    }
    if (_logic.addingSub()) {
        // addingSub() must be true only when options().parent is set, since the parent is
        // dereferenced here.
        const Category& parent = *_logic.options().parent;
        auto* right = new QWidget;
        auto* rh = new QHBoxLayout(right);
        rh->setContentsMargins(0, 0, 0, 0);
        rh->setSpacing(metrics::space::s);
        rh->addWidget(themedLabel(parent.name.value_or(QString()), textformat::titleLarge, false));
        rh->addWidget(
            category_item::buildCategoryIconView(parent.name.value_or(QString()), parent.icon, {.size = kIconSize}));
        auto* row = new OptionItem(QStringLiteral("一级分类"), right,
                                   {.subTitle = _logic.multiple() ? std::optional<QString>(QStringLiteral(
                                                                        "选中的分类，将作为此分类下的二级分类"))
                                                                  : std::nullopt});
        row->setObjectName(QStringLiteral("categoryParentRow"));
        col->addWidget(row);
    }
    // Multiple mode has no name row, so _field and _chosen remain null for as long as it lasts.
    if (!_logic.multiple()) {
        auto* row = new ZVTapRow;
        row->setObjectName(QStringLiteral("categoryNameRow"));
        row->setBottomLine(true);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
        h->setSpacing(metrics::space::m);
        h->addWidget(themedLabel(_logic.addingSub() ? QStringLiteral("二级分类名称") : QStringLiteral("分类名称"),
                                 textformat::body, false));
        _field = new QLineEdit(_logic.name());
        _field->setObjectName(QStringLiteral("categoryName"));
        _field->setPlaceholderText(QStringLiteral("请输入分类名称"));
        _field->setAccessibleName(QStringLiteral("分类名称"));
        _field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        _field->setFrame(false);
        // The field is captured by value because _field refers to another widget after the next
        // rebuild().
        AppTheme::watch(_field, [f = _field] {
            const ThemeData& t = AppTheme::current();
            f->setFont(t.bodyMedium.font());
            QPalette pal = f->palette();
            pal.setColor(QPalette::Text, t.scheme.secondary);
            pal.setColor(QPalette::Base, Qt::transparent);
            pal.setColor(QPalette::PlaceholderText, t.hintColor);
            f->setPalette(pal);
        });
        // textEdited reports typing but not setText(), so writing the text back here or in
        // onPickIcon() does not call this handler again.
        QObject::connect(_field, &QLineEdit::textEdited, this, [this](const QString& t) {
            _logic.setName(t);
            // The logic may keep a name other than the typed one. The field is rewritten only when
            // the two differ, because setText() moves the cursor to the end and would disturb
            // typing in the middle.
            if (_field->text() != _logic.name()) _field->setText(_logic.name());
        });
        QObject::connect(_field, &QLineEdit::returnPressed, _field, [f = _field] { f->clearFocus(); });
        h->addWidget(_field, 1);
        _chosen = new CategoryIconView(_logic.name(), _logic.chosenIcon().value_or(QString()), {.size = kIconSize});
        _chosen->setObjectName(QStringLiteral("categoryChosenIcon"));
        h->addWidget(_chosen);
        col->addWidget(row);
    }
    auto* section = themedLabel(S::of().category_submit_icon(), textformat::body.bold(), false);
    section->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::s);
    col->addWidget(section);
    // Index 0 is the app bar, so index 1 puts the new form directly beneath it, ahead of an old
    // form still waiting for deletion.
    _top->insertWidget(1, _form);
    // Only the first call adds the library; later ones find it in the layout and leave it there.
    // Its stretch gives it the height that the form does not use.
    if (_top->indexOf(_library) < 0) _top->addWidget(_library, 1);
}

void CategorySubmitPage::tapInMultiple(const CategoryIcon& icon) {
    _logic.tap(icon);
    // The tap changes _logic and not the grid itself, so the repaint has to be requested.
    _library->grid()->viewport()->update();
}

void CategorySubmitPage::onPickIcon(const QString& icon) {
    // In multiple mode a pick must not touch the name or the chosen icon; taps reach the logic
    // through onToggle instead.
    if (_logic.multiple()) return;
    auto entry = category_submit_page::iconByAddress(_library, icon);
    if (!entry) {
        // An address that the library does not list is still accepted, as an entry with only its
        // icon filled in.
        CategoryIcon bare;
        bare.icon = icon;
        entry = bare;
    }
    if (!_logic.tap(*entry)) return;
    if (_field && _field->text() != _logic.name()) {
        _field->setText(_logic.name());
        _field->setCursorPosition(_field->text().size());
    }
    // Refreshed even when the name stayed the same, since the icon may have changed alone.
    if (_chosen) _chosen->setCategory(_logic.name(), _logic.chosenIcon().value_or(QString()));
}

void CategorySubmitPage::toggleMultiple(bool bySwitch, bool on) {
    // The mode has to be set before rebuild(), which reads it to decide whether there is a name
    // row. The result says whether the tips are due.
    const bool tips = _logic.setMultiple(on, bySwitch);
    rebuild();
    _library->logic().setMultiple(_logic.multiple());
    if (!tips) return;
    QPointer<CategorySubmitPage> self(this);
    category_dialogs::confirm(
        this, S::of().common_tips(), S::of().category_multiple_select_tips(),
        [] { CategorySubmitLogic::markTipsSeen(); },
        {.withCancel = false, .confirmText = S::of().common_i_see(), .barrierDismissible = false});
}

QCoro::Task<void> CategorySubmitPage::onSubmit() {
    // Brings the logic level with the field before check() judges the name; without a field the
    // logic keeps what it has.
    if (_field) _logic.setName(_field->text());
    const auto verdict = _logic.check();
    if (verdict == CategorySubmitLogic::Outcome::needName) {
        functions::toast(QStringLiteral("请输入分类名称"));
        co_return;
    }
    if (verdict == CategorySubmitLogic::Outcome::needIcons) {
        functions::toast(QStringLiteral("请选择要添加的分类"));
        co_return;
    }
    if (verdict == CategorySubmitLogic::Outcome::askFirst) {
        QPointer<CategorySubmitPage> self(this);
        // This coroutine ends without waiting for the answer. Confirming starts submitNow() as a
        // separate task, provided the page still exists.
        category_dialogs::confirm(this, S::of().common_tips(),
                                  ComposedTexts::categoryAddManyQuestion(int(_logic.selected().size())), [self] {
                                      if (self) detach(self->submitNow(), QStringLiteral("category screen"));
                                  });
        co_return;
    }
    co_await submitNow();
}

QCoro::Task<void> CategorySubmitPage::submitNow() {
    QPointer<CategorySubmitPage> self(this);
    // Both modes are read before the await, so the steps after it follow the form as it was
    // submitted.
    const bool multiple = _logic.multiple();
    const bool editing = _logic.editing();
    const RouteHandle loading = multiple ? showLoadingDialog(this, {}, {.cancelOnTouchOutSide = false}) : RouteHandle();
    const CategorySubmitLogic::Outcome out = co_await _logic.submit();
    // Closed before the test of self, so the loading dialog goes away even when the page was
    // destroyed during the await.
    loading.close();
    if (!self) co_return;
    switch (out) {
    case CategorySubmitLogic::Outcome::saved:
        if (!multiple) functions::toast(editing ? QStringLiteral("修改成功") : QStringLiteral("添加成功"));
        if (auto* nav = Navigator::of(this)) nav->closeRouteOf(this);
        break;
    case CategorySubmitLogic::Outcome::repeats:
        // The form and the grid are brought in line with the logic's state after the submission
        // before the sheet opens over them.
        rebuild();
        _library->grid()->viewport()->update();
        showRepeats(_logic.repeats());
        break;
    // With any other outcome the page stays open and keeps its input.
    default: break;
    }
}

void CategorySubmitPage::showRepeats(const QList<CategoryIcon>& repeats) {
    using namespace category_submit_page;
    openSheet(this, [repeats] {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("categoryRepeats"));
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
        col->setSpacing(metrics::space::m);
        col->addWidget(themedLabel(S::of().category_submit_repeat(), textformat::titleLarge, false));
        col->addWidget(themedLabel(S::of().category_submit_repeat_hint(), textformat::caption));
        auto* grid = new QGridLayout;
        grid->setSpacing(metrics::space::xs);
        int i = 0;
        for (const CategoryIcon& r : repeats) {
            // A temporary category carries just the name and icon to the shared cell builder; it
            // is not stored.
            Category c(r.name, 0);
            c.icon = r.icon;
            QWidget* cell = category_item::buildCategoryItemForSelect(i, c, false, {}, std::nullopt);
            cell->setFocusPolicy(Qt::NoFocus);
            // Cells fill row by row: with four columns, i = 5 lands in row 1, column 1.
            grid->addWidget(cell, i / kRepeatColumns, i % kRepeatColumns);
            ++i;
        }
        // Empty columns get the same stretch, so two repeats take about a quarter of the width
        // each instead of half.
        for (int k = 0; k < kRepeatColumns; ++k)
            grid->setColumnStretch(k, 1);
        col->addLayout(grid);
        QPointer<QWidget> self(box);
        auto* ok = new ZVSecondaryButton(S::of().common_i_see(), [self] {
            if (self)
                if (auto* nav = Navigator::of(self)) nav->closeRouteOf(self);
        });
        ok->setObjectName(QStringLiteral("repeatsOk"));
        col->addWidget(ok);
        return box;
    });
}
