#include "ui/asset/group/asset_group_page.h"

#include "core/goto_handler.h"
#include "core/network/api/asset_group_api.h"
#include "generated/s.h"
#include "logic/asset/asset_stat_logic.h"
#include "logic/doors/asset_doors.h"
#include "responsive/responsive.h"
#include "ui/asset/asset_sort_page.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/base/navigator.h"
#include "ui/parts/asset/choose_asset_sheet_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/cupertino_segmented_control_item_widget.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"
#include "ui/widget/refreshindicator/zv_refresh_indicator.h"
#include "ui/widget/reorder/sort_handle_widget.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/sliding_segmented_control.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zv_checkbox.h"
#include "utils/app_config.h"
#include "utils/crash/detach.h"
#include "utils/currency_helper.h"
#include "utils/session.h"
#include "utils/ui_hooks.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtGui/QTextLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace asset_group_page_impl {

constexpr int kGroupIconSize = 36;
constexpr int kGroupAddCellHeight = 38;
constexpr int kGroupCheckSize = 17;
constexpr double kGroupSheetHeightShare = 0.9;
constexpr TextFormat kGroupNameFormat = textformat::title.bold();
constexpr TextFormat kGroupCellNameFormat = TextFormat{TextRole::Caption, TextColor::Main};

// A card-coloured box with rounded corners.
class GroupCardBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double r = metrics::radius::m;
        rowpaint::card(p, QRectF(rect()), RoundCorners{r, r, r, r});
    }
};

// The line under a group's name, in the theme's divider colour.
class GroupDivider : public QWidget {
public:
    GroupDivider() { setFixedHeight(metrics::size::divider); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        rowpaint::divider(p, QRectF(rect()));
    }
};

// A name over at most two lines, the second cut with an ellipsis.
class GroupCellName : public QWidget {
public:
    explicit GroupCellName(QString text, QWidget* parent = nullptr) : QWidget(parent), _text(std::move(text)) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setAccessibleName(_text);
    }
    QSize sizeHint() const override { return {0, 2 * QFontMetrics(fontOf(kGroupCellNameFormat)).height()}; }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QFont f = fontOf(kGroupCellNameFormat);
        const QFontMetrics fm(f);
        p.setFont(f);
        p.setPen(colorOf(kGroupCellNameFormat));
        QTextLayout layout(_text, f);
        layout.beginLayout();
        QTextLine first = layout.createLine();
        if (!first.isValid()) {
            layout.endLayout();
            return;
        }
        first.setLineWidth(width());
        QTextLine second = layout.createLine();
        layout.endLayout();
        const QString l1 = _text.mid(first.textStart(), first.textLength()).trimmed();
        p.drawText(QRect(0, 0, width(), fm.height()), Qt::AlignHCenter | Qt::AlignVCenter, l1);
        if (second.isValid()) {
            const QString rest = _text.mid(second.textStart());
            p.drawText(QRect(0, fm.height(), width(), fm.height()), Qt::AlignHCenter | Qt::AlignVCenter,
                       fm.elidedText(rest, Qt::ElideRight, width()));
        }
    }

private:
    QString _text;
};

} // namespace asset_group_page_impl

using namespace asset_group_page_impl;

AssetGroupPage::AssetGroupPage(QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("assetGroupPage"));
    setFocusPolicy(Qt::StrongFocus);
    _p = std::make_unique<AssetGroupPresenter>(this);
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QPointer<AssetGroupPage> self(this);
    _refresh = new ZVRefreshAppBarButton({.onRefresh = [self] {
        if (self) self->onRefresh();
    }});
    _refresh->setObjectName(QStringLiteral("groupRefresh"));
    _add = ZVAppBar::buildSimpleBarAction(
        this,
        [self] {
            if (self) self->addNewGroup();
        },
        {.iconAsset = QStringLiteral("assets/icons/ic_appbar_add.png"), .tooltips = s.group_add()});
    _add->setObjectName(QStringLiteral("groupAdd"));
    auto* help =
        new ZVBarIconButton({.glyph = QStringLiteral("help_outline"), .tooltip = s.title_help(), .onTap = [self] {
                                 if (self)
                                     detach(GotoHandler::instance().openGoto(
                                                self, AppConfig::docsUrl(QStringLiteral("/assets/group.html"))),
                                            QStringLiteral("group help"));
                             }});
    help->setObjectName(QStringLiteral("groupHelp"));
    help->setAccessibleName(s.title_help());
    _bar = new ZVAppBar({.title = s.asset_group_manage(),
                         .actions = {_refresh, _add, help},
                         .centerTitle = !Responsive::isMobile(this),
                         .tapScrollToTop = true});
    col->addWidget(_bar);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    _body = new QVBoxLayout(body);
    _body->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::xxl);
    _body->setSpacing(metrics::space::m);
    scroll->setWidget(body);
    col->addWidget(new ZVRefreshIndicator({.child = scroll,
                                           .onRefresh = [self]() -> QCoro::Task<void> {
                                               if (self) co_await self->_p->_onRefresh();
                                           }}),
                   1);
    rebuild();
}

AssetGroupPage::~AssetGroupPage() { _loading.close(); }

void AssetGroupPage::open(QWidget* context) { gotoPage(context, new AssetGroupPage); }

void AssetGroupPage::onStart() {
    setFocus(Qt::OtherFocusReason);
    QPointer<AssetGroupPage> self(this);
    _refresh->startRefresh();
    QTimer::singleShot(0, this, [self] {
        if (self) detach(self->_p->_autoLoad(), QStringLiteral("asset groups"));
    });
}

int AssetGroupPage::cellWidth(QSize window) {
    const bool landscape = window.width() > window.height();
    return landscape ? (window.width() - 100) / 8 : (window.width() - 64) / 5;
}

void AssetGroupPage::resizeEvent(QResizeEvent* e) {
    BasePage::resizeEvent(e);
    // The grid's columns follow the page's width and the cells the window's.
    const int cell = cellWidth(Responsive::windowSize(this));
    if (cell != _shownCellWidth || columnsFor(cell) != _shownColumns) rebuild();
}

int AssetGroupPage::columnsFor(int cellWidth) const {
    const int cell = std::max(kGroupIconSize, cellWidth);
    const int inner = std::max(cell, width() - 2 * metrics::space::m - metrics::space::m - metrics::space::xs);
    return std::max(1, (inner + metrics::space::xs) / (cell + metrics::space::xs));
}

void AssetGroupPage::setRefreshing(bool refreshing) {
    if (refreshing)
        _refresh->startRefresh();
    else
        _refresh->stopRefresh();
}

void AssetGroupPage::showLoading() {
    if (_loadingDepth++ == 0) _loading = showLoadingDialog(this, {}, {.cancelOnTouchOutSide = false});
}

void AssetGroupPage::hideLoading() {
    if (_loadingDepth > 0 && --_loadingDepth == 0) _loading.close();
}

void AssetGroupPage::onRefresh() { detach(_p->_onRefresh(), QStringLiteral("asset groups")); }

void AssetGroupPage::rebuild() {
    _cards.clear();
    kit::clearLayout(_body);
    _shownCellWidth = cellWidth(Responsive::windowSize(this));
    _shownColumns = columnsFor(_shownCellWidth);
    _empty = nullptr;
    if (_p->groups().isEmpty()) {
        _empty = new EmptyListHintWidget(
            {.title = S::of().asset_group_empty(), .hint = S::of().asset_group_empty_msg(), .showImage = true});
        _empty->setObjectName(QStringLiteral("groupEmpty"));
        _body->addWidget(_empty);
        _body->addStretch(1);
        return;
    }
    for (const AssetGroup& g : _p->groups()) {
        QWidget* card = buildGroupCard(g);
        _cards << card;
        _body->addWidget(card);
    }
    _body->addStretch(1);
}

QWidget* AssetGroupPage::buildGroupCard(const AssetGroup& group) {
    QPointer<AssetGroupPage> self(this);
    auto* card = new GroupCardBox;
    card->setObjectName(QStringLiteral("groupCard"));
    card->setProperty("groupId", group.id);
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(metrics::space::m, metrics::space::xs, metrics::space::xs, metrics::space::m);
    v->setSpacing(metrics::space::s);
    auto* head = new QHBoxLayout;
    QLabel* name = themedLabel(group.name, kGroupNameFormat, false);
    name->setTextFormat(Qt::PlainText);
    head->addWidget(name, 1);
    auto* more = new ZVBarIconButton(
        {.glyph = QStringLiteral("more_horiz"), .tooltip = S::of().common_more(), .onTap = [self, group] {
             if (self) self->showGroupOptions(group);
         }});
    more->setObjectName(QStringLiteral("groupMore"));
    more->setAccessibleName(S::of().common_more() + QLatin1Char(' ') + group.name);
    head->addWidget(more);
    v->addLayout(head);
    auto* line = new GroupDivider;
    line->setObjectName(QStringLiteral("groupDivider"));
    v->addWidget(line);

    const int cell = std::max(kGroupIconSize, _shownCellWidth);
    const int columns = _shownColumns;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(metrics::space::xs);
    grid->setVerticalSpacing(metrics::space::m);
    int i = 0;
    for (const Asset& a : _p->membersOf(group.id)) {
        auto* c = new ZVTapRow;
        c->setObjectName(QStringLiteral("groupMember"));
        c->setProperty("assetId", a.id);
        c->setBackground(QColor(Qt::transparent));
        c->setAccessibleName(a.name);
        c->setFixedWidth(cell);
        c->setOnTap([self, group, a] {
            if (self) self->showAssetOptions(group, a);
        });
        auto* cv = new QVBoxLayout(c);
        cv->setContentsMargins(0, metrics::space::xs, 0, metrics::space::xs);
        cv->setSpacing(metrics::space::xs);
        cv->addWidget(new AssetIconWidget(a, kGroupIconSize), 0, Qt::AlignHCenter);
        cv->addWidget(new GroupCellName(a.name));
        grid->addWidget(c, i / columns, i % columns, Qt::AlignTop);
        ++i;
    }
    auto* plus = new ZVTapRow;
    plus->setObjectName(QStringLiteral("groupAddMember"));
    plus->setAccessibleName(S::of().choose_asset());
    plus->setCorners(
        {kGroupAddCellHeight / 2.0, kGroupAddCellHeight / 2.0, kGroupAddCellHeight / 2.0, kGroupAddCellHeight / 2.0});
    // A wash of the hint colour: the card and the canvas are nearly one colour in the dark theme.
    QColor wash = AppTheme::current().hintColor;
    wash.setAlphaF(AppTheme::current().isDark() ? 0.25f : 0.15f);
    plus->setBackground(wash);
    plus->setFixedSize(std::min(cell, kGroupAddCellHeight * 2), kGroupAddCellHeight);
    plus->setOnTap([self, group] {
        if (self) self->addAssetToGroup(group);
    });
    auto* pv = new QVBoxLayout(plus);
    pv->setContentsMargins(0, 0, 0, 0);
    QLabel* plusMark = themedLabel(QStringLiteral("+"), textformat::titleLarge.in(TextColor::Hint), false);
    plusMark->setAlignment(Qt::AlignCenter);
    pv->addWidget(plusMark);
    grid->addWidget(plus, i / columns, i % columns, Qt::AlignTop | Qt::AlignHCenter);
    for (int c = 0; c < columns; ++c)
        grid->setColumnMinimumWidth(c, cell);
    grid->setColumnStretch(columns, 1);
    v->addLayout(grid);
    return card;
}

void AssetGroupPage::openNameDialog(const std::optional<AssetGroup>& group) {
    const S& s = S::of();
    QPointer<AssetGroupPage> self(this);
    auto handle = std::make_shared<RouteHandle>();
    *handle = openTextFieldAlertDialog(
        this, group ? s.group_edit() : s.group_add(), group ? std::optional(group->name) : std::optional(QString()),
        s.asset_group_name_hint(),
        [self, group, handle](const QString& text) {
            if (!self) return;
            auto run = [](QPointer<AssetGroupPage> page, std::optional<AssetGroup> g, QString name,
                          std::shared_ptr<RouteHandle> h) -> QCoro::Task<void> {
                bool ok = false;
                if (g)
                    ok = co_await page->_p->renameGroup(*g, name);
                else
                    ok = co_await page->_p->addGroup(name);
                if (ok) h->close();
            };
            detach(run(self, group, text, handle), QStringLiteral("group name"));
        },
        {.barrierDismissible = false, .keepDialogIfConfirm = true, .maxLength = AssetGroupPresenter::kNameMax});
}

void AssetGroupPage::addNewGroup() { openNameDialog(std::nullopt); }

void AssetGroupPage::editGroup(const AssetGroup& group) { openNameDialog(group); }

void AssetGroupPage::showGroupOptions(const AssetGroup& group) {
    const S& s = S::of();
    QPointer<AssetGroupPage> self(this);
    auto route = std::make_shared<int>(0);
    const QStringList rows{s.group_edit(), s.common_sort(), s.common_delete()};
    *route = openSheet(this, [self, route, rows, group] {
        AbsListSheetWidget<QString> w;
        w.title = S::of().common_more();
        w.data = rows;
        w.onSelect = [self, route, group](const QString&, int index) {
            if (!self) return;
            if (Navigator* nav = Navigator::of(self)) nav->closeRoute(*route);
            if (index == 0) self->editGroup(group);
            if (index == 1) self->sortGroups();
            if (index == 2) self->deleteGroup(group);
        };
        return new SimpleOptionListSheet(w, {.options = rows});
    });
}

void AssetGroupPage::sortGroups() {
    QPointer<AssetGroupPage> self(this);
    gotoPage(this, new AssetGroupSortPage(_p->groups(), [self] {
                 if (self) detach(self->_p->afterReorder(), QStringLiteral("group order"));
             }));
}

void AssetGroupPage::deleteGroup(const AssetGroup& group) {
    const S& s = S::of();
    QPointer<AssetGroupPage> self(this);
    ZVDialogReact::Options o;
    o.title = s.group_delete();
    o.message = s.asset_group_delete_confirm_msg(group.name);
    o.cancelText = s.common_cancel();
    o.confirmText = s.common_delete();
    o.confirmColor = AppTheme::current().scheme.error;
    o.withCancel = true;
    o.withConfirm = true;
    o.onConfirm = [self, group] {
        if (self) detach(self->_p->deleteGroup(group), QStringLiteral("group delete"));
    };
    showZVDialog(this, new ZVDialogReact(std::move(o)));
}

void AssetGroupPage::addAssetToGroup(const AssetGroup& group) {
    QPointer<AssetGroupPage> self(this);
    const QString id = group.id;
    AssetSelectDialog::show(
        this, _p->assets(), id, [self, id](const QList<qint64>& added, const QList<qint64>& removed) {
            if (self) detach(self->_p->changeMembers(id, added, removed), QStringLiteral("group members"));
        });
}

void AssetGroupPage::showAssetOptions(const AssetGroup& group, const Asset& asset) {
    const S& s = S::of();
    QPointer<AssetGroupPage> self(this);
    showSimpleOptionsDialog(
        this, s.common_option(), std::nullopt,
        {{.text = s.common_sort(),
          .onTap =
              [self, group, asset] {
                  if (!self) return;
                  auto run = [](QPointer<AssetGroupPage> page, AssetSortArgs args) -> QCoro::Task<void> {
                      co_await AssetSortPage::open(page, args);
                      if (page) co_await page->_p->_onRefresh();
                  };
                  detach(
                      run(self,
                          {.type = asset.type, .stype = -1, .status = 0, .groupId = group.id, .groupName = group.name}),
                      QStringLiteral("group member sort"));
              }},
         {.text = s.common_delete(), .onTap = [self, asset] {
              if (!self) return;
              const S& t = S::of();
              ZVDialogReact::Options o;
              o.title = t.common_delete();
              o.message = t.asset_delete_from_group_confirm_msg(asset.name);
              o.cancelText = t.common_cancel();
              o.confirmText = t.common_delete();
              o.confirmColor = AppTheme::current().scheme.error;
              o.withCancel = true;
              o.withConfirm = true;
              o.onConfirm = [self, asset] {
                  if (self) detach(self->_p->removeMember(asset), QStringLiteral("group member remove"));
              };
              showZVDialog(self, new ZVDialogReact(std::move(o)));
          }}});
}

// ---- the member chooser ----

AssetSelectDialog::AssetSelectDialog(QList<Asset> assets, QString groupId, OnConfirm onConfirm, QWidget* parent)
    : QWidget(parent), _state(std::move(assets), std::move(groupId)), _onConfirm(std::move(onConfirm)) {
    setObjectName(QStringLiteral("assetSelectDialog"));
    const S& s = S::of();
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    v->setSpacing(metrics::space::m);
    auto* head = new QHBoxLayout;
    QLabel* title = themedLabel(s.choose_asset(), textformat::titleLarge.bold(), false);
    head->addWidget(title, 1);
    QPointer<AssetSelectDialog> self(this);
    QWidget* cancel = ZVAppBar::buildSimpleBarAction(this,
                                                     [self] {
                                                         if (Navigator* nav = Navigator::of(self))
                                                             nav->closeRouteOf(self);
                                                     },
                                                     {.title = s.common_cancel()});
    cancel->setObjectName(QStringLiteral("selectCancel"));
    head->addWidget(cancel);
    _confirm = ZVAppBar::buildSimpleBarAction(this,
                                              [self] {
                                                  if (self) self->confirm();
                                              },
                                              {.highLight = true, .title = s.common_confirm()});
    _confirm->setObjectName(QStringLiteral("selectConfirm"));
    head->addWidget(_confirm);
    v->addLayout(head);
    auto* seg = new SlidingSegmentedControl(
        {new CupertinoSegItem({.text = s.tag_group_none()}), new CupertinoSegItem({.text = s.all()})}, 0,
        [self](int i) {
            if (self) self->setTab(i);
        });
    seg->setObjectName(QStringLiteral("selectTabs"));
    _segments = seg;
    v->addWidget(seg);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    _list = new QVBoxLayout(body);
    _list->setContentsMargins(0, 0, 0, 0);
    _list->setSpacing(0);
    scroll->setWidget(body);
    v->addWidget(scroll, 1);
    rebuildRows();
}

void AssetSelectDialog::show(const QWidget* context, QList<Asset> assets, QString groupId, OnConfirm onConfirm) {
    openSheet(context, [assets, groupId, onConfirm] { return new AssetSelectDialog(assets, groupId, onConfirm); });
}

QSize AssetSelectDialog::sizeHint() const {
    const QSize win = Responsive::windowSize(this);
    const int rowsHeight = int(_state.rows().size()) * metrics::size::rowTwoLine + 3 * metrics::size::rowTwoLine;
    return {metrics::size::dialogWidth, std::min(int(win.height() * kGroupSheetHeightShare),
                                                 std::max(rowsHeight, metrics::size::minSheetHeight * 3))};
}

void AssetSelectDialog::setTab(int tab) {
    _state.setTab(tab);
    if (auto* seg = qobject_cast<SlidingSegmentedControl*>(_segments)) seg->setSelected(tab);
    rebuildRows();
}

void AssetSelectDialog::toggle(qint64 assetId) {
    for (const Asset& a : _state.rows())
        if (a.id == assetId) _state.toggle(a);
    rebuildRows();
}

void AssetSelectDialog::confirm() {
    const QList<qint64> added = _state.added();
    const QList<qint64> removed = _state.removed();
    OnConfirm cb = _onConfirm;
    if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
    if (cb) cb(added, removed);
}

void AssetSelectDialog::rebuildRows() {
    _rows.clear();
    kit::clearLayout(_list);
    _empty = nullptr;
    const QList<Asset> rows = _state.rows();
    if (rows.isEmpty()) {
        _empty = new EmptyListHintWidget({.hint = S::of().common_no_data(), .showImage = true, .imageHeight = 68});
        _empty->setObjectName(QStringLiteral("selectEmpty"));
        _list->addWidget(_empty);
        _list->addStretch(1);
        return;
    }
    QPointer<AssetSelectDialog> self(this);
    for (const Asset& a : rows) {
        auto* row = new ZVTapRow;
        row->setObjectName(QStringLiteral("selectRow"));
        row->setProperty("assetId", a.id);
        row->setBackground(QColor(Qt::transparent));
        row->setAccessibleName(a.name);
        const qint64 id = a.id;
        row->setOnTap([self, id] {
            if (self)
                QTimer::singleShot(0, self, [self, id] {
                    if (self) self->toggle(id);
                });
        });
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, metrics::space::s, 0, metrics::space::s);
        h->setSpacing(metrics::space::m);
        h->addWidget(new AssetIconWidget(a, kGroupIconSize));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(metrics::space::hair);
        QLabel* name = themedLabel(a.name, textformat::title, false);
        name->setTextFormat(Qt::PlainText);
        texts->addWidget(name);
        texts->addWidget(
            themedLabel(CurrencyHelper::getAssetMoneyFormat(AssetStat::shownBalance(a).value(), a.currency),
                        textformat::body.in(TextColor::Hint), false));
        h->addLayout(texts, 1);
        auto* check = new ZVCheckBox({.value = _state.isSelected(a.id), .size = kGroupCheckSize});
        check->setPressable(false);
        h->addWidget(check);
        _rows << row;
        _list->addWidget(row);
    }
    _list->addStretch(1);
}

// ---- the group order ----

AssetGroupSortPage::AssetGroupSortPage(QList<AssetGroup> groups, std::function<void()> onSaved, QWidget* parent)
    : SortPage({.title = S::of().asset_group_sort(),
                .refusedText = QStringLiteral("保存失败"),
                .taskName = QStringLiteral("group sort")},
               parent),
      _groups(std::move(groups)), _onSaved(std::move(onSaved)) {
    setObjectName(QStringLiteral("assetGroupSortPage"));
}

QStringList AssetGroupSortPage::loadKeys() {
    QStringList keys;
    _byKey.clear();
    for (const AssetGroup& g : _groups) {
        keys << g.id;
        _byKey.insert(g.id, g);
    }
    return keys;
}

QWidget* AssetGroupSortPage::buildRow(const QString& key) {
    auto* outer = new QWidget;
    auto* ov = new QVBoxLayout(outer);
    ov->setContentsMargins(0, 0, 0, 0);
    auto* row = new ZVTapRow;
    row->setObjectName(QStringLiteral("groupSortRow"));
    row->setAccessibleName(_byKey.value(key).name);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::s, metrics::space::m);
    QLabel* name = themedLabel(_byKey.value(key).name, textformat::body.bold(), false);
    name->setTextFormat(Qt::PlainText);
    h->addWidget(name, 1);
    h->addWidget(new SortHandleWidget);
    ov->addWidget(row);
    return outer;
}

QCoro::Task<bool> AssetGroupSortPage::send(QStringList order) {
    QPointer<AssetGroupSortPage> self(this);
    const APIResult r = co_await AssetGroupAPI().reorder(Session::userId(), order);
    if (!r.isSuccess()) co_return false;
    if (self && _onSaved) _onSaved();
    co_return true;
}
