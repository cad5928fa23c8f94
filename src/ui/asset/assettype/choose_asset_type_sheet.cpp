/*
 * Runs two picker sheets: asset types in groups, and banks or coins with a search field. Both
 * supply rows from the local table and can replace them from the server, whose answer is also
 * written back to that table. Picking a plain type closes the sheet and reports it at once; a type
 * that needs an icon opens the bank sheet on top, and the pick there closes both before type and
 * bank are reported together. Taps and timers run later than the code that sets them up, so they
 * hold guarded pointers to their sheet.
 */
#include "ui/asset/assettype/choose_asset_type_sheet.h"

#include "core/goto_handler.h"
#include "core/network/api/asset_api.h"
#include "database/asset_type_dao.h"
#include "database/bank_dao.h"
#include "generated/s.h"
#include "logic/doors/asset_doors.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/asset/choose_asset_sheet_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/focus/arrow_focus_group.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "utils/app_config.h"
#include "utils/crash/detach.h"
#include "utils/device_utils.h"
#include "utils/log_categories.h"
#include "utils/time_gates.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QFocusEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace choose_asset_type_sheet_impl {

constexpr int kIconSize = 32;
// Milliseconds a typed text has to stand unchanged before it is searched, so that quick typing
// does not query the table for each letter.
constexpr int kSearchWaitMs = 200;
constexpr int kSearchMaxLength = 24;

// The icon widget takes an Asset, so types and banks are wrapped in one that carries just an icon
// and a type.
Asset iconAsset(const std::optional<QString>& icon, int type) {
    Asset a;
    a.icon = icon;
    a.type = type;
    return a;
}

// One type of the grid: its icon over its name.
ZVTapRow* typeCell(const AssetType& type, std::function<void()> onTap) {
    auto* cell = new ZVTapRow;
    cell->setObjectName(QStringLiteral("assetTypeCell"));
    // A type without a name still gets a visible cell, labelled "Error".
    const QString name = type.name && !type.name->isEmpty() ? *type.name : QStringLiteral("Error");
    // Besides serving screen readers, this name is what the sheet's own typeCell looks cells up
    // by.
    cell->setAccessibleName(name);
    cell->setBackground(QColor(Qt::transparent));
    cell->setCorners(RoundCorners{double(metrics::radius::m), double(metrics::radius::m), double(metrics::radius::m),
                                  double(metrics::radius::m)});
    cell->setOnTap(std::move(onTap));
    auto* col = new QVBoxLayout(cell);
    col->setContentsMargins(metrics::space::xs, metrics::space::s, metrics::space::xs, metrics::space::s);
    col->setSpacing(metrics::space::xs);
    // A type without a number is drawn as type 1.
    col->addWidget(new AssetIconWidget(iconAsset(type.icon, type.type.value_or(1)), kIconSize), 0, Qt::AlignHCenter);
    auto* label = new ElidedLabel(name);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    bindText(label, textformat::bodySmall);
    col->addWidget(label);
    return cell;
}

} // namespace choose_asset_type_sheet_impl

using asset_type_picker::Group;

// ---- ChooseAssetTypeSheetWidget

ChooseAssetTypeSheetWidget::ChooseAssetTypeSheetWidget(Options o, QWidget* parent)
    : AbsListSheetState<Group>({.title = S::of().title_choose_asset_type()}, parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("chooseAssetTypeSheet"));
    // Lets the sheet itself hold the focus, which onStart gives it.
    setFocusPolicy(Qt::StrongFocus);
    // Arrows walk the type cells; from the sheet itself they start at the first one.
    _arrows = new ArrowFocusGroup(this);
}

void ChooseAssetTypeSheetWidget::show(const QWidget* context, AssetTypeChoice onChoose, bool withInstallment) {
    openSheet(context,
              [onChoose, withInstallment] {
                  return new ChooseAssetTypeSheetWidget({.onChoose = onChoose, .withInstallment = withInstallment});
              },
              {.isFullHeight = true});
}

namespace choose_asset_type_sheet_impl {
// Full-height sheets: two thirds of the window at least.
QSize tallHint(QSize hint, const QWidget* w) {
    // A widget that is not yet inside a window is its own window; its own height would then feed
    // into its hint, so that case is left out. In a window 900 high the hint is at least 600,
    // while a hint of 700 stays 700.
    if (const QWidget* win = w->window(); win && win != w)
        hint.setHeight(std::max(hint.height(), win->height() * 2 / 3));
    return hint;
}
} // namespace choose_asset_type_sheet_impl

QSize ChooseAssetTypeSheetWidget::sizeHint() const {
    return choose_asset_type_sheet_impl::tallHint(AbsListSheetState<Group>::sizeHint(), this);
}

QSize ChooseBankSheetWidget::sizeHint() const {
    return choose_asset_type_sheet_impl::tallHint(AbsListSheetState<Bank>::sizeHint(), this);
}

void ChooseAssetTypeSheetWidget::onStart() {
    // The base class starts first; the focus is then put on the sheet, so that the arrow keys work
    // without a click.
    AbsListSheetState<Group>::onStart();
    setFocus(Qt::OtherFocusReason);
}

QCoro::Task<std::optional<QList<Group>>> ChooseAssetTypeSheetWidget::loadFromDB() {
    try {
        co_return asset_type_picker::rowsOf(AssetTypeDao().listAll());
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "asset types not read:" << e.what();
        // A failed read gives the leading row alone. needsServer sees fewer than 2 rows in that
        // and asks the server.
        co_return asset_type_picker::rowsOf({});
    }
}

QCoro::Task<bool> ChooseAssetTypeSheetWidget::needRefresh(std::optional<QList<Group>> local) {
    // No local rows at all count as an empty list, which also leads to a request.
    co_return asset_type_picker::needsServer(local.value_or(QList<Group>()), gateOpen(gates::assetTypes));
}

QCoro::Task<std::optional<QList<Group>>> ChooseAssetTypeSheetWidget::loadFromAPI() {
    AssetAPI api;
    const APIResult r = co_await api.typeList();
    // On a failed request neither the gate nor the table is touched, so the next opening can ask
    // again.
    if (!r.isSuccess()) co_return std::nullopt;
    const QList<AssetTypeWrapper> list = r.dataAs<QList<AssetTypeWrapper>>().value_or(QList<AssetTypeWrapper>());
    gateStamp(gates::assetTypes);
    try {
        // The old rows are cleared with the same call, so that types the server no longer lists do
        // not linger. A failed write is only logged: the rows returned below come from the answer,
        // not from the table.
        AssetTypeDao().saveAll(list, {.clearAllAtFirst = true});
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "asset types not stored:" << e.what();
    }
    co_return asset_type_picker::rowsOf(list);
}

QWidget* ChooseAssetTypeSheetWidget::buildItem(const Group& item, int index) {
    QPointer<ChooseAssetTypeSheetWidget> self(this);
    // Row 0 marks the start of a new build of the list. The arrow group and _installment still
    // refer to the earlier widgets and are reset here, so row 0 has to be built before the groups
    // add their cells; clearing later would drop them.
    if (index == 0) {
        _arrows->clear();
        _installment = nullptr;
        // Without the option, or without a door to serve it, row 0 stays in the list but gets no
        // widget.
        if (!_o.withInstallment || !assetDoors().addInstallment) return nullptr;
        auto* row = new ZVTapRow;
        row->setObjectName(QStringLiteral("assetTypeInstallment"));
        row->setAccessibleName(S::of().installment_submit_title());
        row->setOnTap([self] {
            // The door is tested again because the tap comes long after the row was built.
            if (self && assetDoors().addInstallment) assetDoors().addInstallment(self);
        });
        auto* l = new QHBoxLayout(row);
        l->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
        l->setSpacing(metrics::space::m);
        l->addWidget(new IconView({.glyph = QStringLiteral("event_repeat"), .size = metrics::size::icon}));
        l->addWidget(themedLabel(S::of().installment_submit_title(), textformat::body, false), 1);
        l->addWidget(new IconView({.glyph = QStringLiteral("chevron_right"), .size = metrics::size::icon}));
        _installment = row;
        return row;
    }
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("assetTypeGroup"));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::s);
    col->setSpacing(metrics::space::s);
    col->addWidget(themedLabel(item.name, textformat::body.bold(), false));
    auto* grid = new QGridLayout;
    grid->setSpacing(metrics::space::xs);
    const int columns = asset_type_picker::columns(DeviceUtils::languageIsChinese());
    // Equal stretch keeps the cells the same width, even in a group with fewer types than columns.
    for (int i = 0; i < columns; ++i)
        grid->setColumnStretch(i, 1);
    for (int i = 0; i < item.types.size(); ++i) {
        // The tap handler outlives this call, so it takes a copy of the type and not a reference
        // into item.
        const AssetType type = item.types[i];
        QWidget* cell = choose_asset_type_sheet_impl::typeCell(type, [self, type] {
            if (self) self->choose(type);
        });
        _arrows->add(cell);
        // Cells fill the grid row by row: with 5 columns, i = 7 lands in row 1, column 2, both
        // counted from 0.
        grid->addWidget(cell, i / columns, i % columns);
    }
    col->addLayout(grid);
    return card;
}

// Gives the first cell with that name, in whichever group it stands, and null when there is none.
QWidget* ChooseAssetTypeSheetWidget::typeCell(const QString& name) const {
    for (QWidget* w : findChildren<QWidget*>(QStringLiteral("assetTypeCell")))
        if (w->accessibleName() == name) return w;
    return nullptr;
}

void ChooseAssetTypeSheetWidget::choose(const AssetType& type) {
    // Copied out of _o first, because closing the sheet may take its members with it.
    const AssetTypeChoice onChoose = _o.onChoose;
    // A missing sub type becomes -1, which needs no bank, so such a type is reported straight
    // away.
    const int stype = type.stype.value_or(-1);
    if (!asset_type_picker::needsBankOrCoin(stype)) {
        closeSheetOf(this);
        if (onChoose) onChoose(type, std::nullopt);
        return;
    }
    QPointer<ChooseAssetTypeSheetWidget> self(this);
    const QString kind = asset_type_picker::bankKindOf(stype);
    // The type sheet stays open below, so leaving the bank sheet without a pick returns to the
    // types.
    openSheet(this,
              [self, type, kind, onChoose] {
                  return new ChooseBankSheetWidget({.onChoose =
                                                        [self, type, onChoose](const Bank& bank) {
                                                            if (self) closeSheetOf(self);
                                                            if (onChoose) onChoose(type, bank);
                                                        },
                                                    .title = S::of().title_choose_asset_icon(),
                                                    .kind = kind});
              },
              {.isFullHeight = true});
}

// ---- SearchBankInputWidget

SearchBankInputWidget::SearchBankInputWidget(std::function<void(const QString&)> onSearch, QWidget* parent)
    : QWidget(parent), _onSearch(std::move(onSearch)) {
    setObjectName(QStringLiteral("searchBankInput"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(metrics::space::l, metrics::space::xs, metrics::space::l, metrics::space::s);
    row->setSpacing(metrics::space::s);
    auto* icon = new IconView({.glyph = QStringLiteral("search"), .size = metrics::size::icon});
    row->addWidget(icon);
    _edit = new QLineEdit;
    _edit->setObjectName(QStringLiteral("searchBankEdit"));
    _edit->setPlaceholderText(S::of().common_search());
    _edit->setAccessibleName(S::of().common_search());
    _edit->setMaxLength(choose_asset_type_sheet_impl::kSearchMaxLength);
    _edit->setFrame(false);
    _edit->installEventFilter(this);
    row->addWidget(_edit, 1);
    QPointer<SearchBankInputWidget> self(this);
    connect(_edit, &QLineEdit::textChanged, this, [self](const QString& text) {
        // Each change starts its own timer and none is stopped; the comparison inside sorts them
        // out. After "ab" and then "abc" within 200 ms, the first timer finds "abc" in the field
        // and does nothing, and the second one searches. With self as context, a timer is dropped
        // when the input is destroyed.
        QTimer::singleShot(choose_asset_type_sheet_impl::kSearchWaitMs, self, [self, text] {
            // A later change or blanks around the text: no search for this one.
            if (self && self->isVisible() && text == self->_edit->text().trimmed() && self->_onSearch)
                self->_onSearch(text);
        });
    });
    // paintEvent reads the colours from the current theme each time, so a repaint is enough after
    // a theme change.
    AppTheme::watch(this, [this] { update(); });
}

bool SearchBankInputWidget::eventFilter(QObject* watched, QEvent* e) {
    // The line is painted by this widget but depends on the focus of the field inside it, so the
    // field's focus events have to trigger the repaint. They are only watched: the base result is
    // passed on and the field still handles them.
    if (watched == _edit && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) update();
    return QWidget::eventFilter(watched, e);
}

void SearchBankInputWidget::paintEvent(QPaintEvent*) {
    // The line under the field: thicker and in the accent while it has the focus.
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    const bool focused = _edit->hasFocus();
    const int h = focused ? 2 : 1;
    // Measured up from the bottom edge, so the thicker line grows upwards and stays inside the
    // widget.
    const QRect line(metrics::space::l, height() - h, width() - 2 * metrics::space::l, h);
    p.fillRect(line, focused ? t.scheme.secondary : t.dividerColor);
}

// ---- ChooseBankSheetWidget

ChooseBankSheetWidget::ChooseBankSheetWidget(Options o, QWidget* parent)
    : AbsListSheetState<Bank>({.title = o.title}, parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("chooseBankSheet"));
    setFocusPolicy(Qt::StrongFocus);
}

// Puts the search field under the normal title, outside the list rows, so new results do not
// rebuild it while the user types. _search is set only here; the methods that use it test it for
// null.
QWidget* ChooseBankSheetWidget::buildTitle(const QString& title, const std::optional<QString>& subTitle) {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(AbsListSheetState<Bank>::buildTitle(title, subTitle));
    QPointer<ChooseBankSheetWidget> self(this);
    _search = new SearchBankInputWidget([self](const QString& text) {
        if (self) self->search(text);
    });
    col->addWidget(_search);
    return box;
}

void ChooseBankSheetWidget::onStart() {
    AbsListSheetState<Bank>::onStart();
    // Typing goes to the search at once.
    if (_search) _search->edit()->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<std::optional<QList<Bank>>> ChooseBankSheetWidget::loadFromDB() {
    try {
        // _all keeps the banks of this kind without the feedback row; search returns to it when
        // the field is emptied.
        _all = BankDao().listByKind(_o.kind);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "banks not read:" << e.what();
        _all.clear();
    }
    co_return asset_type_picker::withFeedbackRow(_all);
}

QCoro::Task<bool> ChooseBankSheetWidget::needRefresh(std::optional<QList<Bank>> local) {
    co_return !local || local->isEmpty() || gateOpen(gates::banks);
}

QCoro::Task<std::optional<QList<Bank>>> ChooseBankSheetWidget::loadFromAPI() {
    AssetAPI api;
    const APIResult r = co_await api.bankList();
    // Nothing is changed on a failed request, so _all still holds what the table gave.
    if (!r.isSuccess()) co_return std::nullopt;
    const QList<Bank> list = r.dataAs<QList<Bank>>().value_or(QList<Bank>());
    gateStamp(gates::banks);
    try {
        // The answer is stored whole, all kinds together, since the one table serves both the bank
        // and the coin picker.
        BankDao().saveAll(list, {.clearAllAtFirst = true});
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "banks not stored:" << e.what();
    }
    _all.clear();
    for (const Bank& b : list)
        if (b.type == _o.kind) _all << b;
    co_return asset_type_picker::withFeedbackRow(_all);
}

void ChooseBankSheetWidget::search(const QString& text) {
    ++_searches;
    if (text.isEmpty()) {
        // An empty field needs no query: the full list comes back from memory.
        onGetData(asset_type_picker::withFeedbackRow(_all));
        return;
    }
    QList<Bank> found;
    try {
        // The whole table, whatever the kind: a coin search can list banks too.
        found = BankDao().search(text);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "banks not searched:" << e.what();
        // After a failed query the rows already shown stay as they are.
        return;
    }
    // A slower search for an earlier text never replaces a later one.
    if (_search && text != _search->edit()->text().trimmed()) return;
    // The feedback row is appended here too, so a search without a hit still offers it.
    onGetData(asset_type_picker::withFeedbackRow(found));
}

QWidget* ChooseBankSheetWidget::buildItem(const Bank& item, int) {
    QPointer<ChooseBankSheetWidget> self(this);
    auto* row = new ZVTapRow;
    row->setBackground(QColor(Qt::transparent));
    // The name has to be tested as well: ordinary banks carry the empty kind from bankKindOf, so
    // an empty type alone does not mark the feedback row.
    if (item.name.isEmpty() && item.type.isEmpty()) {
        // The feedback row: a request for the missing bank in the feedback service.
        row->setObjectName(QStringLiteral("bankFeedbackRow"));
        row->setAccessibleName(S::of().search_bank_empty_hint());
        row->setOnTap([self] {
            // The link is put together at the tap, so it uses the thread id configured at that
            // moment.
            const QString link =
                GotoHandler::buildGoto({{QStringLiteral("id"), AppConfig::string("pellora.bank_thread_id")}});
            if (self) GotoHandler::instance().open(self, link);
        });
        auto* l = new QHBoxLayout(row);
        l->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
        QLabel* hint = themedLabel(S::of().search_bank_empty_hint(), textformat::bodySmall.in(TextColor::Hint), true);
        QFont f = hint->font();
        f.setUnderline(true);
        hint->setFont(f);
        hint->setAlignment(Qt::AlignCenter);
        l->addWidget(hint);
        return row;
    }
    row->setObjectName(QStringLiteral("bankRow"));
    row->setAccessibleName(item.name);
    row->setBottomLine(true);
    const Bank bank = item;
    row->setOnTap([self, bank] {
        if (!self) return;
        // Taken out of _o before the sheet closes, for the same reason as in choose; the callback
        // then runs after the closing has been asked for.
        const std::function<void(const Bank&)> onChoose = self->_o.onChoose;
        closeSheetOf(self);
        if (onChoose) onChoose(bank);
    });
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    l->setSpacing(metrics::space::m);
    // A bank has no asset type of its own, so Cash stands in for the icon widget.
    l->addWidget(new AssetIconWidget(choose_asset_type_sheet_impl::iconAsset(item.icon, Asset::Cash),
                                     choose_asset_type_sheet_impl::kIconSize));
    auto* col = new QVBoxLayout;
    col->setSpacing(metrics::space::hair);
    col->addWidget(themedLabel(item.name, textformat::body, false));
    // The second line shows name2, or name3 when name2 is missing or empty; with neither, the row
    // has just the name.
    const std::optional<QString> second = item.name2 && !item.name2->isEmpty() ? item.name2 : item.name3;
    if (second && !second->isEmpty()) col->addWidget(themedLabel(*second, textformat::bodySmall, false));
    l->addLayout(col, 1);
    return row;
}
