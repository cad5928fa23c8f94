/*
 * Shows the search filters and keeps them in step with a MoreFilterPanelLogic, which holds the
 * working values. Control runs in a circle: a tap or typed text changes _logic, then refresh()
 * copies the state of _logic back into the widgets. Typing is the short form, updating only the
 * Clear button. buildContent() creates the widgets and has to run before the first refresh().
 * Nothing reaches the search page until confirm() passes the values to the callback.
 */
#include "ui/search/more_filter_panel.h"

#include "bean/asset.h"
#include "bean/filter/value_filters.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/parts/asset/choose_asset_sheet_widget.h"
#include "ui/parts/tags/tag_select_list_tile.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/arrow_indicator_right_widget.h"
#include "ui/widget/button/zv_button_common.h"
#include "ui/widget/divider_line.h"
#include "ui/widget/filter/filter_date_period_button.h"
#include "ui/widget/listtile/zv_listtile.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/wrap_layout.h"
#include "ui/widget/zv_option_group.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace more_filter_panel_impl {

QLineEdit* amountField(const QString& hint, const QString& name) {
    auto* f = new QLineEdit;
    f->setObjectName(name);
    f->setPlaceholderText(hint);
    f->setAccessibleName(hint);
    f->setAlignment(Qt::AlignCenter);
    f->setFrame(false);
    // The hint only asks an on-screen keyboard for number keys and rejects nothing. Letters can
    // still be typed or pasted, and the logic has to cope with them when it reads the text.
    f->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Colours and font are set inside the watcher, so each run takes them from the theme that is
    // current at that moment.
    AppTheme::watch(f, [f] {
        const ThemeData& t = AppTheme::current();
        // Starting from the field's own palette keeps the roles that are not set here.
        QPalette p = f->palette();
        p.setColor(QPalette::Text, t.scheme.secondary);
        p.setColor(QPalette::PlaceholderText, t.hintColor);
        p.setColor(QPalette::Base, t.canvasColor);
        f->setPalette(p);
        f->setFont(fontOf(textformat::body));
    });
    return f;
}

// A wrap of chips indented like the section headers.
QWidget* chipRow(const QString& name, QList<FilterDatePeriodButton*> chips) {
    auto* box = new QWidget;
    box->setObjectName(name);
    auto* wrap = new ZVWrapLayout(metrics::space::m, metrics::space::m, box);
    const int side = halfListTilePadding();
    wrap->setContentsMargins(side, 0, side, metrics::space::xs);
    for (auto* c : chips)
        wrap->addWidget(c);
    return box;
}

} // namespace more_filter_panel_impl

// The order matters: refresh() uses the amount fields, the Clear button and the two switch chips
// without null checks, so buildContent() must have made them by then. The build is started here
// and not in the base constructor, because a virtual call made there would not yet reach this
// class's buildContent().
MoreFilterPanel::MoreFilterPanel(OnConfirmed onConfirmed, OffsetAnimation* slide, QWidget* parent)
    : BaseFilterPanel(slide, parent), _onConfirmed(std::move(onConfirmed)) {
    setObjectName(QStringLiteral("moreFilterPanel"));
    build();
    refresh();
}

MoreFilterPanel::~MoreFilterPanel() = default;

// Returns a box with two parts: a scrolling body with the filters, and the Reset and Confirm
// buttons below it. The widgets that refresh() needs later are kept in members. The callbacks
// capture this, so they must not run after the panel is gone.
QWidget* MoreFilterPanel::buildContent() {
    using namespace more_filter_panel_impl;
    const S& s = S::of();
    _scroll = new QScrollArea;
    _scroll->setObjectName(QStringLiteral("moreFilterScroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    // Both the scroll bar and the viewport are watched, since a press or wheel turn on either one
    // may begin a scroll. eventFilter() handles them alike.
    _scroll->verticalScrollBar()->installEventFilter(this);
    _scroll->viewport()->installEventFilter(this);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("moreFilterBody"));
    body->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, metrics::space::s);
    col->setSpacing(0);

    // Whether this row and the tags row exist is decided once, at build time. If a row is left
    // out, its pointers stay null, and refresh() tests for that.
    if (MoreFilterPanelLogic::showAccountsRow()) {
        auto* trailing = new QWidget;
        auto* tl = new QHBoxLayout(trailing);
        tl->setContentsMargins(0, 0, 0, 0);
        tl->setSpacing(metrics::space::xs);
        auto* text = themedLabel(QString(), textformat::body.in(TextColor::Accent), false);
        text->setObjectName(QStringLiteral("moreFilterAssetsText"));
        // The member is a plain QWidget pointer that refresh() casts back to QLabel without a
        // check, so only a QLabel may be stored here.
        _accountsText = text;
        tl->addWidget(text);
        tl->addWidget(new ArrowIndicatorRightWidget);
        _accounts =
            new ZVListTile({.title = s.asset_title_short(), .trailing = trailing, .onTap = [this] { chooseAsset(); }});
        _accounts->setObjectName(QStringLiteral("moreFilterAssets"));
        col->addWidget(_accounts);
        col->addWidget(new DividerLine(QStringLiteral("moreFilterDivider")));
    }
    if (MoreFilterPanelLogic::showTagsRow()) {
        // The tile starts with the tags already in _logic. On a change the new list is stored
        // first, and refresh() then hands the stored list back to the tile.
        _tags = new SelectTagsListTile({.tags = _logic.tags() ? _logic.tags()->tags : QList<Tag>{},
                                        .title = s.tag(),
                                        .onChange =
                                            [this](const QList<Tag>& tags) {
                                                _logic.setTags(tags);
                                                refresh();
                                            },
                                        .showStatus = true});
        _tags->setObjectName(QStringLiteral("moreFilterTags"));
        col->addWidget(_tags);
        col->addWidget(new DividerLine(QStringLiteral("moreFilterDivider")));
    }

    col->addWidget(new OptionGroup({.title = s.search_money_title()}));
    auto* range = new QHBoxLayout;
    const int side = halfListTilePadding();
    range->setContentsMargins(side, 0, side, metrics::space::xs);
    range->setSpacing(metrics::space::xs);
    _min = amountField(s.search_money_min(), QStringLiteral("moneyMin"));
    _max = amountField(s.search_money_max(), QStringLiteral("moneyMax"));
    // The slots of both fields use _clear, which is created only after they are connected. No text
    // may be set in the fields before that, or the slot would follow a null pointer.
    connect(_min, &QLineEdit::textChanged, this, [this](const QString& t) {
        _logic.setMinText(t);
        _clear->setVisible(_logic.showClear());
    });
    connect(_max, &QLineEdit::textChanged, this, [this](const QString& t) {
        _logic.setMaxText(t);
        _clear->setVisible(_logic.showClear());
    });
    _clear = new KitGlyphButton(QStringLiteral("cancel"), metrics::size::icon, QMargins(), s.a11y_clear());
    _clear->setObjectName(QStringLiteral("moneyClear"));
    // clearAmounts() changes only the logic; the fields are emptied by refresh(), because their
    // text then differs from the stored one. That setText() fires textChanged, which stores the
    // empty text once more.
    connect(_clear, &QAbstractButton::clicked, this, [this] {
        _logic.clearAmounts();
        dropFocus();
        refresh();
    });
    range->addWidget(_min, 1);
    range->addWidget(themedLabel(QStringLiteral(" ~ "), textformat::body, false));
    range->addWidget(_max, 1);
    range->addWidget(_clear);
    col->addLayout(range);

    // Wraps a tap so that refresh() follows it. The tap itself changes only _logic; refresh() then
    // sets the selected state of all chips, which is how the chip chosen before is switched off.
    auto chip = [this](const QString& title, std::function<void()> tap) {
        return new FilterDatePeriodButton({.title = title, .onTap = [this, tap = std::move(tap)] {
                                               tap();
                                               refresh();
                                           }});
    };
    col->addWidget(new OptionGroup({.title = s.export_bill_type()}));
    QList<FilterDatePeriodButton*> types;
    for (int code : MoreFilterPanelLogic::typeChips()) {
        // The code is captured by value, as the loop variable is gone by the time the chip is
        // tapped.
        auto* c = chip(MoreFilterPanelLogic::typeTitle(code), [this, code] { _logic.tapType(code); });
        c->setObjectName(QStringLiteral("typeChip%1").arg(code));
        // The map key is the filter code, so refresh() can ask the logic about each chip without
        // knowing the order in which they are shown.
        _typeChips.insert(code, c);
        types << c;
    }
    col->addWidget(chipRow(QStringLiteral("typeChips"), types));

    col->addWidget(new OptionGroup({.title = s.bill_image_title()}));
    QList<FilterDatePeriodButton*> images;
    for (int code : MoreFilterPanelLogic::imageChips()) {
        auto* c = chip(ImageFilter::getTitle(code), [this, code] { _logic.setImage(code); });
        c->setObjectName(QStringLiteral("imageChip%1").arg(code));
        _imageChips.insert(code, c);
        images << c;
    }
    col->addWidget(chipRow(QStringLiteral("imageChips"), images));

    col->addWidget(new OptionGroup({.title = s.bill_source()}));
    QList<FilterDatePeriodButton*> sources;
    for (int code : MoreFilterPanelLogic::sourceChips()) {
        auto* c = chip(SourceFilter::getTitle(code), [this, code] { _logic.setSource(code); });
        c->setObjectName(QStringLiteral("sourceChip%1").arg(code));
        _sourceChips.insert(code, c);
        sources << c;
    }
    col->addWidget(chipRow(QStringLiteral("sourceChips"), sources));

    col->addWidget(new OptionGroup({.title = s.search_other_filter()}));
    _noAsset = chip(s.search_no_asset(), [this] { _logic.toggleNoAsset(); });
    _noAsset->setObjectName(QStringLiteral("noAssetChip"));
    _subCategory = chip(s.search_include_sub_category(), [this] { _logic.toggleIncludeSubCategory(); });
    _subCategory->setObjectName(QStringLiteral("subCategoryChip"));
    col->addWidget(chipRow(QStringLiteral("otherChips"), {_noAsset, _subCategory}));
    col->addStretch(1);
    // setWidget() turns autoFillBackground on for the widget it takes, so the false set when the
    // body was made is lost and has to be set again afterwards.
    _scroll->setWidget(body);
    body->setAutoFillBackground(false); // the panel's card shows through

    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("moreFilterContent"));
    auto* outer = new QVBoxLayout(box);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The scroll area takes the spare height, and the buttons are outside it, so they stay in view
    // while the filters scroll.
    outer->addWidget(_scroll, 1);
    outer->addWidget(new DividerLine(QStringLiteral("moreFilterDivider")));
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(side, metrics::space::s, side, 0);
    buttons->setSpacing(side);
    const ThemeData& t = AppTheme::current();
    auto* resetButton = new ZVButtonCommon({.text = s.common_reset(),
                                            .onPressed = [this] { reset(); },
                                            .textColor = t.scheme.onBackground,
                                            .backgroundColor = t.scheme.background});
    resetButton->setObjectName(QStringLiteral("moreFilterReset"));
    auto* confirmButton = new ZVButtonCommon({.text = s.common_confirm(), .onPressed = [this] { confirm(); }});
    confirmButton->setObjectName(QStringLiteral("moreFilterConfirm"));
    _reset = resetButton;
    _confirm = confirmButton;
    buttons->addWidget(resetButton, 1);
    buttons->addWidget(confirmButton, 1);
    outer->addLayout(buttons);
    return box;
}

// Copies from the logic to the widgets and decides nothing itself, so it can be called after any
// change, and more than once. A new control with a state of its own needs a line here, or Reset
// will not show on it.
void MoreFilterPanel::refresh() {
    if (_accountsText) static_cast<QLabel*>(_accountsText)->setText(_logic.assetsText());
    if (_tags) _tags->setTags(_logic.tags() ? _logic.tags()->tags : QList<Tag>{});
    // Setting the text moves the cursor to the end, so a field is written only when it differs.
    // While the user types "12", the slot has already stored "12" and the field is left alone.
    if (_min->text() != _logic.minText()) _min->setText(_logic.minText());
    if (_max->text() != _logic.maxText()) _max->setText(_logic.maxText());
    _clear->setVisible(_logic.showClear());
    for (auto it = _typeChips.cbegin(); it != _typeChips.cend(); ++it)
        it.value()->setSelected(_logic.typeSelected(it.key()));
    for (auto it = _imageChips.cbegin(); it != _imageChips.cend(); ++it)
        it.value()->setSelected(_logic.image() == it.key());
    for (auto it = _sourceChips.cbegin(); it != _sourceChips.cend(); ++it)
        it.value()->setSelected(_logic.source() == it.key());
    _noAsset->setSelected(_logic.noAsset());
    _subCategory->setSelected(_logic.includeSubCategory());
}

// Only an amount field that has the focus gives it up; focus on another widget is not touched.
void MoreFilterPanel::dropFocus() {
    if (_min->hasFocus()) _min->clearFocus();
    if (_max->hasFocus()) _max->clearFocus();
}

void MoreFilterPanel::reset() {
    _logic.reset();
    refresh();
}

void MoreFilterPanel::confirm() {
    // The logic may drop an inverted range here: 500 to 100 comes back with both amounts cleared.
    // The refresh() that follows is what empties the two fields, so that the panel shows what was
    // handed over.
    const auto values = _logic.confirm();
    refresh();
    dropFocus();
    // The callback comes last, when the panel already matches the values, and no member is used
    // after it. With no callback set, the values are simply dropped.
    if (_onConfirmed) _onConfirmed(values);
}

// The selection passes through a shared list: it starts as the current accounts, the picker
// overwrites it, and the Confirm action writes it to _logic. Leaving the sheet without Confirm
// therefore changes nothing in the filter.
void MoreFilterPanel::chooseAsset() {
    // The callbacks below may run when the panel no longer exists, so they hold a guarded pointer
    // and test it.
    QPointer<MoreFilterPanel> self(this);
    // Because the list starts with the current accounts, Confirm without any change in the picker
    // stores the same accounts again.
    auto picked = std::make_shared<QList<std::shared_ptr<const Asset>>>(_logic.chosenAssets());
    openSheet(this, [self, picked]() -> QWidget* {
        ChooseAssetSheetWidget::Options o;
        o.title = S::of().export_account();
        o.filter.assetStatus = -1;
        o.multiple = true;
        for (const auto& a : *picked)
            if (a) o.multipleSelects.insert(a->id);
        // The reported list replaces the old one, so accounts that were deselected drop out. Each
        // asset is copied into its own shared object, which does not depend on how long the picker
        // keeps its data.
        o.onMultipleSelected = [picked](const QList<Asset>& assets) {
            picked->clear();
            for (const Asset& a : assets)
                picked->append(std::make_shared<const Asset>(a));
        };
        auto* sheet = new ChooseAssetSheetWidget(std::move(o));
        QPointer<QWidget> sheetRef(sheet);
        ActionItem confirm;
        confirm.text = S::of().common_confirm();
        confirm.highlighted = true;
        // The two guards are tested separately: the sheet is still closed if the panel is gone,
        // and the accounts are still stored if the sheet is gone.
        confirm.onPressed = [self, picked, sheetRef] {
            if (self) {
                self->_logic.setAssets(*picked);
                self->refresh();
            }
            if (sheetRef)
                if (Navigator* nav = Navigator::of(sheetRef)) nav->closeRouteOf(sheetRef);
        };
        sheet->setActions({confirm});
        return sheet;
    });
}

// The event is only observed: it goes on to the base class, so the press or wheel turn still has
// its normal effect.
bool MoreFilterPanel::eventFilter(QObject* o, QEvent* e) {
    // A scroll start takes the focus from the amount fields.
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::Wheel) dropFocus();
    return BaseFilterPanel::eventFilter(o, e);
}
