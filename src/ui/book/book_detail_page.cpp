/*
 * Shows one book with its settings, maintenance actions and members, as a dialog on desktop and as
 * a pushed page elsewhere. The page keeps its own copy of the book, and the book_detail functions
 * decide from it what is allowed; a refused action ends in a toast. Members are requested after
 * start-up through the presenter, arrive in onGetMembers() and are drawn as rows. A row's button
 * leads through a confirmation to doQuit(), which updates the list when the owner removed someone.
 * Callbacks hold the page by QPointer because dialogs, timers and requests can finish after it is
 * gone.
 */
#include "ui/book/book_detail_page.h"

#include "core/account_manager.h"
#include "generated/s.h"
#include "logic/doors/book_doors.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/base/navigator.h"
#include "ui/book/book_maintenance_pages.h"
#include "ui/book/book_submit_page.h"
#include "ui/book/join_book_page.h"
#include "ui/icons/icon_set.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/book/book_views.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/zv_button_alert.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/image/network_image_cache.h"
#include "ui/widget/label/list_label_widget.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/tipssheet/tips_list_sheet.h"
#include "ui/widget/zelvo_dialog.h"
#include "ui/widget/zv_option_group.h"
#include "ui/widget/zv_option_item.h"
#include "ui/widget/zv_switch_widget.h"
#include "utils/crash/detach.h"
#include "utils/date_utils.h"
#include "utils/events.h"
#include "utils/log_categories.h"
#include "utils/ui_hooks.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace book_detail_page {

// Shared by the member avatars and the invite icon, so that the texts beside them line up.
constexpr int kAvatar = 48;

QWidget* valueText(const QString& text) { return themedLabel(text, textformat::body.in(TextColor::Subtitle), false); }

} // namespace book_detail_page

// The row is fixed when built: it stores neither book nor member, so a change in either needs a
// new row. Removing and quitting report through the same callback with the member's id, and the
// page works out again which of the two is meant.
BookMemberItemWidget::BookMemberItemWidget(const Book& book, const BookMember& member,
                                           std::function<void(const QString&)> onQuit, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("bookMemberRow"));
    setAccessibleName(member.name.value_or(member.id));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    row->setSpacing(metrics::space::m);
    row->addWidget(new MemberAvatar(member.avatar.value_or(QString()), book_detail_page::kAvatar));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(metrics::space::hair);
    texts->addWidget(themedLabel(member.name.value_or(member.id), textformat::body.bold(), false));
    // The badge marks the book's owner, whoever is logged in.
    if (member.id == book.userid) {
        auto* owner = new BookOwnerHidden;
        owner->setObjectName(QStringLiteral("bookOwnerBadge"));
        texts->addWidget(owner, 0, Qt::AlignLeft);
    }
    row->addLayout(texts, 1);
    // Copied because the button's callback outlives the reference: the page replaces its member
    // list while it is open.
    const QString id = member.id;
    switch (book_detail::memberAction(book, member.id)) {
    case book_detail::MemberAction::Remove: {
        auto* b = ZVAlertButton::small(S::of().common_remove(), [onQuit, id] { onQuit(id); });
        b->setObjectName(QStringLiteral("memberRemove"));
        row->addWidget(b);
        break;
    }
    case book_detail::MemberAction::Quit: {
        auto* b = ZVAlertButton::small(S::of().book_member_quit(), [onQuit, id] { onQuit(id); });
        b->setObjectName(QStringLiteral("memberQuit"));
        row->addWidget(b);
        break;
    }
    case book_detail::MemberAction::None: break;
    }
    // paintEvent() reads the card colour afresh, so a repaint is enough to follow a theme change.
    AppTheme::watch(this, [this] { update(); });
}

void BookMemberItemWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::current().cardColor);
    rowpaint::divider(p, QRectF(rect()));
}

// The presenter receives the page while the page is still being built. Members are requested only
// from onStart(), so _memberRows exists when the answer comes.
BookDetailPage::BookDetailPage(Book book, bool asSheet, QWidget* parent)
    : BasePage(parent), _book(std::move(book)), _presenter(std::make_unique<BookMemberPresenterImpl>(this)) {
    setObjectName(QStringLiteral("bookDetailPage"));
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new ZVAppBar({.closeIcon = asSheet ? std::optional<QString>(QStringLiteral("close")) : std::nullopt,
                                 .title = s.title_book_detail(),
                                 .tapScrollToTop = true}));
    QVBoxLayout* v = book_page::scrollColumn(
        col, QMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::xxl));
    const double r = metrics::radius::m;
    QPointer<BookDetailPage> self(this);
    // The helper captures by reference and is used only within this constructor. The tap handlers
    // stored in the rows must capture self instead, as they run long after the locals are gone.
    auto arrowRow = [&](const QString& title, std::function<void()> tap, const char* name) {
        auto* item = new OptionItem(title, buildArrowIndicator(this), {.onTap = std::move(tap)});
        item->setObjectName(QString::fromLatin1(name));
        return item;
    };
    // The row is there even if editing is refused. The refusal is worked out at the tap from the
    // present book, so the toast gives the current reason; the maintenance rows below work the
    // same way.
    auto* edit = arrowRow(
        s.str_edit(),
        [self] {
            if (self)
                self->openOrToast(book_detail::editRefusal(self->_book),
                                  [self] { BookSubmitPage::show(self, self->_book); });
        },
        "bookEditRow");
    // The first row of a block rounds its top corners, and the last rounds its bottom ones and
    // drops its line. A row added at either end has to take these settings over from its
    // neighbour.
    edit->setCorners({r, r, 0, 0});
    v->addWidget(edit);
    // The door is optional: without it the row is left out, and the tap checks again before
    // calling it.
    if (bookDoors().manageCategories)
        v->addWidget(arrowRow(
            s.category_manage(),
            [self] {
                if (self && bookDoors().manageCategories) bookDoors().manageCategories(self, self->_book, 0);
            },
            "bookCategoriesRow"));
    // The hide row exists only for those who may edit the book, which is why toggleVisible() tests
    // _hide before using it.
    if (book_detail::canEditBook(_book)) {
        // The switch means hidden, the opposite of isVisible(): a visible book shows it off. Its
        // new value is ignored, as the switch and the row's tap both go through toggleVisible().
        _hide = new ZVSwitchWidget({.value = !_book.isVisible(), .onChanged = [self](bool) {
                                        if (self) self->toggleVisible();
                                    }});
        _hide->setObjectName(QStringLiteral("bookHideSwitch"));
        auto* hide = new OptionItem(s.book_hide_title(), _hide,
                                    {.onTap =
                                         [self] {
                                             if (self) self->toggleVisible();
                                         },
                                     .subTitle = s.book_hide_tips_message()});
        hide->setObjectName(QStringLiteral("bookHideRow"));
        v->addWidget(hide);
    }
    v->addWidget(new OptionItem(s.str_book_type(), book_detail_page::valueText(_book.typeName.value_or(QString()))));
    auto* created = new OptionItem(s.title_book_create_time(),
                                   book_detail_page::valueText(date_utils::time2DateTimeNoSecond(_book.createtime)));
    created->setCorners({0, 0, r, r});
    created->setBottomLine(false);
    v->addWidget(created);
    v->addSpacing(metrics::space::m);
    auto* migrate = arrowRow(
        s.migrate_book_title(),
        [self] {
            if (self)
                self->openOrToast(book_detail::migrateRefusal(self->_book),
                                  [self] { gotoPage(self, new MigrateBookPage(self->_book)); });
        },
        "bookMigrateRow");
    migrate->setCorners({r, r, 0, 0});
    v->addWidget(migrate);
    v->addWidget(arrowRow(
        s.book_clear_title(),
        [self] {
            if (self)
                self->openOrToast(book_detail::clearRefusal(self->_book),
                                  [self] { gotoPage(self, new ClearBookPage(self->_book)); });
        },
        "bookClearRow"));
    auto* del = arrowRow(
        s.title_book_delete(),
        [self] {
            if (self)
                self->openOrToast(book_detail::deleteRefusal(self->_book),
                                  [self] { gotoPage(self, new DeleteBookPage(self->_book)); });
        },
        "bookDeleteRow");
    del->setCorners({0, 0, r, r});
    del->setBottomLine(false);
    v->addWidget(del);
    // The header's trailing part is a tappable row that opens a sheet explaining what owners and
    // members may do.
    auto* group = new OptionGroup(
        {.title = s.book_member_title(), .trailingBuilder = [self](const QWidget*) {
             auto* row = new ZVTapRow;
             row->setObjectName(QStringLiteral("bookPermissions"));
             row->setBackground(QColor(Qt::transparent));
             row->setAccessibleName(S::of().book_member_permission());
             auto* h = new QHBoxLayout(row);
             h->setContentsMargins(metrics::space::xs, 0, 0, 0);
             h->setSpacing(metrics::space::xs);
             h->addWidget(themedLabel(S::of().book_member_permission(), textformat::caption, false));
             h->addWidget(new IconView({.glyph = QStringLiteral("help_outline"), .size = metrics::size::icon - 4}));
             row->setOnTap([self] {
                 if (!self) return;
                 openSheet(self, [] {
                     const S& t = S::of();
                     TileTipsListSheet::Options o;
                     o.title = t.book_member_permission();
                     o.items = {{t.book_member_role_owner(), t.book_member_permission_owner(),
                                 QStringLiteral("assets/icons/ic_book_owner.svg")},
                                {t.book_member_role_member(), t.book_member_permission_member(),
                                 QStringLiteral("assets/icons/ic_book_member2.svg")},
                                {t.common_please_notice(), t.book_member_permission_more(),
                                 QStringLiteral("assets/icons/ic_book_permission_notice.svg")}};
                     return new TileTipsListSheet(o);
                 });
             });
             return row;
         }});
    v->addWidget(group);
    // The member rows get a container of their own, so rebuildMembers() can clear it without
    // touching the invite row beneath.
    auto* members = new QWidget;
    _memberRows = new QVBoxLayout(members);
    _memberRows->setContentsMargins(0, 0, 0, 0);
    _memberRows->setSpacing(0);
    v->addWidget(members);
    auto* inviteRow = new ZVTapRow;
    inviteRow->setObjectName(QStringLiteral("bookInviteRow"));
    inviteRow->setAccessibleName(s.book_member_invite());
    // The invite row closes the member block, so it carries the rounded bottom corners whatever
    // the number of members.
    inviteRow->setCorners({0, 0, r, r});
    auto* ih = new QHBoxLayout(inviteRow);
    ih->setContentsMargins(metrics::space::l, metrics::space::xl / 2, metrics::space::l, metrics::space::xl / 2);
    ih->setSpacing(metrics::space::m);
    ih->addWidget(new IconView({.glyph = QStringLiteral("add_circle_outline"), .size = book_detail_page::kAvatar}));
    ih->addWidget(themedLabel(s.book_member_invite(), textformat::body, false), 1);
    inviteRow->setOnTap([self] {
        if (self) self->invite();
    });
    v->addWidget(inviteRow);
    v->addStretch(1);
    // As a sheet the page gets a minimum size of one and a half sheet widths in both directions;
    // as a pushed page it sets none.
    if (asSheet) setMinimumSize(metrics::size::minSheetWidth * 3 / 2, metrics::size::minSheetWidth * 3 / 2);
}

// Destroying the presenter's unique_ptr needs its complete type, which this file has.
BookDetailPage::~BookDetailPage() = default;

// The sheet's builder captures a copy of the book, so it does not depend on the caller's reference
// staying alive.
void BookDetailPage::show(const QWidget* context, const Book& book) {
    if (Responsive::isDesktop(context)) {
        openSheet(context, [book] { return new BookDetailPage(book, true); }, {.showAsDialog = true});
    } else {
        gotoPage(context, new BookDetailPage(book, false));
    }
}

std::optional<BaseState::Handlers> BookDetailPage::initEventBus() {
    QPointer<BookDetailPage> self(this);
    return Handlers().on(events::bookDelete, [self](const QList<qint64>& v) {
        // Only the first id of the event is compared. If book 7 is deleted, a page showing 7
        // closes its route and a page showing 3 stays; an empty list is ignored.
        if (!self || v.isEmpty() || v.first() != self->_book.bookid) return;
        if (auto* nav = Navigator::of(self)) nav->closeRouteOf(self);
    });
}

void BookDetailPage::onStart() {
    QPointer<BookDetailPage> self(this);
    // The request starts once the present call chain has ended, and is detached since onStart()
    // cannot await it.
    QTimer::singleShot(0, this, [self] {
        if (self) detach(self->refresh(), QStringLiteral("book members"));
    });
}

// The awaited call returns nothing here; the members come in through onGetMembers().
QCoro::Task<void> BookDetailPage::refresh() {
    co_await _presenter->getMembers(AccountManager::instance().getLoginUserId(), _book.bookid);
}

void BookDetailPage::onGetMembers(const QList<BookMember>& members) {
    _members = members;
    rebuildMembers();
}

// All rows are made anew from _members, so the list must be changed first and the rows rebuilt
// afterwards.
void BookDetailPage::rebuildMembers() {
    kit::clearLayout(_memberRows);
    QPointer<BookDetailPage> self(this);
    for (const BookMember& m : _members) {
        _memberRows->addWidget(new BookMemberItemWidget(_book, m, [self](const QString& id) {
            if (self) self->askQuit(id);
        }));
    }
}

// Runs the action at once, before returning, so a self checked by the caller still holds inside
// it.
void BookDetailPage::openOrToast(const std::optional<QString>& refusal, std::function<void()> open) {
    if (refusal) {
        functions::toast(*refusal);
        return;
    }
    open();
}

void BookDetailPage::askQuit(const QString& memberId) {
    const S& s = S::of();
    std::optional<QString> message;
    // The action is worked out again from the id, because the row passes no more than that. It
    // picks the wording of the question, and an id with no permitted action ends without a dialog.
    switch (book_detail::memberAction(_book, memberId)) {
    case book_detail::MemberAction::Remove: message = s.book_member_remove_confirm(); break;
    case book_detail::MemberAction::Quit: message = s.book_member_quit_confirm(); break;
    case book_detail::MemberAction::None: return;
    }
    QPointer<BookDetailPage> self(this);
    detach(platform_utils::showDialogReact(this, s.common_tips(), message,
                                           {.confirmCallback =
                                                [self, memberId] {
                                                    // The callback cannot await the coroutine, so it is
                                                    // detached; the page may have closed while the
                                                    // question was open.
                                                    if (self) detach(self->doQuit(memberId), "book member");
                                                },
                                            .themeColor = AppTheme::current().scheme.error}),
           QStringLiteral("book member confirm"));
}

// The id is taken by value so that it lives in the coroutine's frame. A reference could dangle
// once the first co_await suspends.
QCoro::Task<void> BookDetailPage::doQuit(QString memberId) {
    QPointer<BookDetailPage> self(this);
    RouteHandle loading = showLoadingDialog(this);
    // The book and the owner check are taken before the wait, because the page and its _book may
    // be gone afterwards.
    const Book book = _book;
    const bool owner = book.isBookOwner(AccountManager::instance().getLoginUserId());
    bool ok = false;
    // A thrown error is logged and leaves ok false, so it takes the same path as a refused request
    // and still reaches the closing of the loading dialog.
    try {
        ok = co_await book_detail::quitBook(book, memberId);
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "book member: leaving or removing failed:" << e.what();
    }
    // This comes before the check of self, so that the dialog goes away even when the page has
    // closed meanwhile. It may already have been closed by other means, hence the test.
    if (loading.isOpen()) loading.close();
    // Only an owner's successful removal changes the list on display. After a failure, or when a
    // member has quit, the rows stay as they are.
    if (!self || !ok || !owner) co_return;
    for (int i = 0; i < _members.size(); ++i) {
        // With members A, B and C, removing B leaves A and C. The loop stops right there, as
        // removeAt() shifts the later indexes; an id no longer in the list changes nothing.
        if (_members[i].id == memberId) {
            _members.removeAt(i);
            break;
        }
    }
    rebuildMembers();
}

void BookDetailPage::toggleVisible() {
    book_detail::toggleVisible(_book);
    if (_hide) {
        // The switch is set from the book's resulting state, which also covers a tap on the row,
        // where the switch has not moved by itself. Its signals are blocked meanwhile, so that
        // this write is not taken for another toggle.
        const QSignalBlocker block(_hide);
        _hide->setValue(!_book.isVisible());
    }
}

void BookDetailPage::invite() {
    if (const auto refusal = book_detail::inviteRefusal(_book)) {
        functions::toast(*refusal);
        return;
    }
    // The sheet needs just the id, so its builder captures that rather than the page.
    const qint64 id = _book.bookid;
    openSheet(this, [id] { return new BookInviteCodeSheet(id); });
}
