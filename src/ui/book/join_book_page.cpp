/*
 * Two pages around a book's invitation code: one fetches and shows the code, the other takes a
 * typed code and joins the book behind it. The sheet's request writes into a shared provider, and
 * the label and the copy text are filled from that provider's change signal. Joining has two steps
 * on one page: lookUp() checks the code and fetches the book, then showFound() swaps the stack to
 * the book's card, whose button runs join(). Both steps suspend while they wait, so each has a
 * busy flag against a second start and a QPointer that tells whether the page still exists.
 */
#include "ui/book/join_book_page.h"

#include "core/api_configs.h"
#include "core/goto_handler.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/book/book_grid_logic.h"
#include "ui/book/book_invite_logic.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/book/book_views.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/zv_button_secondary.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/state/async_view.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/tipssheet/tips_list_sheet.h"
#include "ui/widget/zv_process_button.h"
#include "utils/crash/detach.h"
#include "utils/ui_hooks.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace join_book_page {

constexpr int kCodePixels = 32;
constexpr int kBottom = 64;

} // namespace join_book_page

// Builds the widgets only; the request starts in onStart(). The provider sits in a shared_ptr so
// that load() can hold it independently of the sheet.
BookInviteCodeSheet::BookInviteCodeSheet(qint64 bookId, QWidget* parent)
    : BasePage(parent), _bookId(bookId), _code(std::make_shared<AsyncProvider<std::optional<QString>>>()) {
    setObjectName(QStringLiteral("bookInviteCodeSheet"));
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::xxl, metrics::space::xxl, metrics::space::xxl, join_book_page::kBottom);
    col->setSpacing(0);
    auto* codeRow = new QWidget;
    auto* h = new QHBoxLayout(codeRow);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    _codeLabel = new QLabel;
    // The code comes from outside, so it is shown literally; automatic detection could take some
    // text for markup.
    _codeLabel->setTextFormat(Qt::PlainText);
    _codeLabel->setObjectName(QStringLiteral("inviteCode"));
    // A label without text interaction leaves mouse events to its parents, so a click on the
    // digits can reach mouseReleaseEvent() of the sheet.
    _codeLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    h->addWidget(_codeLabel);
    auto* help = ZVAppBar::buildSimpleBarAction(
        this,
        [this] {
            detach(GotoHandler::instance().openGoto(this, ApiConfigs::getShareBookGuideUrl()),
                   QStringLiteral("share book guide"));
        },
        {.icon = QStringLiteral("help_outline"), .tooltips = S::of().book_join_guide_title()});
    help->setObjectName(QStringLiteral("inviteHelp"));
    h->addWidget(help);
    h->addStretch(1);
    auto* view = new AsyncView(codeRow, {});
    view->bind<std::optional<QString>>(*_code);
    col->addWidget(view);
    col->addSpacing(metrics::space::m);
    QLabel* tips = themedLabel(s.book_member_invite_code_tips2(), textformat::body.in(TextColor::Hint), true);
    tips->setAlignment(Qt::AlignCenter);
    col->addWidget(tips);
    col->addSpacing(metrics::space::xl);
    auto* copyButton = new ZVSecondaryButton(s.click_to_copy(), [this] { copy(); });
    copyButton->setObjectName(QStringLiteral("inviteCopy"));
    col->addWidget(copyButton);
    QPointer<BookInviteCodeSheet> self(this);
    // The optional is nested: the outer level says that an answer arrived, the inner one whether
    // it holds a code. While there is no data the label and _last stay untouched. An answer
    // without a code empties _last, so copy() then returns false, and the label shows the load
    // error.
    connect(_code.get(), &StateNode::changed, this, [this] {
        const auto& v = _code->value();
        if (!v.hasData()) return;
        _last = *v.data;
        if (_last) {
            QFont f = fontOf(textformat::headline);
            f.setPixelSize(join_book_page::kCodePixels);
            f.setBold(true);
            _codeLabel->setFont(f);
            _codeLabel->setText(*_last);
            applyFormat(_codeLabel, textformat::headline);
            // Set a second time so that the large bold font is the last one applied; applyFormat()
            // is called with the plain headline format.
            _codeLabel->setFont(f);
        } else {
            _codeLabel->setText(S::of().common_load_error());
            applyFormat(_codeLabel, textformat::body.in(TextColor::Error));
        }
    });
}

void BookInviteCodeSheet::onStart() { detach(load(), QStringLiteral("invitation code")); }

// Holds its own reference to the provider and reads _bookId before the first suspension, so
// nothing after the wait goes through the sheet. The run number from begin() goes back with the
// result, which ties the answer to this load. A std::exception from the request becomes the
// provider's error state instead of leaving the coroutine.
QCoro::Task<void> BookInviteCodeSheet::load() {
    std::shared_ptr<AsyncProvider<std::optional<QString>>> code = _code;
    const int run = code->begin();
    try {
        code->setData(run, co_await book_invite::inviteCode(_bookId));
    } catch (const std::exception&) {
        code->setError(run, S::of().common_error_failed());
    }
}

// Also returns false after an answer that carried no code, because the listener has then emptied
// _last.
bool BookInviteCodeSheet::copy() {
    if (!_last) return false;
    functions::copyToClipboard(*_last);
    return true;
}

// A left click on the sheet itself, or on a child that passes the event up, copies just as the
// button does. Before a code is there the click has no effect.
void BookInviteCodeSheet::mouseReleaseEvent(QMouseEvent* e) {
    BasePage::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) copy();
}

// Puts two widgets into a stack: the entry form, which is current because it was added first, and
// _foundBox, which stays empty until showFound() fills it.
JoinBookPage::JoinBookPage(QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("joinBookPage"));
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new ZVAppBar({.title = s.title_book_join()}));
    auto* holder = new QWidget;
    _stack = new QStackedLayout(holder);
    auto* enter = new QWidget;
    auto* v = new QVBoxLayout(enter);
    v->setContentsMargins(metrics::space::l, metrics::space::xxl, metrics::space::l, metrics::space::l);
    v->setSpacing(metrics::space::l);
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("inviteCodeCard"));
    auto* cardCol = new QVBoxLayout(card);
    cardCol->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    cardCol->addWidget(themedLabel(s.book_invite_code(), textformat::bodySmall, false));
    _field = new QLineEdit;
    _field->setObjectName(QStringLiteral("inviteCodeField"));
    _field->setPlaceholderText(s.common_click_to_input());
    // Only a hint to on-screen keyboards; other characters can still be typed or pasted, so
    // lookUp() checks the text itself.
    _field->setInputMethodHints(Qt::ImhDigitsOnly);
    _field->setAccessibleName(s.book_invite_code());
    // Enter and the confirm button start the same coroutine, and its _looking flag keeps the two
    // from running side by side.
    connect(_field, &QLineEdit::returnPressed, this, [this] { detach(lookUp(), QStringLiteral("join book")); });
    cardCol->addWidget(_field);
    // The colour is read from the current theme inside the callback, not captured, so each call
    // applies the theme valid at that time.
    AppTheme::watch(card, [card] {
        QPalette p = card->palette();
        p.setColor(QPalette::Window, AppTheme::current().cardColor);
        card->setPalette(p);
        card->setAutoFillBackground(true);
    });
    v->addWidget(card);
    _confirm = new ProcessButton(s.common_confirm(), [this] { detach(lookUp(), QStringLiteral("join book")); });
    _confirm->setObjectName(QStringLiteral("inviteConfirm"));
    v->addWidget(_confirm);
    auto* guide = new ZVSimpleDialogOption({.text = s.book_join_guide_title(),
                                            .textColor = AppTheme::current().scheme.secondary,
                                            .onTap = [this] { showGuide(); },
                                            .withDivider = false});
    guide->setObjectName(QStringLiteral("joinGuide"));
    v->addWidget(guide);
    v->addStretch(1);
    _stack->addWidget(enter);
    _foundBox = new QWidget;
    _stack->addWidget(_foundBox);
    col->addWidget(holder, 1);
    _field->setFocus();
}

void JoinBookPage::showGuide() {
    // The factory captures nothing, so building the sheet doesn't depend on this page's state.
    openSheet(this, [] {
        const S& s = S::of();
        IndexTipsListSheet::Options o;
        o.title = s.book_join_guide_title();
        o.items = {s.book_join_guide_1(), s.book_join_guide_2(), s.book_join_guide_3()};
        return new IndexTipsListSheet(o);
    });
}

// Checks the typed code locally, then asks for its book. The local check comes before the busy
// state is set, so a rejected code shows its message and leaves the button ready.
QCoro::Task<void> JoinBookPage::lookUp() {
    if (_looking) co_return;
    const book_invite::CodeCheck check = book_invite::checkCode(_field->text());
    if (check.error) {
        functions::toast(*check.error);
        co_return;
    }
    QPointer<JoinBookPage> self(this);
    _looking = true;
    _confirm->setLoading(true);
    const std::optional<Book> found = co_await book_invite::lookUp(check.code);
    // The page may have been closed during the wait; no member may be touched before this check.
    if (!self) co_return;
    // The busy state ends before the result is examined, so a look-up that found nothing can be
    // repeated at once.
    _looking = false;
    _confirm->setLoading(false);
    if (!found) co_return;
    _found = found;
    // Keeps the checked code rather than the field's text, so join() uses exactly the code that
    // found this book.
    _code = check.code;
    showFound();
}

// Needs _found to be set and _foundBox to be still without a layout, since a Qt widget takes only
// one. It also creates _join, which is null until then.
void JoinBookPage::showFound() {
    auto* v = new QVBoxLayout(_foundBox);
    v->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::m);
    v->setSpacing(metrics::space::m);
    const double ratio = book_grid::ratio(size(), 1);
    v->addWidget(new BookItemWidget(*_found, {.ratio = ratio}));
    _join = new ProcessButton(S::of().book_join_confirm(), [this] { detach(join(), QStringLiteral("join book")); });
    _join->setObjectName(QStringLiteral("joinConfirm"));
    v->addWidget(_join);
    v->addStretch(1);
    _stack->setCurrentWidget(_foundBox);
}

QCoro::Task<void> JoinBookPage::join() {
    // _found is the guard for _join as well: lookUp() sets it and calls showFound() without
    // suspending in between, so a found book implies an existing button.
    if (_joining || !_found) co_return;
    QPointer<JoinBookPage> self(this);
    _joining = true;
    _join->setLoading(true);
    const std::optional<Book> joined = co_await book_invite::join(_code);
    if (!self) co_return;
    _joining = false;
    _join->setLoading(false);
    // Without a joined book the page stays open with the card, and its button can be pressed
    // again.
    if (!joined) co_return;
    // Only a successful join closes the page; without a navigator it simply stays.
    if (auto* nav = Navigator::of(this)) nav->closeRouteOf(this);
}
