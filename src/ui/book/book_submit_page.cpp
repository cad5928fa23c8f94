/*
 * Builds the form that creates or edits a book, together with its type sheet and cover sheet. The
 * page owns the widgets, the name text and the cover, while BookSubmitLogic holds the mode, start
 * day and type. Each choice opens a sheet whose callback closes it, updates the logic or the cover
 * and, for the logic, calls refreshRows to bring the rows in line. Sheets and requests can outlast
 * the page, so their callbacks hold guarded pointers and test them before use. Saving goes through
 * the logic, and the page closes only when a book comes back.
 */
#include "ui/book/book_submit_page.h"
#include "ui/widget/page_parts.h"

#include "core/network/api/book_api.h"
#include "database/book_dao.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "logic/doors/book_doors.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/book/book_invite_logic.h"
#include "ui/icons/icon_set.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/book/book_views.h"
#include "ui/parts/imagecrop/image_crop_page.h"
#include "ui/parts/imagecrop/upload_image_tips_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/datepicker/choose_date_sheet.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/image/network_image_cache.h"
#include "ui/widget/image/network_image_wrapper.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/text_editing_controller.h"
#include "ui/widget/zelvo_dialog.h"
#include "ui/widget/zv_option_edittext.h"
#include "ui/widget/zv_option_item.h"
#include "ui/widget/zv_process_button.h"
#include "utils/crash/detach.h"
#include "utils/log_categories.h"
#include "utils/time_gates.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSaveFile>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace book_submit_page {

constexpr int kTypeIcon = 32;
constexpr int kCoverColumns = 2;
// The lower bounds handed to the crop page, in width and height. The shape of the crop is set
// separately by book_covers::kCropRatio.
constexpr int kCropMinWidth = 1080;
constexpr int kCropMinHeight = 720;

// Finds the navigator from the sheet itself, so callers need no handle of the route. Without a
// navigator it does nothing.
void closeSheet(QWidget* sheet) {
    if (auto* nav = Navigator::of(sheet)) nav->closeRouteOf(sheet);
}

QIcon assetIcon(const QString& name) {
    return QIcon(QPixmap::fromImage(IconSet::renderAsset(name, QSize(48, 48), std::nullopt)));
}

// A trailing text and the right arrow.
QWidget* trailing(QLabel*& label, const TextFormat& f) { return page_parts::valueWithArrow(label, f); }

// One cover cell: a picture, the blank cover or the upload picture.
class CoverCell : public PressableWidget {
public:
    CoverCell(book_covers::Cell cell, std::function<void()> onTap) : _cell(std::move(cell)), _onTap(std::move(onTap)) {
        // The ring is inset by the same 1 pixel and has the same radius as the shape in
        // paintEvent, so both follow one outline.
        setRing({.radius = double(metrics::radius::m), .inset = QMarginsF(1, 1, 1, 1)});
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (_onTap) _onTap();
        });
        // The cell paints its content itself and has no button text, so a screen reader needs this
        // name. A plain cover is named by its address.
        setAccessibleName(_cell.kind == book_covers::CellKind::Upload  ? S::of().upload_image()
                          : _cell.kind == book_covers::CellKind::Blank ? S::of().book_cover_empty()
                                                                       : _cell.cover);
        QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // A layout asks heightForWidth only when the size policy carries this flag; without it the
        // cells would lose their proportions as the sheet gets wider.
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
    }
    bool hasHeightForWidth() const override { return true; }
    // Cuts off the fraction: a cell 160 wide is 64 high, and one 80 wide is 32 high.
    int heightForWidth(int w) const override { return int(w / 2.4785714285714286); }
    QSize sizeHint() const override { return {160, heightForWidth(160)}; }
    QSize minimumSizeHint() const override { return {80, heightForWidth(80)}; }

protected:
    // Paints the blank cover as a bordered card with a caption, and the other kinds as a picture
    // cut to the rounded shape. A picture that is not in memory yet is requested from here, with a
    // placeholder in its place, and its arrival triggers a new paint.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The border pen is 2 wide and centred on the path, so 1 pixel falls outside it; the inset
        // keeps that pixel within the widget.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath shape;
        shape.addRoundedRect(r, metrics::radius::m, metrics::radius::m);
        const ThemeData& t = AppTheme::current();
        if (_cell.kind == book_covers::CellKind::Blank) {
            p.fillPath(shape, t.cardColor);
            p.setPen(QPen(t.dividerColor, 2));
            p.drawPath(shape);
            paintText(p, rect(), S::of().book_cover_empty(), textformat::body.bold(), Qt::AlignCenter);
        } else {
            const QString url = _cell.kind == book_covers::CellKind::Upload ? Book::CUSTOM_COVER_BG() : _cell.cover;
            QPointer<CoverCell> self(this);
            const double dpr = devicePixelRatioF();
            // The width is in device pixels, so a 160 wide cell on a screen with ratio 2 asks for
            // 320 and stays sharp.
            const ImageRequest req(url, QSize(int(width() * dpr), 0));
            QImage img = NetworkImageCache::instance().peek(req);
            if (img.isNull()) {
                // The image passed in is ignored: the callback only asks for a repaint, and that
                // paint takes the picture from the cache through peek. The guard covers a cell
                // deleted while the picture loads.
                NetworkImageCache::instance().load(req, this, [self](const QImage&) {
                    if (self) self->update();
                });
                p.fillPath(shape, palette::coverPlaceholder(t.isDark()));
            } else {
                p.setClipPath(shape);
                // Fills the shape and lets the clip cut the excess. In a 160 by 64 cell the shape
                // is 158 by 62, so a square picture grows to 158 by 158 and loses 48 pixels at the
                // top and at the bottom.
                const QSizeF s = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
                p.drawImage(
                    QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height()),
                    img);
                // The clip must end here, or it would also cut the caption and the focus ring
                // drawn later.
                p.setClipping(false);
            }
            if (_cell.kind == book_covers::CellKind::Upload) {
                // Black at 60 percent over the picture keeps the caption readable on bright
                // images.
                QColor shade = Qt::black;
                shade.setAlphaF(0.6);
                p.fillPath(shape, shade);
                paintText(p, rect(), S::of().upload_image(), textformat::body.bold().in(ColorRole::ImageText),
                          Qt::AlignCenter);
            }
        }
        paintFocusRing(p);
    }

private:
    book_covers::Cell _cell;
    std::function<void()> _onTap;
};

// The cropped file's bytes under the cover's address, so the new cover shows without a download.
void cacheCover(const QString& url, const QString& file) {
    // If the cropped file cannot be opened, nothing is cached and the cover has to be loaded from
    // its address like any other.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return;
    const QString target = NetworkImageCache::instance().diskFile(url);
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place on commit, so a write that breaks
    // off leaves no half picture under the cover's address.
    QSaveFile out(target);
    if (out.open(QIODevice::WriteOnly) && out.write(in.readAll()) >= 0 && out.commit()) {
        // Closed first because Windows does not delete a file that is still open. The cropped file
        // is removed only once its copy is in place.
        in.close();
        QFile::remove(file);
        return;
    }
    qCWarning(lcUi) << "book cover: the uploaded picture could not be cached";
}

} // namespace book_submit_page

ChooseBookTypeSheet::ChooseBookTypeSheet(std::function<void(const BookType&, QWidget*)> onSelect, QWidget* parent)
    : AbsListSheetState<BookType>(
          [] {
              AbsListSheetWidget<BookType> w;
              w.title = S::of().title_book_select_type();
              return w;
          }(),
          parent),
      _onSelect(std::move(onSelect)) {
    setObjectName(QStringLiteral("chooseBookTypeSheet"));
}

// A read error gives an empty list instead of an exception, and needRefresh answers an empty list
// by asking the server.
QCoro::Task<std::optional<QList<BookType>>> ChooseBookTypeSheet::loadFromDB() {
    try {
        co_return BookTypeDao().listAll();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "book types: the local list could not be read:" << e.what();
        co_return QList<BookType>();
    }
}

// A missing or empty local list always needs the server; a filled one only when the time gate is
// open.
QCoro::Task<bool> ChooseBookTypeSheet::needRefresh(std::optional<QList<BookType>> local) {
    co_return !local || local->isEmpty() || gateOpen(gates::bookTypes);
}

// A failed request returns before the gate is stamped, so it does not count as a refresh. A failed
// local write is only logged, and the fetched list is still returned for display.
QCoro::Task<std::optional<QList<BookType>>> ChooseBookTypeSheet::loadFromAPI() {
    const APIResult r = co_await BookAPI().typeList();
    if (!r.isSuccess()) co_return std::nullopt;
    const QList<BookType> list = r.dataAs<QList<BookType>>().value_or(QList<BookType>());
    try {
        BookTypeDao().saveAll(list);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "book types: the list could not be stored:" << e.what();
    }
    gateStamp(gates::bookTypes);
    co_return list;
}

QWidget* ChooseBookTypeSheet::buildItem(const BookType& item, int) {
    auto* row = new ZVTapRow;
    row->setObjectName(QStringLiteral("bookTypeRow"));
    row->setBottomLine(true);
    row->setAccessibleName(item.name.value_or(QString()));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    h->setSpacing(metrics::space::m);
    // A type without an icon gets no placeholder, so its texts start at the row's left margin.
    if (item.icon && !item.icon->isEmpty()) {
        h->addWidget(new NetworkImageWrapper({.url = *item.icon,
                                              .width = double(book_submit_page::kTypeIcon),
                                              .height = double(book_submit_page::kTypeIcon)}));
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(metrics::space::hair);
    texts->addWidget(themedLabel(item.name.value_or(QString()), textformat::body, false));
    texts->addWidget(themedLabel(item.desc.value_or(QString()), textformat::bodySmall, true));
    h->addLayout(texts, 1);
    QPointer<ChooseBookTypeSheet> self(this);
    row->setOnTap([self, item] {
        // The sheet passes itself along and stays open; closing it is up to the receiver, as
        // chooseType does.
        if (self && self->_onSelect) self->_onSelect(item, self);
    });
    return row;
}

ChooseBookCoverSheet::ChooseBookCoverSheet(std::function<void(const QString&)> onSelect, std::function<void()> onCustom,
                                           QWidget* parent)
    : BasePage(parent), _onSelect(std::move(onSelect)), _onCustom(std::move(onCustom)) {
    setObjectName(QStringLiteral("chooseBookCoverSheet"));
    _col = new QVBoxLayout(this);
    _col->setContentsMargins(0, 0, 0, metrics::space::l);
    _col->setSpacing(metrics::space::s);
    _col->addWidget(buildSimpleSheetHeaderWidget(S::of().book_item_cover()));
    _empty = themedLabel(S::of().common_no_data(), textformat::body.in(TextColor::Hint), false);
    _empty->setObjectName(QStringLiteral("coverEmpty"));
    static_cast<QLabel*>(_empty)->setAlignment(Qt::AlignCenter);
    _empty->setMinimumHeight(metrics::size::minSheetHeight);
    _col->addWidget(_empty, 1);
    // The local covers appear at once, before any request. load replaces them later if the server
    // sends a newer list.
    show(book_covers::loadLocal());
}

void ChooseBookCoverSheet::onStart() { detach(load(), QStringLiteral("book covers")); }

// Does nothing more when the local covers are recent enough. A failed request leaves the covers
// already shown, and the guard covers a sheet closed during the wait.
QCoro::Task<void> ChooseBookCoverSheet::load() {
    QPointer<ChooseBookCoverSheet> self(this);
    const QStringList local = book_covers::loadLocal();
    if (!book_covers::needRefresh(local)) co_return;
    const std::optional<QStringList> remote = co_await book_covers::loadFromAPI();
    if (self && remote) show(*remote);
}

// Can run more than once, first with the local covers and again with the server's. Each run drops
// the old grid and builds a new one, or shows the "no data" label when there are no cells.
void ChooseBookCoverSheet::show(const QStringList& covers) {
    const QList<book_covers::Cell> cells = book_covers::cellsOf(covers);
    _cells = int(cells.size());
    // Deletion waits for the event loop, and the pointer is cleared right away so that the early
    // return for an empty list leaves no stale grid behind.
    if (_grid) _grid->deleteLater();
    _grid = nullptr;
    _empty->setVisible(cells.isEmpty());
    if (cells.isEmpty()) return;
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(metrics::space::s, 0, metrics::space::s, 0);
    grid->setSpacing(metrics::space::s);
    QPointer<ChooseBookCoverSheet> self(this);
    for (int i = 0; i < cells.size(); ++i) {
        const book_covers::Cell c = cells[i];
        auto* cell = new book_submit_page::CoverCell(c, [self, c] {
            if (!self) return;
            // The upload cell does not pick a cover. It opens the tips sheet on top of this one,
            // and only the callback of that sheet goes on to the custom upload.
            if (c.kind == book_covers::CellKind::Upload) {
                openSheet(self, [self] {
                    return new UploadImageTipsSheet([self] {
                        if (!self) return;
                        // Copied before the sheet is closed, because closing can destroy the sheet
                        // and the member callback with it.
                        auto custom = self->_onCustom;
                        book_submit_page::closeSheet(self);
                        if (custom) custom();
                    });
                });
                return;
            }
            if (self->_onSelect) self->_onSelect(c.cover);
        });
        cell->setObjectName(QStringLiteral("coverCell%1").arg(i));
        // Fills the grid row by row: with two columns, cell 3 lands in row 1, column 1, counted
        // from 0.
        grid->addWidget(cell, i / book_submit_page::kCoverColumns, i % book_submit_page::kCoverColumns);
    }
    scroll->setWidget(box);
    _grid = scroll;
    _col->addWidget(scroll, 1);
}

// Builds the rows from top to bottom: cover, type for a new book only, name, mode and start day.
// The refreshRows call at the end needs the labels created on the way, so it has to stay last.
BookSubmitPage::BookSubmitPage(std::optional<Book> editBook, bool asSheet, QWidget* parent)
    : BasePage(parent), _logic(editBook), _text(std::make_shared<TextEditingController>()) {
    setObjectName(QStringLiteral("bookSubmitPage"));
    const S& s = S::of();
    _cover = editBook ? editBook->getCover() : Book::DEFAULT_COVER();
    if (editBook) _text->setText(editBook->name.value_or(QString()));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new ZVAppBar({.closeIcon = asSheet ? std::optional<QString>(QStringLiteral("close")) : std::nullopt,
                                 .title = editBook ? s.title_book_edit() : s.title_book_new()}));
    QVBoxLayout* v = book_page::scrollColumn(
        col, QMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l));
    // The preview comes through a door that may be empty. The page then has no preview, and the
    // cover row remains the way to choose a cover.
    if (bookDoors().coverPreview) {
        _preview = bookDoors().coverPreview(_cover);
        _preview->setObjectName(QStringLiteral("bookCoverPreview"));
        _preview->setCursor(Qt::PointingHandCursor);
        // The preview has no click signal that this page uses, so its mouse release is caught in
        // eventFilter.
        _preview->installEventFilter(this);
        v->addWidget(_preview);
        v->addSpacing(metrics::space::l);
    }

    const double r = metrics::radius::m;
    // The cover row shows only the arrow. The label that trailing hands back is never filled, so
    // the pointer is dropped.
    QLabel* unused = nullptr;
    auto* coverRow = new OptionItem(s.book_item_cover(), book_submit_page::trailing(unused, textformat::body),
                                    {.onTap = [this] { chooseCover(); }, .subTitle = s.book_item_cover_hint()});
    coverRow->setObjectName(QStringLiteral("bookCoverRow"));
    coverRow->setCorners({r, r, 0, 0});
    v->addWidget(coverRow);
    // An existing book gets no type row, so _type is set only for a new book; refreshRows tests it
    // for that reason.
    if (!editBook) {
        auto* typeRow =
            new OptionItem(s.str_type(), book_submit_page::trailing(_type, textformat::body.in(TextColor::Hint)),
                           {.onTap = [this] { chooseType(); }});
        typeRow->setObjectName(QStringLiteral("bookTypeRow"));
        v->addWidget(typeRow);
    }
    _name = new OptionEditItem({.title = s.common_name(),
                                .controller = _text,
                                .maxLength = BookSubmitLogic::kMaxNameLength,
                                .hint = s.common_click_to_input(),
                                .onSubmitted = [this](const QString&) { detach(save(), QStringLiteral("book form")); },
                                .decoration = BoxDecoration{.corners = {0, 0, r, r}},
                                .maxLines = 1});
    _name->setObjectName(QStringLiteral("bookNameItem"));
    if (_name->lineEdit()) _name->lineEdit()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->addWidget(_name);
    v->addSpacing(metrics::space::m);
    auto* modeRow = new OptionItem(s.book_display_mode(),
                                   book_submit_page::trailing(_mode, textformat::body.in(TextColor::Subtitle)),
                                   {.onTap = [this] { chooseMode(); }});
    modeRow->setObjectName(QStringLiteral("bookModeRow"));
    _modeRow = modeRow;
    v->addWidget(modeRow);
    auto* dayTrailing = book_submit_page::trailing(_day, textformat::body.in(TextColor::Subtitle));
    auto* dayRow = new OptionItem(s.book_range_title(), dayTrailing, {.onTap = [this] { chooseStartDay(); }});
    dayRow->setObjectName(QStringLiteral("bookStartDayRow"));
    dayRow->setCorners({0, 0, r, r});
    auto* help = ZVAppBar::buildSimpleBarAction(
        this,
        [this] {
            const S& t = S::of();
            detach(platform_utils::showDialogReact(this, t.book_range_title(), t.book_range_hint(),
                                                   {.confirmText = t.common_close(), .withCancel = false}),
                   QStringLiteral("book range help"));
        },
        {.icon = QStringLiteral("help_outline"), .tooltips = s.book_range_title()});
    help->setObjectName(QStringLiteral("bookRangeHelp"));
    // Index 1 puts the help button behind the first item of the row's layout, ahead of the items
    // that followed it. It is inserted only if that layout is horizontal.
    if (auto* l = qobject_cast<QHBoxLayout*>(dayRow->layout())) l->insertWidget(1, help);
    _dayRow = dayRow;
    v->addWidget(dayRow);
    v->addSpacing(metrics::space::xl);
    _save = new ProcessButton(s.common_save(), [this] { detach(save(), QStringLiteral("book form")); });
    _save->setObjectName(QStringLiteral("bookSave"));
    v->addWidget(_save);
    v->addStretch(1);
    if (asSheet) setMinimumSize(metrics::size::minSheetWidth * 3 / 2, metrics::size::minSheetWidth * 3 / 2);
    refreshRows();
}

BookSubmitPage::~BookSubmitPage() = default;

// The desktop form is a sheet shown as a dialog, with a close icon and a minimum size; elsewhere
// it is pushed as a normal page.
void BookSubmitPage::show(const QWidget* context, std::optional<Book> editBook) {
    if (Responsive::isDesktop(context)) {
        openSheet(context, [editBook] { return new BookSubmitPage(editBook, true); }, {.showAsDialog = true});
    } else {
        gotoPage(context, new BookSubmitPage(editBook, false));
    }
}

QString BookSubmitPage::cover() const { return _cover.value_or(QString()); }

void BookSubmitPage::setCover(const QString& cover) {
    _cover = cover;
    // The door returns a general widget, so the cast finds out whether it can take a cover. With
    // no preview the cast gives null and only _cover changes.
    if (auto* preview = dynamic_cast<BookCoverPreview*>(_preview)) preview->setCover(cover);
}

// Returns true for the release on the preview, which stops it there; all other events go on to the
// base class.
bool BookSubmitPage::eventFilter(QObject* o, QEvent* e) {
    if (o == _preview && e->type() == QEvent::MouseButtonRelease) {
        chooseCover();
        return true;
    }
    return BasePage::eventFilter(o, e);
}

void BookSubmitPage::setName(const QString& name) { _text->setText(name); }

// Copies the state of the logic into the rows and must be called after every change to it, since
// the logic sends no signal of its own.
void BookSubmitPage::refreshRows() {
    const S& s = S::of();
    _mode->setText(BookSubmitLogic::modeTitle(_logic.mode()));
    _day->setText(ComposedTexts::bookStartDay(_logic.shownStartDay()));
    const bool day = _logic.showsStartDay();
    _dayRow->setVisible(day);
    const double r = metrics::radius::m;
    // Mode and day rows form one card. With the day row shown, the mode row rounds only its top
    // corners and draws a line below; with it hidden, as for "y", the mode row is the whole card
    // and rounds all four.
    static_cast<OptionItem*>(_modeRow)->setCorners({r, r, day ? 0.0 : r, day ? 0.0 : r});
    static_cast<OptionItem*>(_modeRow)->setBottomLine(day);
    if (_type) {
        const auto& t = _logic.type();
        _type->setText(t ? t->name.value_or(QString()) : s.common_to_select());
        applyFormat(_type, t ? textformat::body.in(TextColor::Subtitle) : textformat::body.in(TextColor::Hint));
    }
}

void BookSubmitPage::chooseMode() {
    const S& s = S::of();
    QPointer<BookSubmitPage> self(this);
    // The position in these lists is the option number passed to BookSubmitLogic::chooseMode: 0
    // monthly, 1 annual, 2 all. Titles, hints, icons and colors must keep the same order and
    // length.
    const QStringList titles{s.book_display_mode_monthly(), s.book_display_mode_annual(), s.book_display_mode_all()};
    const QStringList hints{s.book_display_mode_monthly_tips(), s.book_display_mode_annual_tips(),
                            s.book_display_mode_all_tips()};
    const QStringList icons{QStringLiteral("book_display_monthly.png"), QStringLiteral("book_display_annual.png"),
                            QStringLiteral("book_display_all.png")};
    const QList<QColor> colors{palette::optionGreen(), palette::optionBlue(), palette::optionOrange()};
    // The tap handlers are made before the sheet they have to close exists. They share this slot,
    // which the builder fills once the sheet is built.
    auto sheet = std::make_shared<QPointer<QWidget>>();
    openSheet(this, [=] {
        AbsListSheetWidget<QString> w;
        w.data = titles;
        auto* built = new SimpleOptionListSheet(w, {.options = titles, .itemBuilder = [=](int i) -> QWidget* {
                                                        return buildSheetOptionColoredItemWidget(
                                                            {.icon = book_submit_page::assetIcon(icons[i]),
                                                             .title = titles[i],
                                                             .subtitle = hints[i],
                                                             .color = colors[i],
                                                             .onTap =
                                                                 [self, sheet, i] {
                                                                     // The sheet is closed even if the page is already
                                                                     // gone; only the change to the form needs the page.
                                                                     if (*sheet) book_submit_page::closeSheet(*sheet);
                                                                     if (!self) return;
                                                                     self->_logic.chooseMode(i);
                                                                     self->refreshRows();
                                                                 },
                                                             .bottomMargin = true});
                                                    }});
        built->setObjectName(QStringLiteral("bookModeSheet"));
        *sheet = built;
        return built;
    });
}

void BookSubmitPage::chooseStartDay() {
    QPointer<BookSubmitPage> self(this);
    const int shown = _logic.shownStartDay();
    openSheet(this, [self, shown] {
        return new ChooseDateSheet({.title = S::of().book_range_title(),
                                    .selected = shown,
                                    .maxDay = BookSubmitLogic::kMaxStartDay,
                                    .onSelect = [self](int day, QWidget* sheet) {
                                        book_submit_page::closeSheet(sheet);
                                        if (!self) return;
                                        self->_logic.chooseStartDay(day);
                                        self->refreshRows();
                                    }});
    });
}

void BookSubmitPage::chooseType() {
    if (_name->lineEdit()) _name->lineEdit()->clearFocus();
    QPointer<BookSubmitPage> self(this);
    openSheet(this, [self] {
        return new ChooseBookTypeSheet([self](const BookType& t, QWidget* sheet) {
            book_submit_page::closeSheet(sheet);
            if (!self) return;
            // A type brings its own rule, so the mode text and the visibility of the day row can
            // change along with the type text.
            self->_logic.chooseType(t);
            self->refreshRows();
        });
    });
}

// The sheet reports in two ways. A picked cover closes the sheet here and is applied; a custom
// upload arrives with the sheet already closed by its own code, so only chooseImage has to start.
void BookSubmitPage::chooseCover() {
    QPointer<BookSubmitPage> self(this);
    auto sheet = std::make_shared<QPointer<QWidget>>();
    openSheet(this, [self, sheet] {
        auto* built = new ChooseBookCoverSheet(
            [self, sheet](const QString& cover) {
                if (*sheet) book_submit_page::closeSheet(*sheet);
                if (self) self->setCover(cover);
            },
            [self] {
                if (self) detach(self->chooseImage(), QStringLiteral("book cover upload"));
            });
        *sheet = built;
        return built;
    });
}

// Goes through file choice, cropping, upload and caching, and leaves the cover unchanged if the
// user cancels or a step fails. The page can disappear at each wait, so the guard is tested again
// after every one.
QCoro::Task<void> BookSubmitPage::chooseImage() {
    QPointer<BookSubmitPage> self(this);
    const QString picked = QFileDialog::getOpenFileName(this, S::of().common_tips(), QString(),
                                                        QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.bmp)"));
    // The file dialog runs its own event loop, during which the page can be closed; an empty path
    // means the user cancelled.
    if (picked.isEmpty() || !self) co_return;
    RouteHandle loading = showLoadingDialog(this);
    try {
        auto* crop = new ImageCropPage(
            picked, book_covers::kCropRatio,
            {.minWidth = book_submit_page::kCropMinWidth, .minHeight = book_submit_page::kCropMinHeight});
        // Waits until the crop page closes. No value or an empty path skips the upload.
        const std::optional<QString> cropped = co_await gotoPage4Result<QString>(this, crop);
        if (self && cropped && !cropped->isEmpty()) {
            const std::optional<QString> url = co_await book_covers::uploadCover(*cropped);
            if (self && url) {
                setCover(*url);
                book_submit_page::cacheCover(*url, *cropped);
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "book cover: the upload failed:" << e.what();
    }
    // Placed after the try block so that the loading dialog goes away on success, cancel and
    // exception alike. It is tested first because it may already have been closed.
    if (loading.isOpen()) loading.close();
}

QCoro::Task<void> BookSubmitPage::save() {
    // Without this, a second Enter would get an empty result at once and switch the loading state
    // off while the first request is still running.
    if (_logic.saving()) co_return;
    QPointer<BookSubmitPage> self(this);
    const QString name = _text->text();
    // Only moves the cursor to the field. The logic checks the name again and shows the toast.
    if (BookSubmitLogic::nameError(name) && _name->lineEdit()) _name->lineEdit()->setFocus();
    _save->setLoading(true);
    const std::optional<Book> saved = co_await _logic.save(name, _cover);
    if (!self) co_return;
    _save->setLoading(false);
    // Refused or failed: the page stays open with everything the user entered, ready for another
    // try.
    if (!saved) co_return;
    if (auto* nav = Navigator::of(this)) nav->closeRouteOf(this);
}
