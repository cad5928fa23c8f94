/*
 * Lets the user pick one value per row for a batch of bills and hands the picks to a save. The
 * presenter's Choices is the one record of what was picked: a picker writes its result there and
 * then calls refresh, which redraws the labels and tag chips from it. Remark text reaches it
 * directly through textChanged. A held press goes through HoldFilter to clearField, which empties
 * the value again. The save button calls the presenter, which reaches the screen through the view
 * methods near the end. Picker callbacks may run after the page is gone, so they hold it through a
 * QPointer.
 */
#include "ui/parts/bill/batch/bill_batch_modify_page.h"
#include "logic/doors/bill_doors.h"

#include "core/api_configs.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/decorations.h"
#include "ui/base/navigator.h"
#include "ui/parts/account/account_widgets.h"
#include "ui/parts/bill/batch/bill_batch_operation_panel.h"
#include "ui/parts/billflag/bill_flag_dialog.h"
#include "ui/parts/category/choose_category_sheet.h"
#include "ui/parts/tags/select/bill_tags_select_widget.h"
#include "ui/parts/tags/tag_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/date_picker_widget.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/listtile/zv_listtile.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/wrap_layout.h"
#include "ui/widget/zelvo_dialog.h"
#include "ui/widget/zv_option_group.h"
#include "utils/crash/detach.h"
#include "utils/ui_hooks.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QStyleHints>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace bill_batch_modify_page_impl {

// A press held on a row (or its context menu) runs the action instead of the row's tap.
class HoldFilter : public QObject {
public:
    // The row is the parent, so the filter lives exactly as long as the widget it watches and
    // needs no delete. The single-shot timer runs only between press and release; reaching the
    // platform's hold interval is what counts as a hold.
    HoldFilter(QWidget* row, std::function<void()> onHold) : QObject(row), _row(row), _onHold(std::move(onHold)) {
        _timer.setSingleShot(true);
        _timer.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
        connect(&_timer, &QTimer::timeout, this, [this] {
            _fired = true;
            // The row forgets its press without tapping: a release outside it.
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-1, -1), QPointF(-1, -1), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            // sendEvent delivers at once and passes through this very filter. Its x of -1 fails
            // the x >= 0 test there, so the row does receive it and drops its pressed state before
            // the action runs.
            QCoreApplication::sendEvent(_row, &release);
            _onHold();
        });
        row->installEventFilter(this);
    }

protected:
    // Returning false lets the row handle the event too, so a short press still ends as an
    // ordinary tap. Only the release after a hold and the context menu event are kept from it.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != _row) return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
                _fired = false;
                _timer.start();
            }
            return false;
        case QEvent::MouseButtonRelease:
            _timer.stop();
            // The real release after a hold is swallowed here, or the row would take it as a tap
            // and open its picker right after the value was cleared. A release left of the row
            // passes through, and _fired then stays set until the next left press resets it.
            if (_fired && static_cast<QMouseEvent*>(e)->position().x() >= 0) {
                _fired = false;
                return true;
            }
            return false;
        // Runs at once without the timer. If one gesture brings both a hold and this event, the
        // second clearField finds the value already empty and shows no second toast.
        case QEvent::ContextMenu: _onHold(); return true;
        default: return false;
        }
    }

private:
    QWidget* _row;
    std::function<void()> _onHold;
    QTimer _timer;
    bool _fired = false;
};

// The two looks of a value label: accent for a chosen value, hint for an unchanged one. refresh
// switches between them.
constexpr TextFormat kChosen = textformat::body.in(TextColor::Accent);
constexpr TextFormat kUnchanged = textformat::body.in(TextColor::Hint);

} // namespace bill_batch_modify_page_impl

using bill_batch_modify_page_impl::kChosen;
using bill_batch_modify_page_impl::kUnchanged;
namespace logic = bill_batch_modify_logic;

BillBatchModifyPage::BillBatchModifyPage(int count, QList<Bill> bills, QWidget* parent)
    : BasePage(parent), _presenter(std::make_unique<BillBatchModifyPresenter>(this, count, std::move(bills))) {
    setObjectName(QStringLiteral("billBatchModifyPage"));
    account_widgets::paintCanvas(this);
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QWidget* save = ZVAppBar::buildSimpleBarAction(this, [this] { _presenter->onSave(); },
                                                   {.highLight = true, .title = s.common_save()});
    save->setObjectName(QStringLiteral("batchModifySave"));
    col->addWidget(app_theme::buildAppBar(s.batch_modify_title(), {.actions = {save}}));

    QVBoxLayout* list = page_parts::primaryScrollColumn(
        col, QMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m));

    // The header: the count on a tinted strip, then the hint.
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("batchModifyHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(metrics::space::m, metrics::space::s, metrics::space::m, metrics::space::s);
    headerRow->setSpacing(metrics::space::s);
    QLabel* countLabel =
        themedLabel(s.batch_modify_count(QString::number(_presenter->count())), textformat::body.in(TextColor::Accent));
    countLabel->setObjectName(QStringLiteral("batchModifyCount"));
    headerRow->addWidget(countLabel);
    QLabel* tip = themedLabel(s.batch_form_tip(), textformat::caption);
    tip->setObjectName(QStringLiteral("batchModifyTip"));
    headerRow->addWidget(tip, 1);
    header->setAutoFillBackground(true);
    // The colour is fixed into the palette when this runs, so it has to run again on each theme
    // change. The fill shows only because autoFillBackground paints the Window role.
    auto tint = [header] {
        QColor c = AppTheme::current().scheme.secondary;
        c.setAlphaF(0.1f);
        QPalette pal = header->palette();
        pal.setColor(QPalette::Window, c);
        header->setPalette(pal);
    };
    tint();
    AppTheme::watch(header, tint);
    list->addWidget(header);
    list->addSpacing(metrics::space::m);

    // Labels start empty; the refresh at the end of the constructor gives them their first text.
    auto valueLabel = [] {
        QLabel* l = themedLabel(QString(), kUnchanged, false);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    // Joins rows into one rounded card. With two rows, the first gets the top corners and a line
    // below, the second the bottom corners and no line. A single row, like the flag card, is first
    // and last at once and gets all four corners.
    auto addCard = [&](const QList<ZVListTile*>& rows) {
        for (int i = 0; i < rows.size(); ++i) {
            const bool first = i == 0, last = i == rows.size() - 1;
            rows[i]->setCorners(RoundCorners{.topLeft = first ? double(metrics::radius::m) : 0,
                                             .topRight = first ? double(metrics::radius::m) : 0,
                                             .bottomLeft = last ? double(metrics::radius::m) : 0,
                                             .bottomRight = last ? double(metrics::radius::m) : 0});
            rows[i]->setBottomLine(!last);
            list->addWidget(rows[i]);
        }
    };
    auto sectionTitle = [&] {
        QLabel* t = themedLabel(s.batch_form_other_info(), textformat::caption, false);
        t->setContentsMargins(metrics::space::s, metrics::space::l, 0, metrics::space::s);
        list->addWidget(t);
    };

    addCard({buildRow(Field::Book, s.batch_form_book(), valueLabel(), [this] { onChooseBook(); }),
             buildRow(Field::Category, s.batch_form_category(), valueLabel(), [this] { onChooseCategory(); })});
    sectionTitle();

    _remark = new QLineEdit;
    _remark->setObjectName(QStringLiteral("batchModifyRemark"));
    _remark->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _remark->setPlaceholderText(s.batch_form_unchanged());
    _remark->setFrame(false);
    applyFormat(_remark, textformat::body);
    _remark->setAccessibleName(s.batch_form_remark());
    // textChanged also fires when code clears the field, so clearing it from refresh or clearField
    // comes back through setRemark with an empty text, which means unchanged.
    connect(_remark, &QLineEdit::textChanged, this,
            [this](const QString& t) { logic::setRemark(_presenter->choices(), t); });
    connect(_remark, &QLineEdit::returnPressed, this, [this] { clearAllFocus(); });
    QList<ZVListTile*> other = {buildRow(Field::Remark, s.batch_form_remark(), _remark, {})};
    // With tags off, _tagChips stays null and neither map gets a tags entry. refresh tests
    // _tagChips for this reason, and other users of the row must expect null.
    if (UserApiConfigs::isTagEnabled()) {
        _tagChips = new QWidget;
        _tagChips->setObjectName(QStringLiteral("batchModifyTagChips"));
        auto* holder = new QWidget;
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(metrics::space::xs);
        h->addWidget(_tagChips, 1);
        QLabel* tagsValue = valueLabel();
        h->addWidget(tagsValue);
        // Registered by hand because buildRow only records a value widget that is itself a QLabel,
        // and here it receives the holder around the chips and the label.
        _values.insert(int(Field::Tags), tagsValue);
        other << buildRow(Field::Tags, s.batch_form_tags(), holder, [this] { onChooseTags(); });
    }
    other << buildRow(Field::Time, s.batch_form_time(), valueLabel(), [this] { onChooseTime(); });
    addCard(other);
    // The flag card sits apart without a second "Other Information" over it.
    list->addSpacing(metrics::space::l);
    addCard({buildRow(Field::Flag, s.batch_form_flag(), valueLabel(), [this] { onChooseFlag(); })});
    list->addStretch(1);

    AppTheme::watch(this, [this] { refresh(); });
    // Has to come after all rows are built: refresh reads _values and _tagChips and uses _remark
    // without a null check.
    refresh();
}

// If the page goes while a save is still running, the loading dialog would otherwise stay open
// with nobody left to close it.
BillBatchModifyPage::~BillBatchModifyPage() { closeLoading(); }

// Builds one row and records it under its field, so refresh can find its label and row() its tile.
// The remark row gets no arrow and an empty tap action, as its value is typed in place.
ZVListTile* BillBatchModifyPage::buildRow(Field f, const QString& title, QWidget* value, std::function<void()> onTap) {
    auto* trailing = new QWidget;
    auto* h = new QHBoxLayout(trailing);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(metrics::space::xs);
    h->addWidget(value, 1);
    if (f != Field::Remark) h->addWidget(buildArrowIndicator(this));
    // The remark's QLineEdit fails this cast, so it has no entry in _values and refresh treats it
    // separately.
    if (auto* l = qobject_cast<QLabel*>(value)) _values.insert(int(f), l);
    auto* tile = new ZVListTile({.title = title, .trailing = trailing, .onTap = std::move(onTap)});
    // Indexed by the Field value, so the order must match the enum: Field::Tags is 3 and gives
    // "batchRowTags". A new field needs its name at the same position, or the lookup reads the
    // wrong entry or runs past the end.
    static const char* const names[] = {"batchRowBook", "batchRowCategory", "batchRowRemark",
                                        "batchRowTags", "batchRowTime",     "batchRowFlag"};
    tile->setObjectName(QString::fromLatin1(names[int(f)]));
    tile->setAccessibleName(title);
    new bill_batch_modify_page_impl::HoldFilter(tile, [this, f] { clearField(f); });
    _rows.insert(int(f), tile);
    return tile;
}

void BillBatchModifyPage::onStart() {
    QPointer<BillBatchModifyPage> self(this);
    // A zero timer fires once control is back in the event loop, so focus set while the page is
    // being started is dropped as well. Clearing it right here would come too early for that.
    QTimer::singleShot(0, this, [self] {
        if (self) self->clearAllFocus();
    });
}

// A press that no child accepts arrives here, so a click on an empty part of the page ends editing
// of the remark.
void BillBatchModifyPage::mousePressEvent(QMouseEvent* e) {
    clearAllFocus();
    BasePage::mousePressEvent(e);
}

void BillBatchModifyPage::clearAllFocus() {
    if (QWidget* w = focusWidget()) w->clearFocus();
}

// Brings the widgets in line with the choices and changes no choice itself. Call it after any
// write to choices(), since nothing else watches them.
void BillBatchModifyPage::refresh() {
    const logic::Choices& c = _presenter->choices();
    const S& s = S::of();
    // An absent text shows "unchanged" in the hint look. A field without a label, such as tags
    // while they are off, is skipped.
    auto show = [this, &s](Field f, const std::optional<QString>& text) {
        QLabel* l = _values.value(int(f));
        if (!l) return;
        l->setText(text.value_or(s.batch_form_unchanged()));
        applyFormat(l, text ? kChosen : kUnchanged);
    };
    // A chosen book or category without a name gives an empty text rather than nullopt, so it
    // still counts as chosen and does not read "unchanged".
    show(Field::Book, c.book ? std::optional<QString>(c.book->name.value_or(QString())) : std::nullopt);
    show(Field::Category, c.category ? std::optional<QString>(c.category->name.value_or(QString())) : std::nullopt);
    show(Field::Time, c.time ? std::optional<QString>(logic::formatDateTime(*c.time)) : std::nullopt);
    // Tests whether a flag is present, not its value: a chosen 0 shows its own text, while only an
    // absent flag shows "unchanged".
    show(Field::Flag, c.flag ? std::optional<QString>(logic::flagText(*c.flag)) : std::nullopt);
    if (_tagChips) {
        // A widget can hold only one layout, so the old one must go before the new wrap layout is
        // installed. Deleting a layout leaves its widgets alive, which is why the chips are
        // deleted separately.
        delete _tagChips->layout();
        for (QWidget* w : _tagChips->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            delete w;
        auto* wrap = new ZVWrapLayout(metrics::space::xs, metrics::space::xs, _tagChips);
        wrap->setContentsMargins(0, 0, 0, 0);
        if (c.tags)
            for (const Tag& t : *c.tags)
                wrap->addWidget(new TagWidget({.tag = t}));
        // Chips and label take turns in the row: chips when tags are chosen, otherwise the label
        // with the "unchanged" text set below.
        _tagChips->setVisible(bool(c.tags));
        if (QLabel* l = _values.value(int(Field::Tags))) l->setVisible(!c.tags);
        show(Field::Tags, std::nullopt);
    }
    // Only an absent remark is pushed back to the field. A present one came from the field, and
    // setting it again while the user types would move the cursor.
    if (!c.remark && !_remark->text().isEmpty()) _remark->clear();
}

void BillBatchModifyPage::clearField(Field f) {
    logic::Choices& c = _presenter->choices();
    const S& s = S::of();
    // Set only when the field held a value, so it also tells, after the switch, whether anything
    // was cleared.
    std::optional<QString> toast;
    switch (f) {
    case Field::Book:
        if (c.book) toast = s.batch_book_cleared();
        c.book.reset();
        break;
    case Field::Category:
        if (c.category) toast = s.batch_category_cleared();
        c.category.reset();
        break;
    case Field::Remark:
        if (c.remark) toast = s.batch_remark_cleared();
        c.remark.reset();
        _remark->clear();
        break;
    case Field::Tags:
        if (c.tags) toast = s.batch_tags_cleared();
        c.tags.reset();
        break;
    case Field::Time:
        if (c.time) toast = s.batch_time_cleared();
        c.time.reset();
        break;
    case Field::Flag:
        if (c.flag) toast = s.batch_flag_cleared();
        c.flag.reset();
        break;
    }
    if (!toast) return;
    refresh();
    functions::toast(*toast);
}

// Tells the user why a picker does not open; its only button closes it. The dialog is not waited
// for, so the caller returns straight away.
void BillBatchModifyPage::showMultipleTypes(const QString& message) {
    platform_utils::DialogReactOptions o;
    o.withCancel = false;
    o.confirmText = S::of().common_close();
    detach(platform_utils::showDialogReact(this, S::of().common_tips(), message, std::move(o)),
           QStringLiteral("batch modify types"));
}

void BillBatchModifyPage::onChooseBook() {
    if (_presenter->hasMultipleTypes()) {
        showMultipleTypes(S::of().batch_multiple_types_no_book_change());
        return;
    }
    // The book picker is supplied from elsewhere through billDoors; while none is set, the tap
    // does nothing.
    if (!billDoors().chooseBook) return;
    QPointer<BillBatchModifyPage> self(this);
    const auto& chosen = _presenter->choices().book;
    // With no book chosen the fallback passed is -2 here but -1 in onChooseCategory, so the two
    // cannot share one value unchecked.
    billDoors().chooseBook(this, S::of().batch_choose_book(), chosen ? chosen->bookid : -2,
                           [self](const Book& b, QWidget* sheet) {
                               // The sheet is closed before the page is checked, so it goes away
                               // even when the page is already gone.
                               if (sheet)
                                   if (auto* nav = Navigator::of(sheet)) nav->closeRouteOf(sheet);
                               if (!self) return;
                               // Picking a different book may also drop the chosen category, so
                               // the full refresh is needed to update both rows.
                               logic::chooseBook(self->_presenter->choices(), b);
                               self->refresh();
                               self->clearAllFocus();
                           });
}

void BillBatchModifyPage::onChooseCategory() {
    if (_presenter->hasMultipleTypes()) {
        showMultipleTypes(S::of().batch_multiple_types_no_category());
        return;
    }
    QPointer<BillBatchModifyPage> self(this);
    // The callback needs the route number, but openSheet returns it only after being given the
    // builder. The shared int bridges this: it is 0 at first, gets the number once openSheet
    // returns, and is read when the user picks.
    auto route = std::make_shared<int>(0);
    const auto& book = _presenter->choices().book;
    const qint64 bookId = book ? book->bookid : -1;
    // One type is enough for the sheet because mixed selections have already been turned away
    // above.
    const int type = logic::categoryTypeOf(_presenter->bills());
    *route = openSheet(this, [self, route, bookId, type] {
        return new ChooseCategorySheetWidget({.title = S::of().choose_category(),
                                              .onSelect =
                                                  [self, route](const Category& c, const std::optional<Book>&) {
                                                      if (!self) return;
                                                      if (auto* nav = Navigator::of(self)) nav->closeRoute(*route);
                                                      self->_presenter->choices().category = c;
                                                      self->refresh();
                                                      self->clearAllFocus();
                                                  },
                                              .bookId = bookId,
                                              .type = type,
                                              .mode = 2,
                                              .canChangeBook = false});
    });
}

void BillBatchModifyPage::onChooseTags() {
    QPointer<BillBatchModifyPage> self(this);
    // Each change in the selector is written at once, with no closing step here. Removing the last
    // tag makes the list empty, which setTags turns back into unchanged.
    BillTagsSelectWidget::open(this, {.initTags = _presenter->choices().tags.value_or(QList<Tag>()),
                                      .onChange =
                                          [self](const QList<Tag>& tags) {
                                              if (!self) return;
                                              logic::setTags(self->_presenter->choices(), tags);
                                              self->refresh();
                                          },
                                      .showStatus = false});
}

void BillBatchModifyPage::onChooseTime() {
    QPointer<BillBatchModifyPage> self(this);
    auto route = std::make_shared<int>(0);
    // Shared by confirm and cancel. Confirm stores the time first and then closes; cancel only
    // closes, so the current time used as a start value is not taken over unless confirmed.
    auto close = [self, route] {
        if (self)
            if (Navigator* nav = Navigator::of(self)) nav->closeRoute(*route);
        if (self) self->clearAllFocus();
    };
    const QDateTime start = _presenter->choices().time.value_or(QDateTime::currentDateTime());
    *route = openSheet(this,
                       [self, start, close]() -> QWidget* {
                           return new DatePickerWidget({.initialDateTime = start,
                                                        .enableTime = true,
                                                        .showQuickSelect = true,
                                                        .onConfirm =
                                                            [self, close](const QDateTime& picked) {
                                                                if (self) {
                                                                    self->_presenter->choices().time = picked;
                                                                    self->refresh();
                                                                }
                                                                close();
                                                            },
                                                        .onCancel = close});
                       },
                       {.isFullHeight = true});
}

void BillBatchModifyPage::onChooseFlag() {
    QPointer<BillBatchModifyPage> self(this);
    // The dialog gets 0 both for an unchanged flag and for a chosen 0, so it opens the same way in
    // both cases.
    const int flags = _presenter->choices().flag.value_or(0);
    openSheet(this, [self, flags]() -> QWidget* {
        return new BillFlagDialog({.flags = flags, .onResult = [self](bool on, int f) {
                                       if (!self) return;
                                       // Switching off stores 0, which is a real choice and is
                                       // sent with the change; it does not mean unchanged. For
                                       // example, on with f = 2 stores 2, while off stores 0
                                       // whatever f is. Only clearField makes the flag absent
                                       // again.
                                       self->_presenter->choices().flag = on ? f : 0;
                                       self->refresh();
                                       self->clearAllFocus();
                                   }});
    });
}

void BillBatchModifyPage::showCategoryRequired() {
    platform_utils::DialogReactOptions o;
    // A click beside the dialog does not dismiss it, so the user has to confirm the message. The
    // choices stay as they are for another try.
    o.barrierDismissible = false;
    o.withCancel = false;
    o.confirmText = S::of().common_confirm();
    detach(platform_utils::showDialogReact(this, S::of().common_tips(), S::of().batch_book_category_required(),
                                           std::move(o)),
           QStringLiteral("batch modify category required"));
}

void BillBatchModifyPage::askCode(QString title, QString msgPrefix, std::function<void()> onConfirmed) {
    showConfirmCodeDialog(this, std::move(onConfirmed), {.msgPrefix = std::move(msgPrefix), .title = std::move(title)});
}

void BillBatchModifyPage::showLoading() {
    // Closes an earlier dialog first, as overwriting its close function would leave that dialog
    // open for good.
    closeLoading();
    _closeLoading = bill_batch_ui::openLoading(this);
}

void BillBatchModifyPage::closeLoading() {
    // The member is emptied before the call, so a repeated call, or one made while the dialog is
    // closing, finds nothing to do. The presenter, showLoading and the destructor can therefore
    // all call it freely.
    if (auto f = std::exchange(_closeLoading, {})) f();
}

void BillBatchModifyPage::closePage() {
    // Closing the route may end the page's life, so nothing here touches the page afterwards.
    if (auto* nav = Navigator::of(this)) nav->closeRouteOf(this);
}
