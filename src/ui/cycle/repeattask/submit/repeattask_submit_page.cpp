/*
 * Lets the user fill in or edit a repeating bill task, with the presenter's form as the one place
 * where the choices are kept. Tapping a row opens a sheet, picker or dialog whose callback writes
 * into the form, directly or through a presenter method, and repaintRows then derives the row
 * texts from it. Saving asks the presenter to build a task, shows a refusal as a toast or submits
 * the task, and closes the page on success. Suspending and deleting are offered when a task is
 * being edited.
 */
#include "ui/cycle/repeattask/submit/repeattask_submit_page.h"

#include "bean/bill.h"
#include "core/api_configs.h"
#include "core/server_host_config.h"
#include "core/upload/file_item.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/cycle/bill_flag_setting_widget.h"
#include "ui/cycle/repeattask/repeat_task_utils_logic.h"
#include "ui/cycle/repeattask/submit/bill_money_input_dialog.h"
#include "ui/cycle/repeattask/widget/repeat_picker.h"
#include "ui/parts/asset/choose_asset_sheet_widget.h"
#include "ui/parts/book/choose_book_sheet.h"
#include "ui/parts/category/choose_category_sheet.h"
#include "ui/parts/image/image_panel_widget.h"
#include "ui/parts/tags/tag_select_list_tile.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/zv_button_secondary.h"
#include "ui/widget/date_picker_widget.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/text_editing_controller.h"
#include "ui/widget/timepicker/compat_date_picker.h"
#include "ui/widget/zelvo_dialog.h"
#include "ui/widget/zv_option_edittext.h"
#include "ui/widget/zv_option_item.h"
#include "ui/widget/zv_process_button.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"
#include "utils/date_utils.h"
#include "utils/ui_hooks.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace repeattask_submit_page_impl {

// Wait between onStart and loading the stored task.
constexpr int kFormStoredDelayMs = 250;
constexpr int kFormRemarkLength = 100;
// Bounds the date pickers through formLatestDay.
constexpr int kFormYearsAhead = 100;

void formCloseRoute(const QWidget* w, int id) {
    if (Navigator* nav = Navigator::of(w)) nav->closeRoute(id);
}

// The upper bound is the first day of a year, not the same day a century on: any day in 2030 gives
// 1 January 2130 at the start of the day.
QDateTime formLatestDay() {
    const QDate today = QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date();
    return QDate(today.year() + kFormYearsAhead, 1, 1).startOfDay();
}

// The category is left out because repaintRows appends the chosen one itself.
QString formTypeTitle(int type) { return Bill::getBillTitle(type, {.withCategory = false}); }

} // namespace repeattask_submit_page_impl

using namespace repeattask_submit_page_impl;

// Members are initialised in the order they are declared, and _remark starts from _p->form.remark,
// so _p has to come before _remark in the class. The rows are added empty and get their texts from
// the repaintRows call at the end.
RepeatTaskSubmitPage::RepeatTaskSubmitPage(std::optional<RepeatTask> task, QWidget* parent)
    : BasePage(parent), _p(std::make_unique<RepeatTaskSubmitPresenter>(std::move(task))),
      _remark(std::make_shared<TextEditingController>(_p->form.remark)) {
    setObjectName(QStringLiteral("repeatTaskSubmitPage"));
    setFocusPolicy(Qt::StrongFocus);
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QList<QWidget*> actions;
    // Callbacks given to child widgets hold this guarded pointer and test it, since it turns null
    // when the page is destroyed.
    QPointer<RepeatTaskSubmitPage> self(this);
    if (_p->editing()) {
        QWidget* del = ZVAppBar::buildSimpleBarAction(this,
                                                      [self] {
                                                          if (self) self->startDelete();
                                                      },
                                                      {.title = s.common_delete(), .tooltips = s.common_delete()});
        del->setObjectName(QStringLiteral("repeatTaskDelete"));
        actions << del;
    }
    col->addWidget(new ZVAppBar({.title = s.repeattask_list_title(), .actions = actions, .withDivider = true}));
    QVBoxLayout* v = page_parts::primaryScrollColumn(
        col, QMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::l));
    v->setSpacing(0);
    // An invisible target of zero size: hideKeyboard gives it the focus to take it away from the
    // text fields.
    _keyboardSink = new QWidget(this);
    _keyboardSink->setFocusPolicy(Qt::ClickFocus);
    _keyboardSink->setFixedSize(0, 0);

    // The name given to addRow is the key under which repaintRows finds the row and its value
    // label, so the two must be changed together.
    addRow(
        v, QStringLiteral("start"), s.repeattask_start_date(), [this] { chooseStart(); },
        s.repeattask_start_date_hint());
    addRow(v, QStringLiteral("repeat"), s.repeattask_repeat(), [this] { chooseRule(); });
    addRow(
        v, QStringLiteral("end"), s.repeattask_end(), [this] { chooseEnd(); }, s.repeattaks_end_by_date_include());
    v->addSpacing(metrics::space::m);
    addRow(v, QStringLiteral("book"), s.repeattask_book(), [this] { chooseBook(); });
    addRow(v, QStringLiteral("type"), s.repeattask_type_and_category(), [this] { chooseType(); });
    v->addSpacing(metrics::space::m);
    addRow(v, QStringLiteral("source"), s.repeattask_from_account(), [this] { chooseAccount(true); });
    addRow(v, QStringLiteral("target"), s.repeattask_in_account(), [this] { chooseAccount(false); });
    addRow(v, QStringLiteral("amount"), s.repeattask_money(), [this] { enterAmount(); });
    _hint = themedLabel(QString(), textformat::caption);
    _hint->setObjectName(QStringLiteral("repeatTaskMoneyHint"));
    _hint->setAlignment(Qt::AlignRight);
    _hint->setContentsMargins(0, metrics::space::xs, 0, metrics::space::xs);
    v->addWidget(_hint);
    v->addSpacing(metrics::space::m);
    // The row exists only when bill times are switched on, which is why repaintRows looks for the
    // "time" key before setting it.
    if (UserApiConfigs::isBillTimeOpen()) addRow(v, QStringLiteral("time"), s.bill_time(), [this] { chooseTime(); });
    auto* remark = new OptionEditItem({.title = s.bill_remark_title(),
                                       .controller = _remark,
                                       .maxLength = kFormRemarkLength,
                                       .hint = s.common_click_to_input(),
                                       .maxLines = 1});
    remark->setObjectName(QStringLiteral("repeatTaskRemark"));
    if (remark->lineEdit()) remark->lineEdit()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Typed text goes straight into the form. No repaint is needed because the field already shows
    // it.
    connect(_remark.get(), &TextEditingController::textChanged, this,
            [this](const QString& t) { _p->form.remark = t; });
    v->addWidget(remark);
    if (UserApiConfigs::isTagEnabled()) {
        auto* tags = new SelectTagsListTile({.tags = _p->form.tags, .onChange = [self](const QList<Tag>& t) {
                                                 if (self) self->_p->form.tags = t;
                                             }});
        tags->setObjectName(QStringLiteral("repeatTaskTags"));
        v->addWidget(tags);
    }
    if (UserApiConfigs::isBillFlagOpen()) {
        // The callback takes the new flags from its second argument and ignores the first. Unlike
        // the tags callback it repaints the rows afterwards.
        auto* flags = new BillFlagSettingWidget(_p->form.flags, _p->form.type, [self](bool, int f) {
            if (!self) return;
            self->_p->form.flags = f;
            self->repaintRows();
        });
        v->addWidget(flags);
    }
    QList<FileItemPtr> images;
    // The task, its data and its image list can each be missing, and then the strip starts empty.
    // Stored images are passed on by key alone, without a local file.
    if (_p->task() && _p->task()->data && _p->task()->data->images)
        for (const QString& key : *_p->task()->data->images) {
            auto item = std::make_shared<FileItem>();
            item->fileKey = key;
            item->type = 1;
            item->status = FileItem::STATUS_NONE;
            images << item;
        }
    // The strip is built even when bill images are switched off, because save() reads the image
    // keys from it in either case. Only the row that shows and hides it depends on the setting.
    _strip = new ImagePanelWidget({.images = images});
    _strip->setObjectName(QStringLiteral("repeatTaskImages"));
    if (UserApiConfigs::isBillImageOpen()) {
        auto* box = new QWidget;
        auto* boxRow = new QHBoxLayout(box);
        boxRow->setContentsMargins(0, 0, 0, 0);
        boxRow->addWidget(ImagePanelWidget::buildImageIndicator(this, _strip, false));
        auto* imagesRow = new OptionItem(s.bill_image_title(), box, {.onTap = [self] {
                                             if (!self) return;
                                             self->hideKeyboard();
                                             self->_strip->setVisible(!self->_strip->isVisible());
                                         }});
        imagesRow->setAccessibleName(s.bill_image_title());
        v->addWidget(imagesRow);
    }
    v->addWidget(_strip);
    // Starts folded away; a tap on the image row flips its visibility.
    _strip->setVisible(false);

    v->addSpacing(metrics::space::xl);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(metrics::space::m);
    if (_p->editing()) {
        // The title is left empty because repaintRows sets it from the task's status.
        auto* suspend = new ProcessButton(QString(), [self] {
            if (self) self->startToggle();
        });
        suspend->setObjectName(QStringLiteral("repeatTaskSuspend"));
        _suspend = suspend;
        buttons->addWidget(suspend, 1);
    }
    auto* save = new ProcessButton(s.common_save(), [self] {
        if (self) self->save();
    });
    save->setObjectName(QStringLiteral("repeatTaskSave"));
    _save = save;
    // Next to the suspend button, a stretch of 2 against 1 gives saving the larger share of the
    // width.
    buttons->addWidget(save, 2);
    v->addLayout(buttons);
    v->addStretch(1);
    // Changes made inside the presenter arrive through this signal, while callbacks that write to
    // the form themselves call repaintRows on their own.
    connect(_p.get(), &RepeatTaskSubmitPresenter::changed, this, [this] { repaintRows(); });
    repaintRows();
}

RepeatTaskSubmitPage::~RepeatTaskSubmitPage() = default;

// Focus goes to the page itself, which accepts it through its StrongFocus policy, so no text field
// holds it at the start. Loading the stored task applies to editing alone; a new task has nothing
// to load.
void RepeatTaskSubmitPage::onStart() {
    setFocus();
    if (!_p->editing()) return;
    QPointer<RepeatTaskSubmitPage> self(this);
    // Passing the page as the timer's context drops the call if the page is destroyed within the
    // delay.
    QTimer::singleShot(kFormStoredDelayMs, this, [self] {
        if (self) self->_p->loadStored();
    });
}

// Adds a titled row with a value label and an arrow, and registers both under the name so that
// they can be repainted later. The name must be unique, since a second insert would replace the
// first entry.
OptionItem* RepeatTaskSubmitPage::addRow(QVBoxLayout* v, const QString& name, const QString& title,
                                         std::function<void()> onTap, const std::optional<QString>& subTitle) {
    QLabel* value = nullptr;
    // valueWithArrow fills in the label pointer through its first argument, so value must not be
    // used before this line.
    auto* row = new OptionItem(title, page_parts::valueWithArrow(value, textformat::body.in(TextColor::Hint)),
                               {.onTap = std::move(onTap), .subTitle = subTitle});
    row->setObjectName(QStringLiteral("repeatTaskRow_") + name);
    row->setAccessibleName(title);
    // Book, account and category names are entered by users; plain text keeps characters such as <
    // from being read as markup.
    value->setTextFormat(Qt::PlainText);
    _rows.insert(name, row);
    _values.insert(name, value);
    v->addWidget(row);
    return row;
}

// Gives null for a name that was not added, for example "time" while bill times are switched off.
OptionItem* RepeatTaskSubmitPage::row(const QString& name) const { return _rows.value(name); }

// An unknown name gives an empty text, the same as a label with nothing in it.
QString RepeatTaskSubmitPage::valueOf(const QString& name) const {
    QLabel* l = _values.value(name);
    return l ? l->text() : QString();
}

QWidget* RepeatTaskSubmitPage::saveButton() const { return _save; }

// When missing is true the given text is ignored and the placeholder appears in the hint colour.
// Unknown names are skipped without a word.
void RepeatTaskSubmitPage::setValue(const QString& name, const QString& text, bool missing) {
    QLabel* l = _values.value(name);
    if (!l) return;
    l->setText(missing ? S::of().common_to_select() : text);
    bindText(l, textformat::body.in(missing ? TextColor::Hint : TextColor::Main));
}

// Rewrites every value from the form and the presenter, so it can be called after any change and
// as often as needed. It changes widgets and leaves the form alone.
void RepeatTaskSubmitPage::repaintRows() {
    const S& s = S::of();
    const RepeatTaskSubmitPresenter::Form& f = _p->form;
    // An empty start string counts as missing, just like no start at all.
    setValue(QStringLiteral("start"), f.start.value_or(QString()), !f.start || f.start->isEmpty());
    setValue(QStringLiteral("repeat"), f.rule ? repeat_task_utils::getRepeatDescription(*f.rule) : QString(), !f.rule);
    // Passed as present even without an end, since getRepeatEnd has a text for a task that never
    // ends.
    setValue(QStringLiteral("end"), repeat_task_utils::getRepeatEnd(f.end), false);
    // The note that the end day is included makes sense for an end by date, so it is hidden for a
    // count and for no end.
    if (QLabel* included = _rows.value(QStringLiteral("end"))->subTitleLabel())
        included->setVisible(f.end && f.end->byDate());
    setValue(QStringLiteral("book"), f.book ? f.book->name.value_or(QString()) : QString(), !f.book);
    QString type = formTypeTitle(f.type);
    // A category is joined to the type title with a hyphen; without one the title stands alone and
    // the row does not count as missing.
    if (f.category) type += QLatin1Char('-') + f.category->name.value_or(QString());
    setValue(QStringLiteral("type"), type, false);
    const bool transfer = RepeatTaskSubmitPresenter::isTransfer(f.type);
    // The same row serves three roles: the receiving account for income (type 1), the paying side
    // of a transfer, and the account of any other bill.
    if (OptionItem* source = _rows.value(QStringLiteral("source")))
        source->titleLabel()->setFullText(f.type == 1 ? s.repeattask_target_account()
                                          : transfer  ? s.repeattask_out_account()
                                                      : s.repeattask_from_account());
    // A second account applies to transfers alone. The value of the hidden row is still set below,
    // which does no harm.
    _rows.value(QStringLiteral("target"))->setVisible(transfer);
    const QPair<double, double> amounts = _p->moneyForAsset();
    // A missing account gives an empty text, which setValue replaces with the placeholder. A zero
    // amount shows the bare name; an account Cash with an amount shown as 20 reads Cash(+20) when
    // plus is set and Cash(-20) otherwise.
    auto accountText = [this](const std::optional<Asset>& a, double amount, bool plus) {
        if (!a) return QString();
        if (amount == 0) return a->name;
        return a->name + QLatin1Char('(') + (plus ? QLatin1Char('+') : QLatin1Char('-')) + _p->showMoney(amount) +
               QLatin1Char(')');
    };
    // Income adds to the account in the source row, so type 1 gets the plus sign there; the target
    // of a transfer always receives.
    setValue(QStringLiteral("source"), accountText(f.source, amounts.first, f.type == 1), !f.source);
    setValue(QStringLiteral("target"), accountText(f.target, amounts.second, true), !f.target);
    setValue(QStringLiteral("amount"), _p->showMoney(f.total), false);
    if (_values.contains(QStringLiteral("time"))) setValue(QStringLiteral("time"), f.time.value_or(QString()), !f.time);
    const std::optional<QString> hint = _p->moneyHint();
    // Hidden without a hint, so the label's old text may stay in place. The note about several
    // currencies goes on a second line below the hint.
    _hint->setVisible(hint.has_value());
    if (hint)
        _hint->setText(*hint + (_p->multipleCurrencyHint() ? QLatin1Char('\n') + s.repeattask_multiple_currency_hint()
                                                           : QString()));
    if (auto* save = qobject_cast<ProcessButton*>(_save)) save->setLoading(_p->saving());
    // The button is created when editing, and the cast of a null pointer gives null, so a new task
    // skips this block.
    if (auto* suspend = qobject_cast<ProcessButton*>(_suspend)) {
        // A task without a status counts as active (1); only 0 means suspended.
        const bool suspended = _p->task() && _p->task()->status.value_or(1) == 0;
        suspend->setTitle(suspended ? s.status_suspend() : s.repeattask_suspend());
        suspend->setLoading(_p->toggling());
    }
}

void RepeatTaskSubmitPage::hideKeyboard() { _keyboardSink->setFocus(); }

void RepeatTaskSubmitPage::chooseStart() {
    hideKeyboard();
    QPointer<RepeatTaskSubmitPage> self(this);
    // The callbacks are built before openSheet returns the route id, so they share this integer
    // and read it when they run, by which time it has been filled in. The other sheets on this
    // page work the same way.
    auto route = std::make_shared<int>(0);
    auto close = [self, route] {
        if (self) formCloseRoute(self, *route);
    };
    // A missing or unreadable start gives an invalid QDate, and the picker then gets no initial
    // day.
    const QDate start = QDate::fromString(_p->form.start.value_or(QString()), Qt::ISODate);
    DatePickerOptions o{.initialDateTime = start.isValid() ? std::optional(start.startOfDay()) : std::nullopt,
                        .showQuickSelect = true,
                        .onConfirm =
                            [self, close](const QDateTime& picked) {
                                if (self) {
                                    // The form keeps the day as text, in the shape that is parsed
                                    // again as an ISO date when the picker is next opened.
                                    self->_p->form.start = date_utils::format2Date(picked);
                                    self->repaintRows();
                                }
                                close();
                            },
                        .onCancel = close,
                        .minDate = QDateTime::fromMSecsSinceEpoch(Clock::nowMs()),
                        .maxDate = formLatestDay()};
    *route = openSheet(this, [o]() -> QWidget* { return new DatePickerWidget(o); }, {.isFullHeight = true});
}

void RepeatTaskSubmitPage::chooseRule() {
    hideKeyboard();
    QPointer<RepeatTaskSubmitPage> self(this);
    RepeatTaskRepeatPicker::open(this, _p->form.rule,
                                 [self](const QString& kind, const std::optional<QStringList>& values) {
                                     if (!self) return;
                                     // The rule is replaced as a whole. A kind that comes without
                                     // values is stored with an empty list, so nothing of the
                                     // former rule's days is left over.
                                     self->_p->form.rule = RepeatConfig{kind, values.value_or(QStringList())};
                                     self->repaintRows();
                                 });
}

void RepeatTaskSubmitPage::chooseEnd() {
    hideKeyboard();
    const S& s = S::of();
    QPointer<RepeatTaskSubmitPage> self(this);
    auto route = std::make_shared<int>(0);
    // The order matters: onSelect decides by index, with 0 for no end, 1 for a date and anything
    // else for a count. The icons below follow the same order.
    const QStringList titles{s.repeattask_end_never(), s.repeattask_end_by_date(), s.repeattask_end_by_count()};
    *route = openSheet(this, [self, route, titles] {
        AbsListSheetWidget<QString> w;
        w.title = S::of().repeattask_end();
        w.data = titles;
        w.onSelect = [self, route](const QString&, int i) {
            if (!self) return;
            // This sheet is closed before a follow-up picker opens, so the two do not lie on top
            // of each other.
            formCloseRoute(self, *route);
            if (i == 0) {
                // Never ending is stored as the absence of an end, not as a special value.
                self->_p->form.end.reset();
                self->repaintRows();
            } else if (i == 1) {
                self->chooseEndDate();
            } else {
                self->chooseEndCount();
            }
        };
        const QStringList icons{ServerHostConfig::getResUrl(QStringLiteral("repeattask_end_less.svg")),
                                ServerHostConfig::getResUrl(QStringLiteral("repeattask_end_date.svg")),
                                ServerHostConfig::getResUrl(QStringLiteral("repeattask_end_count2.svg"))};
        return new SimpleOptionListSheet(w, {.options = titles, .images = icons, .selectedIndex = -1});
    });
}

void RepeatTaskSubmitPage::chooseEndDate() {
    QPointer<RepeatTaskSubmitPage> self(this);
    auto route = std::make_shared<int>(0);
    auto close = [self, route] {
        if (self) formCloseRoute(self, *route);
    };
    // An end by count has no day to show, so the date stays invalid and the picker opens without a
    // preset.
    const QDate shown =
        _p->form.end && _p->form.end->byDate() ? QDate::fromString(*_p->form.end->date, Qt::ISODate) : QDate();
    DatePickerOptions o{.initialDateTime = shown.isValid() ? std::optional(shown.startOfDay()) : std::nullopt,
                        .onConfirm =
                            [self, close](const QDateTime& picked) {
                                if (self) {
                                    // Replaces whatever end was set before, including a count: the
                                    // new end carries the day and -1 in place of a count.
                                    self->_p->form.end = RepeatEnd{date_utils::format2Date(picked), -1};
                                    self->repaintRows();
                                }
                                close();
                            },
                        .onCancel = close,
                        .minDate = QDateTime::fromMSecsSinceEpoch(Clock::nowMs()),
                        .maxDate = formLatestDay()};
    *route = openSheet(this, [o]() -> QWidget* { return new DatePickerWidget(o); }, {.isFullHeight = true});
}

void RepeatTaskSubmitPage::chooseEndCount() {
    QPointer<RepeatTaskSubmitPage> self(this);
    detach(showTextFieldAlertDialog(this, S::of().repeattask_end_by_count(), std::nullopt, std::nullopt,
                                    [self](const QString& text) {
                                        if (!self) return;
                                        // The presenter judges the typed text. A returned text is
                                        // the reason for refusing it and is shown as a toast; no
                                        // value means the count was taken.
                                        if (auto refusal = self->_p->setEndCount(text)) functions::toast(*refusal);
                                    },
                                    {.keyboardType = KeyboardType::Number}),
           QStringLiteral("repeat task end count"));
}

void RepeatTaskSubmitPage::chooseBook() {
    hideKeyboard();
    QPointer<RepeatTaskSubmitPage> self(this);
    ChooseBookSheet::open(this, {.title = S::of().title_choose_book(),
                                 .filter = -1,
                                 .initialSelectedId = _p->form.book ? _p->form.book->bookid : -2,
                                 .onSelect = [self](const Book& b, QWidget* sheet) {
                                     // The sheet is closed through its own navigator before the
                                     // page is tested, so it goes away even if the page no longer
                                     // exists.
                                     if (sheet)
                                         if (Navigator* nav = Navigator::of(sheet)) nav->closeRouteOf(sheet);
                                     if (!self) return;
                                     self->_p->form.book = b;
                                     self->repaintRows();
                                 }});
}

void RepeatTaskSubmitPage::chooseType() {
    // The category sheet that may follow is opened with the book's id, so a book has to be chosen
    // first.
    if (!_p->form.book) {
        functions::toast(S::of().repeattask_book_first());
        return;
    }
    const S& s = S::of();
    QPointer<RepeatTaskSubmitPage> self(this);
    auto route = std::make_shared<int>(0);
    // The position in this list is what the presenter's chooseType receives, so reordering the
    // titles would change which type is picked.
    const QStringList titles{s.spend(), s.income(), s.baoxiao(), s.tranfser(), s.credit_huankuan()};
    *route = openSheet(this, [self, route, titles] {
        AbsListSheetWidget<QString> w;
        w.title = S::of().str_type();
        w.data = titles;
        w.onSelect = [self, route](const QString&, int i) {
            if (!self) return;
            formCloseRoute(self, *route);
            // The presenter decides whether a category is needed: a returned category type leads
            // on to the category sheet, and no value ends the choice here.
            if (const auto categoryType = self->_p->chooseType(i)) self->chooseCategory(*categoryType);
        };
        return new SimpleOptionListSheet(w, {.options = titles, .selectedIndex = -1});
    });
}

void RepeatTaskSubmitPage::chooseCategory(int categoryType) {
    QPointer<RepeatTaskSubmitPage> self(this);
    auto route = std::make_shared<int>(0);
    // Falls back to -1 without a book. On the way through chooseType a book has been checked for
    // already.
    const qint64 bookId = _p->form.book ? _p->form.book->bookid : -1;
    *route = openSheet(this, [self, route, bookId, categoryType] {
        return new ChooseCategorySheetWidget({.title = S::of().choose_category(),
                                              .onSelect =
                                                  [self, route](const Category& c, const std::optional<Book>&) {
                                                      if (!self) return;
                                                      formCloseRoute(self, *route);
                                                      // The form holds its own immutable copy, so it does
                                                      // not depend on the sheet's object, which goes away
                                                      // with the sheet.
                                                      self->_p->form.category = std::make_shared<const Category>(c);
                                                      self->repaintRows();
                                                  },
                                              .bookId = bookId,
                                              .type = categoryType,
                                              .mode = 2});
    });
}

// One method serves both account rows, and sourceRow tells the presenter which side was picked.
// Outside transfers the title does not depend on it, as the target row is hidden then.
void RepeatTaskSubmitPage::chooseAccount(bool sourceRow) {
    hideKeyboard();
    const S& s = S::of();
    const bool transfer = RepeatTaskSubmitPresenter::isTransfer(_p->form.type);
    const QString title =
        transfer ? (sourceRow ? s.repeattask_out_account() : s.repeattask_in_account()) : s.repeattask_from_account();
    QPointer<RepeatTaskSubmitPage> self(this);
    auto route = std::make_shared<int>(0);
    *route = openSheet(this, [self, route, title, sourceRow, transfer] {
        return new ChooseAssetSheetWidget({.onChoose =
                                               [self, route, sourceRow](const std::optional<Asset>& a) {
                                                   if (!self) return;
                                                   formCloseRoute(self, *route);
                                                   // The presenter may turn the account down, and its
                                                   // text is then shown after the sheet has closed. An
                                                   // empty choice is passed on as well.
                                                   if (auto refusal = self->_p->chooseAccount(sourceRow, a))
                                                       functions::toast(*refusal);
                                               },
                                           .title = title,
                                           .filter = {.canChooseNull = !transfer}});
    });
}

void RepeatTaskSubmitPage::enterAmount() {
    QPointer<RepeatTaskSubmitPage> self(this);
    const RepeatTaskSubmitPresenter::Form& f = _p->form;
    // The dialog gets copies of the current amounts and works on them, so cancelling leaves the
    // form as it was.
    BillMoneyInputDialog::show(
        this, {.billType = f.type,
               .total = f.total,
               .signedFee = f.signedFee,
               .onConfirm =
                   [self](QPair<double, double> money) {
                       if (!self) return;
                       // The total and the signed fee are stored together, because the fee was
                       // checked against this very total.
                       self->_p->form.total = money.first;
                       self->_p->form.signedFee = money.second;
                       self->repaintRows();
                   },
               .currency = f.currency,
               .onCurrencyChange =
                   [self](const QString& code) {
                       if (!self) return;
                       // Can arrive without a confirmed amount: the dialog reports a changed
                       // currency even when it then refuses the fee or coupon. The total and fee
                       // in the form stay unchanged in that case.
                       self->_p->form.currency = code;
                       self->repaintRows();
                   },
               .showCurrency = UserApiConfigs::isMultiCurrencyOpen() && _p->currencySelectorApplies()});
}

void RepeatTaskSubmitPage::chooseTime() {
    hideKeyboard();
    QDateTime start = QDateTime::fromMSecsSinceEpoch(Clock::nowMs());
    if (_p->form.time) {
        const QStringList parts = _p->form.time->split(QLatin1Char(':'));
        // A stored "08:30" splits into two parts and opens the wheel at 8:30. Any other number of
        // parts leaves the present time in place.
        if (parts.size() == 2) start.setTime(QTime(parts[0].toInt(), parts[1].toInt()));
    }
    QPointer<RepeatTaskSubmitPage> self(this);
    auto route = std::make_shared<int>(0);
    // Holds the time while the wheel turns. It starts at the opening time, so confirming without
    // touching the wheel stores that time, and dismissing the sheet stores nothing.
    auto working = std::make_shared<QTime>(start.time());
    // Shared by the wheel's own confirmation and the button below, so both ways close the sheet
    // and write the time as two-digit hours and minutes, such as 08:30.
    auto done = [self, route, working] {
        if (!self) return;
        formCloseRoute(self, *route);
        self->_p->form.time = working->toString(QStringLiteral("HH:mm"));
        self->repaintRows();
    };
    *route = openSheet(this, [start, working, done]() -> QWidget* {
        auto* box = new QWidget;
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
        auto* wheel = new CompatTimePicker(start);
        // The box is the context of both connections, so they end together with the sheet's
        // content.
        QObject::connect(wheel, &CompatTimePicker::timeChanged, box,
                         [working](const QDateTime& d) { *working = d.time(); });
        QObject::connect(wheel, &CompatTimePicker::confirmed, box, done);
        col->addWidget(wheel);
        auto* confirm = new ZVSecondaryButton(S::of().common_confirm(), done);
        confirm->setObjectName(QStringLiteral("repeatTaskTimeConfirm"));
        col->addWidget(confirm);
        return box;
    });
}

void RepeatTaskSubmitPage::save() {
    // Ignores further taps while a save is still running.
    if (_p->saving()) return;
    const QStringList keys = _strip->getImageKeys().value_or(QStringList());
    // Holds either a text with the reason for refusing or the finished task, so nothing is
    // submitted from an incomplete form.
    auto built = _p->buildTask(keys);
    if (const QString* refusal = std::get_if<QString>(&built)) {
        functions::toast(*refusal);
        return;
    }
    repaintRows();
    // The page and the task are passed as parameters, not captured: a coroutine copies its
    // parameters into its own frame, while captures would vanish with this lambda when save()
    // returns.
    auto run = [](QPointer<RepeatTaskSubmitPage> page, RepeatTask task) -> QCoro::Task<void> {
        const bool done = co_await page->_p->submit(std::move(task));
        // A failed save leaves the page open with the entries in place. The pointer is tested
        // after the wait because the page may have been closed meanwhile.
        if (done && page) page->closePage();
    };
    detach(run(this, std::get<RepeatTask>(built)), QStringLiteral("repeat task save"));
}

void RepeatTaskSubmitPage::startToggle() {
    // Does nothing during a running toggle or without a task to act on.
    if (_p->toggling() || !_p->task()) return;
    QPointer<RepeatTaskSubmitPage> self(this);
    auto toggle = [self] {
        if (self) detach(self->_p->toggle(), QStringLiteral("repeat task toggle"));
    };
    // Resuming a suspended task happens at once, while suspending an active one asks first. A
    // missing status counts as active and so leads to the question.
    if (_p->task()->status.value_or(1) != 1) {
        toggle();
        return;
    }
    hideKeyboard();
    const S& s = S::of();
    platform_utils::DialogReactOptions o;
    o.confirmText = s.common_confirm();
    o.confirmCallback = toggle;
    detach(platform_utils::showDialogReact(this, s.common_tips(), s.repeattask_suspend_confirm(), o),
           QStringLiteral("repeat task suspend question"));
}

void RepeatTaskSubmitPage::startDelete() {
    const S& s = S::of();
    QPointer<RepeatTaskSubmitPage> self(this);
    platform_utils::DialogReactOptions o;
    o.confirmText = s.common_delete();
    o.themeColor = AppTheme::current().scheme.error;
    o.confirmCallback = [self] {
        if (!self) return;
        // Stays up when the user taps beside it, so the page underneath is not used while the
        // deletion runs.
        RouteHandle loading = showLoadingDialog(self, {}, {.cancelOnTouchOutSide = false});
        // Page and handle travel as parameters for the same reason as in save(): the coroutine
        // outlives the callback that starts it.
        auto run = [](QPointer<RepeatTaskSubmitPage> page, RouteHandle loading) -> QCoro::Task<void> {
            const bool done = co_await page->_p->deleteTask();
            // Closed whatever the outcome, and before the page, so a failed deletion does not
            // leave the page blocked.
            loading.close();
            if (done && page) page->closePage();
        };
        detach(run(self, loading), QStringLiteral("repeat task delete"));
    };
    detach(platform_utils::showDialogReact(this, s.common_tips(), s.repeattask_delete_confirm(), o),
           QStringLiteral("repeat task delete question"));
}

// Closes the route this page sits in; without a navigator the call has no effect.
void RepeatTaskSubmitPage::closePage() {
    if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
}
