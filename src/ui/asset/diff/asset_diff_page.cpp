/*
 * Asks what to do when an account's balance was changed by hand: record the difference as a bill
 * or leave it unrecorded. The presenter holds the amounts, category and flags, and each choice is
 * stored there first and then shown by rebuilding the rows. The remark lives in its own text
 * controller and is read only when the user confirms. Every outcome goes through one callback, at
 * most once: from finalCallback when a button settles it, or from the destructor when the page
 * goes away unanswered. The coroutine form wraps that callback and waits for the route to close.
 */
#include "ui/asset/diff/asset_diff_page.h"

#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/billflag/bill_flag_dialog.h"
#include "ui/parts/category/choose_category_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/text_editing_controller.h"
#include "ui/widget/zv_option_edittext.h"
#include "ui/widget/zv_option_item.h"
#include "utils/crash/detach.h"
#include "utils/zv_money_formatter.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace asset_diff_page_impl {

constexpr int kRemarkMax = 500;
constexpr int kRemarkLines = 12;

// Puts the bullet character and a space in front of the text, so a list entry needs no widget of
// its own for the mark.
QLabel* bullet(const QString& text) {
    QLabel* l = themedLabel(QStringLiteral("\u2022 ") + text, textformat::bodySmall, true);
    return l;
}

} // namespace asset_diff_page_impl

// ---- AssetDiffHintWidget

AssetDiffHintWidget::AssetDiffHintWidget(std::function<void()> onClose, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("assetDiffHint"));
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    col->setSpacing(metrics::space::s);
    auto* head = new QHBoxLayout;
    head->addWidget(themedLabel(s.common_tips(), textformat::body.bold(), false), 1);
    auto* close = new PressableWidget;
    close->setObjectName(QStringLiteral("assetDiffHintClose"));
    close->setToolTip(s.common_close());
    close->setAccessibleName(s.common_close());
    close->setFixedSize(metrics::size::icon + metrics::space::xs, metrics::size::icon + metrics::space::xs);
    auto* cl = new QHBoxLayout(close);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(new IconView({.glyph = QStringLiteral("close"), .size = metrics::space::l}), 0, Qt::AlignCenter);
    // The widget does not hide itself. Whoever passed the callback decides what closing does, and
    // an empty callback makes the button do nothing.
    QObject::connect(close, &PressableWidget::clicked, this, [onClose] {
        if (onClose) onClose();
    });
    head->addWidget(close);
    col->addLayout(head);
    col->addWidget(themedLabel(s.asset_money_diff_hint(), textformat::bodySmall, true));
    col->addWidget(themedLabel(s.common_option(), textformat::bodySmall.bold(), false));
    col->addWidget(asset_diff_page_impl::bullet(s.asset_money_diff_not_hint()));
    col->addWidget(asset_diff_page_impl::bullet(s.asset_money_diff_yes_hint()));
    AppTheme::watch(this, [this] { update(); });
}

void AssetDiffHintWidget::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.dividerColor, 1));
    p.setBrush(t.cardColor);
    // A 1-pixel pen is drawn centred on its path, so the rectangle is inset by half a pixel. In a
    // widget 100 wide the path runs from 0.5 to 99.5 and the line covers 0 to 100, with no edge
    // cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), metrics::space::s, metrics::space::s);
}

// ---- AssetDiffPage

AssetDiffPage::AssetDiffPage(double oldMoney, double newMoney, Answer answer, QWidget* parent)
    : BasePage(parent), _p(oldMoney, newMoney), _answer(std::move(answer)) {
    setObjectName(QStringLiteral("assetDiffPage"));
    setFocusPolicy(Qt::StrongFocus);
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(app_theme::buildAppBar(s.asset_money_diff_title()));
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::l);
    form->setSpacing(0);
    scroll->setWidget(body);
    col->addWidget(scroll, 1);

    QPointer<AssetDiffPage> self(this);
    // The guide exists only when the presenter wants it shown. Closing it tells the presenter
    // first and then hides the widget, which stays in the layout.
    if (_p.guideShown()) {
        _guide = new AssetDiffHintWidget([self] {
            if (!self) return;
            self->_p.closeGuide();
            self->_guide->hide();
        });
        form->addWidget(_guide);
        form->addSpacing(metrics::space::m);
    }
    form->addWidget(themedLabel(s.asset_money_diff_bill_group(), textformat::bodySmall, false));
    form->addSpacing(metrics::space::xs);
    // The rows have a layout of their own, so rebuild() can empty and refill it without touching
    // the remark field or what the user has typed there.
    _rows = new QVBoxLayout;
    _rows->setSpacing(0);
    form->addLayout(_rows);
    // The default remark is put in once, here. Later changes of category or flags do not overwrite
    // the text.
    _remarkText = std::make_shared<TextEditingController>(_p.defaultRemark());
    _remark = new OptionEditItem({.title = s.bill_remark_title(),
                                  .controller = _remarkText,
                                  .maxLength = asset_diff_page_impl::kRemarkMax,
                                  .hint = s.input_bill_remark_hint(),
                                  .maxLines = asset_diff_page_impl::kRemarkLines,
                                  .showClear = true});
    _remark->setObjectName(QStringLiteral("assetDiffRemark"));
    form->addWidget(_remark);
    form->addSpacing(metrics::space::xl);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(metrics::space::m);
    QPushButton* no = buildSheetBtn(
        s.asset_money_diff_no(),
        [self] {
            if (self) self->confirmResult(false);
        },
        true);
    no->setObjectName(QStringLiteral("assetDiffNo"));
    QPushButton* yes = buildSheetBtn(s.asset_money_diff_yes(), [self] {
        if (self) self->confirmResult(true);
    });
    yes->setObjectName(QStringLiteral("assetDiffYes"));
    buttons->addWidget(no, 1);
    buttons->addWidget(yes, 1);
    form->addLayout(buttons);
    form->addStretch(1);
    // Needs the rows layout made above. It shows what the presenter knows so far, and onStart()
    // rebuilds once the initial data is loaded.
    rebuild();
}

// Opens the page without waiting and reports through the callback. The new amount comes before the
// old one here, the reverse of the constructor and of ask(). Both are doubles, so the compiler
// will not notice a swap.
void AssetDiffPage::show(const QWidget* context, Answer answer, double newMoney, double oldMoney) {
    auto build = [answer, newMoney, oldMoney] { return new AssetDiffPage(oldMoney, newMoney, answer); };
    if (Responsive::isDesktop(context)) {
        openSheet(context, build, {.showAsDialog = true});
        return;
    }
    gotoPage(context, build());
}

AssetDiffPage::~AssetDiffPage() {
    // Gone without an answer: the editor saves nothing.
    if (!_answered && _answer) _answer(AssetDiffAnswer{});
}

// Resolves to a default answer when there is no navigator, when nothing was opened, or when the
// page is left without a decision. Callers therefore get a value on each of these paths and need
// no separate error case.
QCoro::Task<AssetDiffAnswer> AssetDiffPage::ask(const QWidget* context, double oldMoney, double newMoney) {
    // The answer is kept when the page gives it; the wait ends when its route is closed.
    auto result = std::make_shared<AssetDiffAnswer>();
    QPointer<Navigator> nav = Navigator::of(context);
    if (!nav) co_return AssetDiffAnswer{};
    auto build = [result, oldMoney, newMoney] {
        // The result is shared because the page and this coroutine both need it and either may
        // finish first. The callback holds its own reference and never points into the coroutine.
        return new AssetDiffPage(oldMoney, newMoney, [result](const AssetDiffAnswer& a) { *result = a; });
    };
    const int id =
        Responsive::isDesktop(context) ? openSheet(context, build, {.showAsDialog = true}) : nav->push(build());
    // An id of 0 is taken as nothing opened, so there would be no route to wait for. The navigator
    // is tested again because opening the page runs other code in between.
    if (!id || !nav) co_return AssetDiffAnswer{};
    co_await nav->closed(id);
    // Only the shared result is used after the wait, so it does not matter whether the context
    // widget still exists.
    co_return *result;
}

void AssetDiffPage::onStart() {
    setFocus(Qt::OtherFocusReason);
    QPointer<AssetDiffPage> self(this);
    // A zero timer puts the loading off until control is back in the event loop, so starting the
    // page is not held up by it. The rows are then rebuilt with the loaded values.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->_p.loadInitData();
        self->rebuild();
    });
}

// Replaces all the rows with new ones made from the presenter. It has to be called after each
// change to the presenter that a row shows, since the rows do not follow it by themselves.
void AssetDiffPage::rebuild() {
    const S& s = S::of();
    QPointer<AssetDiffPage> self(this);
    // takeAt() hands over the layout item but not its widget, so the two are released separately.
    // The widget is deleted later in case one of its own handlers is still running, and hidden now
    // because it would otherwise stay visible until then.
    while (QLayoutItem* item = _rows->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    auto row = [this](const QString& title, const QString& value, TextFormat f, std::function<void()> onTap) {
        auto* v = new ElidedLabel(value);
        v->setObjectName(QStringLiteral("rowValue"));
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        bindText(v, f);
        auto* r = new OptionItem(title, v, {.onTap = std::move(onTap)});
        // rowValue() and hasRow() find a row by this property and its value by the object name set
        // above, so these names must change together.
        r->setProperty("rowTitle", title);
        r->setAccessibleName(title + QStringLiteral(": ") + value);
        _rows->addWidget(r);
    };
    const int type = _p.billType();
    row(s.asset_money_diff_bill_value(), date_utils::formatMoney(_p.difference().value()),
        textformat::body.in(type == 1 ? ColorRole::AmountGreen : ColorRole::AmountRed), {});
    // Picks the row just added, so this block must directly follow the call that adds the
    // difference and come before any other row. The type is captured by value, and a later rebuild
    // makes a new label with its own watcher.
    if (auto* last = _rows->itemAt(_rows->count() - 1)->widget()) {
        // The difference in the colour of its bill type, as the user's colour switch gives it.
        auto* v = last->findChild<ElidedLabel*>(QStringLiteral("rowValue"));
        AppTheme::watch(v, [v, type] {
            QPalette pal = v->palette();
            pal.setColor(QPalette::WindowText, rowpaint::amountColor(type));
            v->setPalette(pal);
        });
    }
    // Type 1 is shown as income and any other value as spending, the same split as for the colour
    // above.
    row(s.str_type(), type == 1 ? s.income() : s.spend(), textformat::body, {});
    const std::optional<Category>& c = _p.category();
    // The book's name is put before the category's, so category Food in book Home reads
    // "Home-Food". A book without a name falls back to the general word for a book.
    const QString cate = c ? _p.book().name.value_or(s.book()) + QStringLiteral("-") + c->name.value_or(QString())
                           : s.common_not_select();
    row(s.category(), cate, c ? textformat::body : textformat::body.in(TextColor::Hint), [self] {
        if (self) self->chooseCategory();
    });
    // When flags are not offered the row is left out entirely instead of being shown empty, so
    // hasRow() returns false for it.
    if (_p.flagsOffered()) {
        const QString flag = _p.flagText();
        row(s.bill_flag_title(), flag.isEmpty() ? s.common_not_select() : flag,
            flag.isEmpty() ? textformat::body.in(TextColor::Hint) : textformat::body, [self] {
                if (self) self->openBillFlagDialog();
            });
    }
}

// Gives the whole text even where the label shows it shortened. An unknown title gives an empty
// string, and so does a row whose value is empty. Use hasRow() to tell the two apart.
QString AssetDiffPage::rowValue(const QString& title) const {
    for (int i = 0; i < _rows->count(); ++i) {
        QWidget* w = _rows->itemAt(i)->widget();
        if (w && w->property("rowTitle").toString() == title)
            if (auto* v = w->findChild<ElidedLabel*>(QStringLiteral("rowValue"))) return v->fullText();
    }
    return {};
}

bool AssetDiffPage::hasRow(const QString& title) const {
    for (int i = 0; i < _rows->count(); ++i) {
        QWidget* w = _rows->itemAt(i)->widget();
        if (w && w->property("rowTitle").toString() == title) return true;
    }
    return false;
}

void AssetDiffPage::chooseCategory() {
    QPointer<AssetDiffPage> self(this);
    // The book and type are read before the sheet opens, so it starts from the presenter's state
    // at the tap.
    const qint64 book = _p.book().bookid;
    const int type = _p.billType();
    openSheet(this, [self, book, type] {
        return new ChooseCategorySheetWidget({.title = S::of().choose_category(),
                                              .onSelect =
                                                  [self](const Category& c, const std::optional<Book>& b) {
                                                      if (!self) return;
                                                      // The sheet lets the user change the book, so the
                                                      // book is passed on along with the category. The
                                                      // rebuild then shows both.
                                                      self->_p.setCategory(c, b);
                                                      self->rebuild();
                                                  },
                                              .bookId = book,
                                              .type = type,
                                              .mode = 2,
                                              .canChangeBook = true});
    });
}

// The dialog works on a copy of the flags. The presenter changes only when a result comes back, so
// closing the dialog without one leaves the row as it was.
void AssetDiffPage::openBillFlagDialog() {
    QPointer<AssetDiffPage> self(this);
    const int flags = _p.flags();
    const int type = _p.billType();
    openSheet(this, [self, flags, type]() -> QWidget* {
        return new BillFlagDialog({.flags = flags, .billType = type, .onResult = [self](bool on, int f) {
                                       if (!self) return;
                                       self->_p.setFlags(on, f);
                                       self->rebuild();
                                   }});
    });
}

// Recording the bill takes effect at once, while declining asks once more. Dismissing that
// question leaves the page open and unanswered.
void AssetDiffPage::confirmResult(bool generate) {
    if (generate) {
        finalCallback(_p.generate(_remarkText->text()));
        return;
    }
    const S& s = S::of();
    QPointer<AssetDiffPage> self(this);
    detach(platform_utils::showDialogReact(this, s.common_tips(), s.asset_money_diff_not_confirm_msg(),
                                           {.confirmCallback =
                                                [self] {
                                                    // No parameters here means the user chose to have no
                                                    // bill. This still counts as an answer, unlike
                                                    // leaving the page.
                                                    if (self) self->finalCallback(std::nullopt);
                                                },
                                            .confirmText = s.asset_money_diff_not_confirm_button(),
                                            .themeColor = AppTheme::current().scheme.error}),
           "no difference bill dialog");
}

void AssetDiffPage::finalCallback(std::optional<AssetDiffParams> p) {
    if (_answered) return;
    // Set before the callback runs, so a second press or a call back into this method ends at the
    // test above, and the destructor does not answer again.
    _answered = true;
    // The answer first: whoever waits for the route to close finds it there.
    const Answer answer = _answer;
    QPointer<AssetDiffPage> self(this);
    if (answer) answer(AssetDiffAnswer{.answered = true, .params = std::move(p)});
    if (!self) return;
    if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
}
