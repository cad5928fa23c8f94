/*
 * Builds the page that gathers a file and its import choices, and the sheets that offer them. The
 * presenter holds the choices: a tap opens a chooser, the chooser passes its result to a presenter
 * setter, and the setter calls rebuild(), which draws the rows again from the presenter's state.
 * The start button runs the presenter's upload, which reports back through rebuild(), toast(),
 * showRepeatTips() and openPreview(). A sheet's callback can run when the page is gone, so it
 * holds a QPointer and tests it before using the page.
 */
#include "ui/import/import_page.h"

#include "core/account_manager.h"
#include "core/goto_handler.h"
#include "core/network/api/import_api.h"
#include "core/server_host_config.h"
#include "database/asset_dao.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/base/navigator.h"
#include "ui/icons/icon_view.h"
#include "ui/import/import_list_page.h"
#include "ui/import/import_preview_page.h"
#include "ui/parts/asset/asset_rows.h"
#include "ui/parts/book/choose_book_sheet.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/image/network_image_wrapper.h"
#include "ui/widget/listtile/zv_listtile.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/tipssheet/tips_list_sheet.h"
#include "ui/widget/zv_option_item.h"
#include "ui/widget/zv_process_button.h"
#include "utils/app_config.h"
#include "utils/crash/detach.h"
#include "utils/ui_hooks.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace import_page_impl {

// Holds the replacement file dialog for the whole process. It starts as an empty std::function,
// which chooseFile() takes as the sign to open Qt's own dialog; setFileDialogForTest() assigns
// through the returned reference.
ImportPage::FileDialog& importFileDialog() {
    static ImportPage::FileDialog d;
    return d;
}

void closeImportRoute(const QWidget* context, int id) {
    if (Navigator* nav = Navigator::of(context)) nav->closeRoute(id);
}

// A row's value and chevron: the secondary colour when chosen, the hint colour when not.
QWidget* importChoiceValue(const std::optional<QString>& chosen) {
    auto* box = new QWidget;
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(metrics::space::xs);
    // An unset value shows the "not selected" text in the hint colour. A value that is set but
    // empty still counts as chosen.
    const TextFormat f = textformat::body.in(chosen ? TextColor::Subtitle : TextColor::Hint);
    h->addWidget(themedLabel(chosen.value_or(S::of().common_not_select()), f, false));
    h->addWidget(new IconView({.glyph = QStringLiteral("chevron_right"), .size = metrics::size::icon}));
    return box;
}

} // namespace import_page_impl

using namespace import_page_impl;

ImportPlatformListSheet::ImportPlatformListSheet(const QString& title,
                                                 std::function<void(const ImportPlatform&)> onChosen, QWidget* parent)
    : AbsListSheetState<ImportPlatform>({.title = title}, parent), _onChosen(std::move(onChosen)) {
    setObjectName(QStringLiteral("importPlatformSheet"));
}

// No local copy of the platforms exists to show first, so the list comes from loadFromAPI().
QCoro::Task<std::optional<QList<ImportPlatform>>> ImportPlatformListSheet::loadFromDB() { co_return std::nullopt; }

QCoro::Task<bool> ImportPlatformListSheet::needRefresh(std::optional<QList<ImportPlatform>>) { co_return true; }

QCoro::Task<std::optional<QList<ImportPlatform>>> ImportPlatformListSheet::loadFromAPI() {
    const APIResult r = co_await ImportAPI().platforms(AccountManager::instance().getLoginUserId());
    // A failed request and an unreadable answer both come out as an empty list, not as nullopt, so
    // the base class sees them just like a server without platforms.
    if (!r.isSuccess()) co_return QList<ImportPlatform>{};
    co_return r.dataAs<QList<ImportPlatform>>().value_or(QList<ImportPlatform>{});
}

QWidget* ImportPlatformListSheet::buildItem(const ImportPlatform& item, int) {
    auto* icon = new NetworkImageWrapper({.url = item.icon, .width = 24, .height = 24});
    icon->setFixedSize(24, 24);
    // The tap holds copies of the callback and the platform, so it depends neither on the sheet's
    // member nor on the item reference, which may end after this call.
    auto select = _onChosen;
    auto* row = new ZVListTile({.leading = icon, .title = item.name, .onTap = [select, item] {
                                    if (select) select(item);
                                }});
    row->setObjectName(QStringLiteral("platform_%1").arg(item.id));
    row->setAccessibleName(item.name);
    return row;
}

ImportPage::ImportPage(QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("importPage"));
    _p = std::make_unique<ImportPresenter>(this, ImportPresenter::Steps::real());
    // Must come before the rebuild() at the end: it reads the asset switch, which is off until
    // then and decides whether an account row can be offered.
    _p->start();
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(app_theme::buildAppBar(s.import_title(), {.centerTitle = true}));
    QVBoxLayout* v = page_parts::primaryScrollColumn(
        col, QMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::l));
    const double r = metrics::radius::m;
    // valueWithArrow() hands its label back through this pointer; the two fixed rows show no
    // value, so nothing is written to it.
    QLabel* unused = nullptr;
    auto* guide =
        new OptionItem(s.import_guide_title(), page_parts::valueWithArrow(unused, textformat::body), {.onTap = [this] {
                           const QString url = AppConfig::docsUrl(QStringLiteral("/other/import_guide2.html"));
                           detach(GotoHandler::instance().openGoto(this, url), QStringLiteral("import guide"));
                       }});
    guide->setObjectName(QStringLiteral("importGuideRow"));
    guide->setCorners({r, r, 0, 0});
    // The order in _rows matters: rebuild() keeps the first two entries, so guide and history must
    // be added before any other row.
    _rows << guide;
    v->addWidget(guide);
    auto* history = new OptionItem(s.import_record_title(), page_parts::valueWithArrow(unused, textformat::body),
                                   {.onTap = [this] { openHistory(); }});
    history->setObjectName(QStringLiteral("importHistoryRow"));
    history->setCorners({0, 0, r, r});
    history->setBottomLine(false);
    _rows << history;
    v->addWidget(history);
    v->addSpacing(metrics::space::m);
    auto* holder = new QWidget;
    _choices = new QVBoxLayout(holder);
    _choices->setContentsMargins(0, 0, 0, 0);
    _choices->setSpacing(0);
    v->addWidget(holder);
    v->addSpacing(metrics::space::xl);
    _start =
        new ProcessButton(QStringLiteral("开始导入"), [this] { detach(_p->_uploadFile(), QStringLiteral("import")); });
    _start->setObjectName(QStringLiteral("importStart"));
    v->addWidget(_start);
    v->addStretch(1);
    // Comes last because rebuild() writes to _choices and _start, which must exist by then.
    rebuild();
}

ImportPage::~ImportPage() = default;

void ImportPage::open(const QWidget* context) {
    if (!AccountManager::instance().checkLogin(S::of().import_not_login_tips())) return;
    gotoPage(context, new ImportPage);
}

void ImportPage::install() {
    GotoHandler::instance().registerTarget(QStringLiteral("open_import"), [](QObject* context, const QUrlQuery&) {
        // The page opens from a widget inside a navigator; without one the handler answers false.
        // True says only that the link was taken: open() may still stop at the login check and
        // reports nothing back.
        const QWidget* w = linkContext(context);
        if (!w || !Navigator::of(w)) return false;
        open(w);
        return true;
    });
}

void ImportPage::setFileDialogForTest(FileDialog d) { importFileDialog() = std::move(d); }

// Searches the rows of the last rebuild(), so importAccountRow gives null while no account can be
// bound. Don't keep the pointer over a rebuild(), which replaces the rows after the first two.
OptionItem* ImportPage::row(const QString& name) const {
    for (OptionItem* r : _rows)
        if (r && r->objectName() == name) return r;
    return nullptr;
}

// Draws the choices from the presenter's state alone. Without a file there is just the file row;
// with one come the source row, the book and account rows where they apply, the note and the start
// button. With a file, one local book, platform 66 and the asset switch on, _rows ends with six
// entries: guide, history, file, source, book, account. The note is no OptionItem and is not among
// them.
void ImportPage::rebuild() {
    const S& s = S::of();
    const double r = metrics::radius::m;
    // Keep the guide and history rows; the rest is built again.
    _rows = _rows.mid(0, 2);
    // The old pointers have left _rows before their widgets are cleared, so row() cannot return a
    // removed row.
    kit::clearLayout(_choices);
    auto add = [&](const char* name, OptionItem* row) {
        row->setObjectName(QString::fromLatin1(name));
        _rows << row;
        _choices->addWidget(row);
        return row;
    };
    const std::optional<QString>& file = _p->file();
    auto* fileArrow = new IconView({.glyph = QStringLiteral("chevron_right"),
                                    .size = metrics::size::icon,
                                    .role = file ? QStringLiteral("secondary") : QStringLiteral("hint")});
    OptionItem* fileRow = add("importFileRow", new OptionItem(s.import_by_excel(), fileArrow,
                                                              {.onTap = [this] { chooseFile(); }, .subTitle = file}));
    fileRow->setCorners(file ? RoundCorners{r, r, 0, 0} : RoundCorners{r, r, r, r});
    fileRow->setBottomLine(bool(file));
    if (file) {
        const std::optional<QString> platform =
            _p->platform() ? std::optional<QString>(_p->platform()->name) : std::nullopt;
        add("importSourceRow",
            new OptionItem(s.import_source(), importChoiceValue(platform), {.onTap = [this] { choosePlatform(); }}));
        // A user without local books gets no book row; a book left unset is submitted as -1.
        if (_p->bookCount() >= 1) {
            const std::optional<QString> book = _p->book() ? _p->book()->name : std::nullopt;
            add("importBookRow",
                new OptionItem(s.import_book(), importChoiceValue(book), {.onTap = [this] { chooseBook(); }}));
        }
        // setPlatform() clears the account, so after a change of platform this row starts out
        // unbound.
        if (_p->_enableAssetEntry()) {
            const std::optional<QString> account =
                _p->account() ? std::optional<QString>(_p->account()->name) : std::nullopt;
            add("importAccountRow",
                new OptionItem(s.import_bind_account(), importChoiceValue(account),
                               {.onTap = [this] { chooseAccount(); }, .subTitle = s.import_bind_account_hint()}));
        }
        auto* note = new QWidget;
        auto* nl = new QVBoxLayout(note);
        nl->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
        nl->addWidget(themedLabel(s.import_not_change_asset_hint(), textformat::bodySmall, true));
        note->setObjectName(QStringLiteral("importNote"));
        _choices->addWidget(note);
    }
    // The start button is the last of the rows that only a chosen file shows.
    _start->setVisible(bool(file));
    _start->setLoading(_p->busy());
}

// The namespace must stay in the call: a bare toast(text) would find this method and recurse
// without end.
void ImportPage::toast(const QString& text) { functions::toast(text); }

void ImportPage::chooseFile() {
    FileDialog& d = importFileDialog();
    const QString path = d ? d(this)
                           : QFileDialog::getOpenFileName(this, S::of().import_by_excel(), QString(),
                                                          QStringLiteral("Excel/CSV (*.csv *.xlsx *.xls)"));
    // A cancelled dialog gives an empty path; the former file and platform then stay as they are.
    if (path.isEmpty()) return;
    _p->setFile(path);
}

void ImportPage::choosePlatform() {
    QPointer<ImportPage> self(this);
    // The route id is known only when openSheet() returns, yet the tap callback made inside the
    // sheet needs it. The shared int is filled on return and read at the tap; 0 is just its value
    // until then.
    auto routeId = std::make_shared<int>(0);
    *routeId = openSheet(this, [self, routeId]() -> QWidget* {
        return new ImportPlatformListSheet(S::of().import_source(), [self, routeId](const ImportPlatform& p) {
            if (!self) return;
            closeImportRoute(self, *routeId);
            self->_p->setPlatform(p);
        });
    });
}

void ImportPage::chooseBook() {
    QPointer<ImportPage> self(this);
    ChooseBookSheet::open(this, {.title = S::of().import_book(),
                                 .filter = -1,
                                 .single = true,
                                 .initialSelectedId = _p->book() ? _p->book()->bookid : -2,
                                 .onSelect = [self](const Book& b, QWidget* sheet) {
                                     // The callback is given the sheet, so no route id is needed.
                                     // The two tests are separate: the sheet is closed even if the
                                     // page is gone.
                                     if (sheet)
                                         if (Navigator* nav = Navigator::of(sheet)) nav->closeRouteOf(sheet);
                                     if (self) self->_p->setBook(b);
                                 }});
}

void ImportPage::chooseAccount() {
    // Platform 66 lists the accounts of subtype 13, platform 102 those of 14. The names and the
    // drawn rows keep the order of this list, so one index fits all three.
    const QList<Asset> assets =
        AssetDao().listBySType(AccountManager::instance().getLoginUserId(), _p->accountSubType());
    QStringList names;
    for (const Asset& a : assets)
        names << a.name;
    QPointer<ImportPage> self(this);
    auto routeId = std::make_shared<int>(0);
    // Captures by value, since a tap comes after chooseAccount() has returned and its locals are
    // gone.
    auto choose = [self, routeId, assets](int index) {
        // A tap on a drawn row and the list's own onSelect both end here. The range test protects
        // assets.at(), which accepts no index outside the list.
        if (!self || index < 0 || index >= assets.size()) return;
        closeImportRoute(self, *routeId);
        self->_p->setAccount(assets.at(index));
    };
    *routeId = openSheet(this, [assets, names, choose]() -> QWidget* {
        // Each account drawn as the asset list draws it; a tap binds it.
        auto rowOf = [assets, choose](int index) -> QWidget* {
            auto* row = new AssetRowWidget(assets.at(index),
                                           {.amountVisible = true, .onTap = [choose, index] { choose(index); }});
            row->setObjectName(QStringLiteral("importAccount_%1").arg(assets.at(index).id));
            return row;
        };
        return new SimpleOptionListSheet({.onSelect = [choose](const QString&, int index) { choose(index); },
                                          .title = QStringLiteral("选择关联账户"),
                                          .data = names},
                                         {.options = names, .itemBuilder = rowOf});
    });
}

void ImportPage::openHistory() { ImportList::open(this); }

void ImportPage::openPreview(const std::optional<ImportPack>& pack) { gotoPage(this, new ImportPreviewPage(pack)); }

void ImportPage::showRepeatTips() {
    const S& s = S::of();
    // The texts are read here and copied into the builder, which holds no pointer to the page.
    const QList<TileItem> items = {{s.import_upload_repeat_alert(), s.import_upload_repeat_alert_msg(),
                                    ServerHostConfig::getResUrl(QStringLiteral("ic_import_repeat_alert2.svg"))},
                                   {s.import_upload_repeat_how(), s.import_upload_repeat_how_msg(),
                                    ServerHostConfig::getResUrl(QStringLiteral("ic_import_repeat_how2.svg"))}};
    const QString title = s.import_failed();
    const QString ok = s.common_i_see();
    openSheet(this, [items, title, ok]() -> QWidget* {
        auto* sheet =
            new TileTipsListSheet({.title = title, .items = items, .confirmText = ok, .onConfirm = [](QWidget* w) {
                                       if (w)
                                           if (Navigator* nav = Navigator::of(w)) nav->closeRouteOf(w);
                                   }});
        sheet->setObjectName(QStringLiteral("importRepeatSheet"));
        return sheet;
    });
}
