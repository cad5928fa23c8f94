/*
 * Lets the user set the order, books, dates, bill types and accounts of an export, then starts it
 * and shows the written file. The choices and the state of the run live in the presenter, which is
 * given this page when it is built; rebuild() copies them into the widgets. Each chooser opens a
 * sheet whose callback closes it first and then passes the result to the presenter. The start
 * button and the result box take turns: one shows until a file exists, the other afterwards.
 */
#include "ui/export/export_page.h"

#include "core/book_manager.h"
#include "core/goto_handler.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/export/export_bill_type_sheet.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/asset/choose_asset_sheet_widget.h"
#include "ui/parts/book/choose_book_sheet.h"
#include "ui/parts/date/date_filter_panel.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/zv_button_secondary.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zv_option_group.h"
#include "ui/widget/zv_option_item.h"
#include "ui/widget/zv_process_button.h"
#include "utils/app_config.h"
#include "utils/crash/detach.h"
#include "utils/ui_hooks.h"

#include <QtCore/QPointer>
#include <QtCore/QUrlQuery>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace export_page_impl {

// One hook for the whole process, empty until set. It is returned by reference so that the test
// setter can replace it in place; askSaveFile() uses the system dialog while it is empty.
ExportPage::SaveDialog& exportSaveDialog() {
    static ExportPage::SaveDialog d;
    return d;
}

ExportPage::FileOpener& exportFileOpener() {
    static ExportPage::FileOpener o;
    return o;
}

QString exportGuideUrl() { return AppConfig::docsUrl(QStringLiteral("/export_guide_ios.html")); }

// Does nothing when the context has no navigator around it. The id picks out the sheet's own
// route, whatever else is open.
void closeExportRoute(const QWidget* context, int id) {
    if (Navigator* nav = Navigator::of(context)) nav->closeRoute(id);
}

} // namespace export_page_impl

using namespace export_page_impl;

ExportPage::ExportPage(QWidget* parent) : BasePage(parent), _p(std::make_unique<ExportPresenter>(this)) {
    setObjectName(QStringLiteral("exportPage"));
    // The presenter gets its starting book before any label exists, so the final rebuild() already
    // finds real values to show.
    _p->start(BookManager::instance().currentBook());
    const S& s = S::of();
    const TextFormat value = textformat::body.in(TextColor::Accent);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(app_theme::buildAppBar(s.export_title(), {.centerTitle = true}));
    QVBoxLayout* v = page_parts::primaryScrollColumn(
        col, QMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::l));
    const double r = metrics::radius::m;
    // Makes one option row, adds it to the column and records it in _rows, where row() looks it up
    // by name. The locals are captured by reference, so this helper must not be kept beyond the
    // constructor; the tap handlers passed in capture only the page.
    auto addRow = [&](const char* name, const QString& title, QWidget* trailing, std::function<void()> tap,
                      std::optional<QString> sub = std::nullopt) {
        auto* row = new OptionItem(title, trailing, {.onTap = std::move(tap), .subTitle = std::move(sub)});
        row->setObjectName(QString::fromLatin1(name));
        _rows << row;
        v->addWidget(row);
        return row;
    };

    // The helper wants a label pointer to fill, but rebuild() never updates this row, so a local
    // is enough.
    QLabel* guideValue = nullptr;
    OptionItem* guide = addRow("exportGuideRow", s.export_guide_title(), page_parts::valueWithArrow(guideValue, value),
                               [this] { openGuide(); });
    // A row standing alone rounds all four corners. In a block of rows the first rounds the upper
    // two, as in {r, r, 0, 0}, and the last the lower two and drops its bottom line; move these
    // calls along when rows are added or reordered.
    guide->setCorners({r, r, r, r});
    guide->setBottomLine(false);

    v->addWidget(new OptionGroup({.title = s.export_group_common()}));
    addRow("exportSortRow", s.export_sort_type(), page_parts::valueWithArrow(_sort, value), [this] { _p->flipSort(); });
    {
        auto* box = new QWidget;
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(metrics::space::xs);
        // Several book names can outgrow the row, so this value is built by hand: the eliding
        // label takes the free width through its stretch of 1 and the arrow keeps its size.
        auto* books = new ElidedLabel;
        // Book names are shown as typed: a name such as "<b>Home</b>" must not be read as markup.
        books->setTextFormat(Qt::PlainText);
        books->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        bindText(books, value);
        _books = books;
        h->addWidget(books, 1);
        h->addWidget(new IconView({.glyph = QStringLiteral("chevron_right"), .size = metrics::size::icon}));
        OptionItem* row = addRow("exportBookRow", s.export_book(), box, [this] { chooseBook(); });
        row->setCorners({0, 0, r, r});
        row->setBottomLine(false);
    }
    v->addSpacing(metrics::space::m);
    OptionItem* date = addRow("exportDateRow", s.export_date_range(), page_parts::valueWithArrow(_date, value),
                              [this] { chooseDateRange(); });
    date->setCorners({r, r, 0, 0});
    addRow("exportTypeRow", s.export_bill_type(), page_parts::valueWithArrow(_types, value),
           [this] { chooseBillType(); });
    OptionItem* asset = addRow(
        "exportAccountRow", s.export_account(), page_parts::valueWithArrow(_assets, value), [this] { chooseAsset(); },
        s.export_account_hint());
    asset->setCorners({0, 0, r, r});
    asset->setBottomLine(false);
    v->addSpacing(metrics::space::xl);

    _start = new ProcessButton(s.export_start(), [this] { startExport(); });
    _start->setObjectName(QStringLiteral("exportStart"));
    v->addWidget(_start);

    // The result: the count, the path and "View"; a tap anywhere on it opens the file.
    _resultBox = new QWidget;
    auto* rb = new QVBoxLayout(_resultBox);
    rb->setContentsMargins(0, 0, 0, 0);
    rb->setSpacing(metrics::space::s);
    _result = new ZVTapRow;
    _result->setObjectName(QStringLiteral("exportResultRow"));
    _result->setCorners({r, r, r, r});
    _result->setOnTap([this] { startShareFile(); });
    auto* rr = new QHBoxLayout(_result);
    rr->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    rr->setSpacing(metrics::space::m);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(metrics::space::xs);
    _resultTitle = themedLabel(QString(), textformat::body.bold(), true);
    _resultPath = themedLabel(QString(), textformat::bodySmall, true);
    // A label with selectable text would keep the mouse press for itself, and a tap on the path
    // would then not reach the row that opens the file.
    _resultPath->setTextInteractionFlags(Qt::NoTextInteraction);
    texts->addWidget(_resultTitle);
    texts->addWidget(_resultPath);
    rr->addLayout(texts, 1);
    auto* view = ZVSecondaryButton::small(s.export_file_view(), [this] { startShareFile(); });
    view->setObjectName(QStringLiteral("exportViewButton"));
    _view = view;
    rr->addWidget(view, 0, Qt::AlignVCenter);
    rb->addWidget(_result);
    auto* hint = new ZVTapRow;
    hint->setObjectName(QStringLiteral("exportMistranslateHint"));
    hint->setBackground(QColor(Qt::transparent));
    hint->setOnTap([this] { openGuide(); });
    auto* hl = new QHBoxLayout(hint);
    hl->setContentsMargins(metrics::space::xs, metrics::space::xs, metrics::space::xs, metrics::space::xs);
    hl->addStretch(1);
    QLabel* hintText = themedLabel(s.export_file_mistranslate(), textformat::caption, false);
    QFont f = hintText->font();
    f.setUnderline(true);
    hintText->setFont(f);
    hl->addWidget(hintText);
    hint->setAccessibleName(s.export_file_mistranslate());
    rb->addWidget(hint);
    v->addWidget(_resultBox);
    v->addStretch(1);
    // Comes last because rebuild() uses every value label, the start button and the result
    // widgets. The result box also needs its parent by now, since making a parentless widget
    // visible opens it as a window of its own.
    rebuild();
}

ExportPage::~ExportPage() = default;

void ExportPage::open(const QWidget* context) { gotoPage(context, new ExportPage); }

void ExportPage::install() {
    // Returning false tells the handler that the link was not served, which happens when the
    // context leads to no widget or to one without a navigator.
    GotoHandler::instance().registerTarget(QStringLiteral("open_export"), [](QObject* context, const QUrlQuery&) {
        const QWidget* w = linkContext(context);
        if (!w || !Navigator::of(w)) return false;
        open(w);
        return true;
    });
}

// Passing an empty function brings the system dialog back.
void ExportPage::setSaveDialogForTest(SaveDialog d) { exportSaveDialog() = std::move(d); }

void ExportPage::setFileOpenerForTest(FileOpener o) { exportFileOpener() = std::move(o); }

// Finds only the rows made by addRow in the constructor; the result row and the hint have object
// names too but are not in _rows. Gives null for an unknown name.
OptionItem* ExportPage::row(const QString& name) const {
    for (OptionItem* r : _rows)
        if (r->objectName() == name) return r;
    return nullptr;
}

// Reads everything afresh from the presenter and changes nothing there, so it can be called after
// any change and more than once.
void ExportPage::rebuild() {
    const S& s = S::of();
    _sort->setText(_p->sortDesc() ? s.sort_time_desc() : s.sort_time_asc());
    // The cast holds because the constructor puts an ElidedLabel into _books; keep the two in
    // step.
    static_cast<ElidedLabel*>(_books)->setFullText(_p->_getBooksName());
    _date->setText(_p->_getExportDateName());
    _types->setText(_p->_getExportTypeName());
    _assets->setText(_p->_getAssetsName());
    const bool done = _p->exportedFile().has_value();
    _start->setVisible(!done);
    _start->setLoading(_p->exporting());
    _resultBox->setVisible(done);
    // The file path is an optional, so it may be read only inside this branch.
    if (done) {
        _resultTitle->setText(ComposedTexts::exportResultTitle(_p->exportedCount()));
        _resultPath->setText(ComposedTexts::exportFilePath(*_p->exportedFile()));
        _result->setAccessibleName(_resultTitle->text());
    }
}

void ExportPage::toast(const QString& text) { functions::toast(text); }

QCoro::Task<std::optional<QString>> ExportPage::askSaveFile(const QString& proposedName) {
    SaveDialog& d = exportSaveDialog();
    const QString path =
        d ? d(this, proposedName) : QFileDialog::getSaveFileName(this, S::of().export_title(), proposedName);
    // An empty path is how the dialog reports a cancel; it becomes nullopt, so a caller never gets
    // an empty file name.
    if (path.isEmpty()) co_return std::nullopt;
    co_return path;
}

// Goes straight to the button, so a step of progress does not rebuild the texts of all rows.
void ExportPage::progress(double share) { _start->setShare(share); }

// The click handler does not wait for the export; the task runs on by itself under this label.
void ExportPage::startExport() { detach(_p->_startExport(), QStringLiteral("export bills")); }

// Reached from both the result row and its "View" button. The path has to go through
// fromLocalFile: read as a plain URL, "C:/a.csv" would have the scheme "c".
void ExportPage::startShareFile() {
    if (!_p->exportedFile()) return;
    const QUrl url = QUrl::fromLocalFile(*_p->exportedFile());
    FileOpener& o = exportFileOpener();
    if (o)
        o(url);
    else
        QDesktopServices::openUrl(url);
}

void ExportPage::openGuide() {
    detach(GotoHandler::instance().openGoto(this, exportGuideUrl()), QStringLiteral("export guide"));
}

// Edits a copy of the chosen books, so dismissing the sheet leaves the presenter's choice alone.
// The copy, the sheet pointer and the route id are shared because the callbacks run after this
// function has returned.
void ExportPage::chooseBook() {
    QPointer<ExportPage> self(this);
    auto working = std::make_shared<QList<Book>>(_p->books());
    // The actions are made before the sheet they act on, so they reach it through this holder,
    // which the builder below fills. The QPointer inside turns null once the sheet is gone.
    auto sheet = std::make_shared<QPointer<ChooseBookSheet>>();
    // openSheet returns the id only after the callbacks have captured it, so they read it through
    // the shared pointer when they run.
    auto routeId = std::make_shared<int>(0);
    QSet<qint64> ids;
    for (const Book& b : *working)
        ids.insert(b.bookid);
    ActionItem all;
    all.text = S::of().common_select_all();
    // Replaces the working list with what the sheet reports, keeping it in step with the marks on
    // screen.
    all.onPressed = [working, sheet] {
        if (!*sheet) return;
        *working = (*sheet)->selectAll();
    };
    ActionItem confirm;
    confirm.text = S::of().common_confirm();
    confirm.highlighted = true;
    confirm.onPressed = [self, working, routeId] {
        if (!self) return;
        // An export needs at least one book: the sheet stays open and the presenter is not
        // touched.
        if (working->isEmpty()) {
            functions::toast(S::of().filter_error_choose_book());
            return;
        }
        closeExportRoute(self, *routeId);
        self->_p->setBooks(*working);
    };
    ChooseBookSheet::Options o{.title = S::of().export_book(),
                               .filter = -1,
                               .single = false,
                               .initialSelection = ids,
                               .actions = QList<ActionItem>{all, confirm},
                               .onSelect = [working](const Book& b, QWidget*) {
                                   // A tap toggles the book, matched by its id. Starting from
                                   // books 1 and 2, a tap on 1 leaves 2, and a second tap gives 2,
                                   // 1, since a book chosen again goes to the end.
                                   for (qsizetype i = 0; i < working->size(); ++i)
                                       if (working->at(i).bookid == b.bookid) {
                                           working->removeAt(i);
                                           return;
                                       }
                                   working->append(b);
                               }};
    *routeId = openSheet(this, [o, sheet]() -> QWidget* {
        auto* w = new ChooseBookSheet(o);
        *sheet = w;
        return w;
    });
}

void ExportPage::chooseDateRange() {
    QPointer<ExportPage> self(this);
    auto routeId = std::make_shared<int>(0);
    // The panel hands back a whole filter in one call, so no working copy is needed; this is just
    // its starting value.
    const DateFilter start = _p->dateFilter();
    *routeId = openSheet(this, [self, routeId, start]() -> QWidget* {
        return new DateFilterPanel(start, [self, routeId](const DateFilter& f) {
            if (!self) return;
            closeExportRoute(self, *routeId);
            self->_p->setDateFilter(f);
        });
    });
}

void ExportPage::chooseBillType() {
    QPointer<ExportPage> self(this);
    auto routeId = std::make_shared<int>(0);
    // An empty optional is a valid start and a valid result, meaning that no type was tapped; it
    // is passed on as it is. Both ways the sheet can finish, "All" and Confirm, come through the
    // one callback below.
    const std::optional<QList<int>> start = _p->types();
    *routeId = openSheet(this, [self, routeId, start]() -> QWidget* {
        return new ExportBillTypeSheet(start, [self, routeId](const std::optional<QList<int>>& types) {
            if (!self) return;
            closeExportRoute(self, *routeId);
            self->_p->setTypes(types);
        });
    });
}

void ExportPage::chooseAsset() {
    QPointer<ExportPage> self(this);
    auto routeId = std::make_shared<int>(0);
    // As with the books, changes stay in this copy until Confirm.
    auto working = std::make_shared<QList<ExportPresenter::ChosenAsset>>(_p->assets());
    QSet<qint64> ids;
    for (const auto& a : *working)
        ids.insert(a.id);
    *routeId = openSheet(this, [self, routeId, working, ids]() -> QWidget* {
        auto* sheet = new ChooseAssetSheetWidget({.title = S::of().export_account(),
                                                  .filter = {.assetStatus = -1},
                                                  .multiple = true,
                                                  .multipleSelects = ids,
                                                  .onMultipleSelected = [working](const QList<Asset>& chosen) {
                                                      // Each call brings the whole selection, not one
                                                      // tapped asset, so the list is refilled: after {3,
                                                      // 5} and then {5}, only 5 is left.
                                                      working->clear();
                                                      for (const Asset& a : chosen)
                                                          working->append({a.id, a.name});
                                                  }});
        ActionItem confirm;
        confirm.text = S::of().common_confirm();
        confirm.highlighted = true;
        // Unlike the book sheet, this one accepts an empty selection and passes it on, which is
        // how a user clears the chosen accounts.
        confirm.onPressed = [self, routeId, working] {
            if (!self) return;
            closeExportRoute(self, *routeId);
            self->_p->setAssets(*working);
        };
        sheet->setActions({confirm});
        return sheet;
    });
}
