/*
 * Shows the parsed bills of a pack before they are confirmed, and the sheet that follows a
 * successful import. The page asks its presenter for summary items, which become the list's header
 * rows, and puts the bills in a model that reveals them a page at a time. The two buttons call the
 * presenter, whose state rebuild() turns into spinners, a disabled confirm button and the text
 * saying why. showSuccess() opens the sheet; its button closes the sheet and then the page.
 */
#include "ui/import/import_preview_page.h"

#include "core/server_host_config.h"
#include "core/sync/sync_state.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/parts/bill/bill_item_logic.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/tipssheet/tips_list_sheet.h"
#include "ui/widget/zv_option_item.h"
#include "ui/widget/zv_process_button.h"
#include "utils/crash/detach.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace import_preview_page_impl {

// The parsed bills of a pack, a page of rows at a time; each row gives what the import row paints.
class ImportBillListModel : public QAbstractListModel {
public:
    // A pack of 120 bills shows 50 rows, then 100, then 120.
    static constexpr int kPage = 50;

    ImportBillListModel(QList<ImportBill> bills, QObject* parent)
        : QAbstractListModel(parent), _bills(std::move(bills)), _shown(int(std::min<qsizetype>(kPage, _bills.size()))) {
    }
    // The list is flat: a valid parent is itself a row, and rows have no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : _shown; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= _shown) return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
            const bill_item_logic::SpecialRowContent& c = contentOf(index.row());
            return ComposedTexts::spokenParts({c.title, c.money, c.subtitle, c.noteLabel.value_or(QString())});
        }
        return {};
    }
    int billCount() const { return int(_bills.size()); }
    bool hasMore() const { return _shown < _bills.size(); }
    // Appends the next page of rows.
    void loadPage() {
        // Without this return the range below would end before it starts, which beginInsertRows()
        // does not accept.
        if (!hasMore()) return;
        // With 120 bills and 100 shown, to is 120 and rows 100 to 119 are announced; Qt takes the
        // last row as inclusive, hence to - 1. _shown must change between the begin and end calls,
        // so that views see the count and the signal agree.
        const int to = int(std::min<qsizetype>(_shown + kPage, _bills.size()));
        beginInsertRows({}, _shown, to - 1);
        _shown = to;
        endInsertRows();
    }
    // Made at a row's first measure and kept: the view asks again at every paint.
    const bill_item_logic::SpecialRowContent& contentOf(int row) const {
        static const bill_item_logic::SpecialRowContent none;
        // A row not paged in yet gives the shared empty content, even if its bill exists.
        if (row < 0 || row >= _shown) return none;
        // Growing the list may move its storage, so a reference returned earlier must not be kept
        // past a loadPage().
        if (_contents.size() < _shown) _contents.resize(_shown);
        std::optional<bill_item_logic::SpecialRowContent>& c = _contents[row];
        if (!c) c = bill_item_logic::buildImportRow(_bills.at(row), true);
        return *c;
    }

private:
    // Must stay declared before _shown: members are initialised in this order, and the constructor
    // computes _shown from _bills.size().
    QList<ImportBill> _bills;
    int _shown = 0;
    mutable QList<std::optional<bill_item_logic::SpecialRowContent>> _contents;
};

} // namespace import_preview_page_impl

using namespace import_preview_page_impl;

ImportSuccessSheet::ImportSuccessSheet(std::function<void()> onConfirm, int leftOut, QWidget* parent)
    : BasePage(parent), _onConfirm(std::move(onConfirm)) {
    setObjectName(QStringLiteral("importSuccessSheet"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::l);
    v->setSpacing(metrics::space::m);
    // The header holds the spinner among its actions, before the close button.
    _spinner = new ActivityIndicator;
    _spinner->setObjectName(QStringLiteral("importSyncSpinner"));
    ActionItem busy;
    busy.view = _spinner;
    v->addWidget(buildSimpleSheetHeaderWidget(QStringLiteral("导入成功！"), std::nullopt, busy));
    // The title starts as a blank; refresh() writes the real text through _sync at the end of the
    // constructor.
    auto* syncRow = new TileTipsItemWidget(
        {QStringLiteral(" "), std::nullopt, ServerHostConfig::getResUrl(QStringLiteral("ic_import_success.svg"))});
    _sync = syncRow->titleLabel();
    v->addWidget(syncRow);
    v->addWidget(new TileTipsItemWidget({QStringLiteral("在 已导入管理 页面，可以管理所有的导入记录"), std::nullopt,
                                         ServerHostConfig::getResUrl(QStringLiteral("ic_import_mana.svg"))}));
    if (leftOut > 0) {
        auto* left =
            new TileTipsItemWidget({S::of().import_success_rows_left_out(QString::number(leftOut)), std::nullopt,
                                    ServerHostConfig::getResUrl(QStringLiteral("ic_import_repeat_alert2.svg"))});
        left->setObjectName(QStringLiteral("importRowsLeftOut"));
        v->addWidget(left);
    }
    QPointer<ImportSuccessSheet> self(this);
    QPushButton* ok = buildSimpleSheetConfirmButtonWidget(S::of().common_i_see(), [self] {
        if (!self) return;
        // Copied out before the close, which may destroy the sheet and _onConfirm with it; the
        // copy can still be called afterwards.
        std::function<void()> after = self->_onConfirm;
        if (Navigator* nav = Navigator::of(self)) nav->closeRouteOf(self);
        if (after) after();
    });
    ok->setObjectName(QStringLiteral("importSuccessOk"));
    v->addWidget(ok);
    // The signal reports later changes only, so refresh() is also called once for the state at
    // opening. With this as the context, the connection ends with the sheet.
    connect(&syncStateProvider(), &StateNode::changed, this, [this] { refresh(); });
    refresh();
}

void ImportSuccessSheet::refresh() {
    const bool syncing = syncStateProvider().value().syncing;
    _spinner->setVisible(syncing);
    if (_sync)
        _sync->setText(syncing ? QStringLiteral("导入的账单正在同步中...") : QStringLiteral("导入的账单已同步完成"));
}

ImportPreviewPage::ImportPreviewPage(std::optional<ImportPack> pack, QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("importPreviewPage"));
    _p = std::make_unique<ImportPreviewPresenter>(this, std::move(pack), ImportPreviewPresenter::Steps::real());
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // A tap on the bar scrolls the list back to its top.
    col->addWidget(app_theme::buildAppBar(s.import_preview_title(), {.onTap = [this] {
                                              if (_list && _list->listView()) _list->listView()->scrollToTop();
                                          }}));
    // Without a pack the page is just the error text. The list, the model and the buttons are not
    // made, which is why rebuild() and billRowCount() test their pointers.
    if (!_p->pack()) {
        auto* error = themedLabel(QStringLiteral("导入错误"), textformat::body, true);
        error->setObjectName(QStringLiteral("importPreviewError"));
        error->setAlignment(Qt::AlignCenter);
        col->addWidget(error, 1);
        return;
    }
    // The summary rows are the list's headers; the parsed bills are painted rows of a model.
    QPointer<ImportPreviewPage> self(this);
    const QList<ImportHeaderItem> items = _p->headerItems();
    _model = new ImportBillListModel(_p->pack()->billlist, this);
    RefreshListView::Options o;
    o.headerCount = int(items.size());
    o.headerBuilder = [self, items](const QWidget*, int index) -> QWidget* {
        if (!self || index < 0 || index >= items.size()) return nullptr;
        // Index 0 starts a new pass over the headers, so the rows of an earlier pass are forgotten
        // before the first is added.
        if (index == 0) self->_headerRows.clear();
        QWidget* row = self->buildHeaderRow(items.at(index));
        self->_headerRows << row;
        return row;
    };
    o.model = _model;
    // False for a pack of 50 bills or fewer, true from 51 on.
    o.hasMore = _model->hasMore();
    o.onLoadMore = [self]() -> QCoro::Task<void> {
        if (!self || !self->_model) co_return;
        // Nothing is fetched: the bills are in memory and a page just raises the row count.
        // hasMore() must be asked after loadPage() to see the new count.
        self->_model->loadPage();
        if (self->_list) self->_list->setHasMore(self->_model->hasMore());
    };
    // The lambda returns by value, so the delegate gets a copy and not a reference into the
    // model's list, which a later page may move.
    o.delegate = new BillSpecialRowDelegate(
        BillSpecialRowWidget::Kind::Import,
        [model = _model](const QModelIndex& index) { return model->contentOf(index.row()); }, this);
    o.padding = QMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::l);
    _list = new RefreshListView(std::move(o));
    _list->setObjectName(QStringLiteral("importPreviewList"));
    col->addWidget(_list, 1);

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("importPreviewBar"));
    auto* barColumn = new QVBoxLayout(bar);
    barColumn->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    barColumn->setSpacing(metrics::space::s);
    _blocked = themedLabel(QString(), textformat::caption.in(TextColor::Error), true);
    _blocked->setObjectName(QStringLiteral("importConfirmBlocked"));
    barColumn->addWidget(_blocked);
    auto* h = new QHBoxLayout;
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(metrics::space::m);
    barColumn->addLayout(h);
    // Cancelling is an answer that goes to the presenter as confirmResult(false), not a mere close
    // of the page. The confirm button goes through _beforeConfirm() instead.
    _cancel = new ProcessButton(s.import_preview_btn_cancel(),
                                [this] { detach(_p->confirmResult(false), QStringLiteral("import cancel")); },
                                {.plain = true});
    _cancel->setObjectName(QStringLiteral("importCancel"));
    _confirm = new ProcessButton(s.import_preview_btn_confirm(),
                                 [this] { detach(_p->_beforeConfirm(), QStringLiteral("import confirm")); });
    _confirm->setObjectName(QStringLiteral("importConfirm"));
    h->addWidget(_cancel, 1);
    h->addWidget(_confirm, 1);
    col->addWidget(bar);
    rebuild();
}

ImportPreviewPage::~ImportPreviewPage() = default;

// Counts the rows paged in so far: a pack of 120 bills gives 50 before the first load.
int ImportPreviewPage::billRowCount() const { return _model ? _model->rowCount() : 0; }

// The first matching case wins: group, then note, then a list of names, then a plain title and
// value. An item with both a note and names is drawn as a note, and its names cannot be opened.
QWidget* ImportPreviewPage::buildHeaderRow(const ImportHeaderItem& item) {
    if (item.group) return bill_item::buildCommonGroup(this, item.title, item.value);
    if (item.note) {
        auto* row = new OptionItem(item.title, nullptr, {.subTitle = *item.note});
        row->setPressable(false);
        return row;
    }
    if (!item.names.isEmpty()) {
        // valueWithArrow() fills this pointer with the label it makes, so the text can be set only
        // after that call.
        QLabel* value = nullptr;
        QWidget* trailing = page_parts::valueWithArrow(value, textformat::body.in(TextColor::Subtitle));
        value->setText(item.value.value_or(QString()));
        // Copies for the tap, which comes after this call, when the item reference may have ended.
        const QStringList names = item.names;
        const QString title = item.title;
        return new OptionItem(item.title, trailing, {.onTap = [this, names, title] {
                                  openSheet(this, [names, title]() -> QWidget* {
                                      return new SimpleOptionListSheet({.title = title, .data = names},
                                                                       {.options = names});
                                  });
                              }});
    }
    QLabel* value = themedLabel(item.value.value_or(QString()), textformat::body.in(TextColor::Hint), false);
    auto* option = new OptionItem(item.title, value);
    option->setPressable(false);
    return option;
}

void ImportPreviewPage::rebuild() {
    // action() picks the button that spins, 0 for cancel and 1 for confirm; with another value
    // neither does. A blocking reason disables confirm alone, so the user can still cancel.
    if (_cancel) _cancel->setLoading(_p->action() == 0);
    if (_confirm) _confirm->setLoading(_p->action() == 1);
    const std::optional<QString> blocked = _p->confirmBlocked();
    if (_confirm) _confirm->setEnabled(!blocked);
    if (_blocked) {
        _blocked->setText(blocked.value_or(QString()));
        _blocked->setVisible(blocked.has_value());
    }
}

void ImportPreviewPage::showWarning(const QString& message) {
    const S& s = S::of();
    // The dialog has a single button and nothing here waits for its answer.
    detach(platform_utils::showDialogReact(this, s.common_tips(), message,
                                           {.confirmText = s.common_confirm(), .withCancel = false}),
           QStringLiteral("import warning"));
}

void ImportPreviewPage::showSuccess() {
    QPointer<ImportPreviewPage> self(this);
    // Without a pack this is 0, and the sheet then leaves out its line about skipped rows.
    const int leftOut = _p->pack() ? _p->pack()->rejected_count : 0;
    openSheet(this, [self, leftOut]() -> QWidget* {
        return new ImportSuccessSheet(
            [self] {
                // Runs after the sheet has asked for its own route to close, so the sheet goes
                // first and the page second.
                if (self) self->closePage();
            },
            leftOut);
    });
}

void ImportPreviewPage::closePage() {
    if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
}
