/*
 * Shows what happens to the bills of a category about to be deleted and carries the deletion out.
 * The state is the category, the check result and the chosen replacement with its book; rebuild
 * turns it into widgets and runs again after a choice. A tap on the row leads to openChooser,
 * whose answer goes to setReplacement; only then does rebuild create the delete button, which
 * leads through beforeDelete to doDelete. After a successful delete a categoryDelete event goes
 * out and the page closes its route.
 */
#include "ui/category/category_delete_check_page.h"

#include "generated/composed_texts.h"
#include "generated/s.h"
#include "logic/category/manage_presenter.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/parts/category/category_views.h"
#include "ui/parts/category/choose_category_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/zv_button_alert.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zelvo_dialog.h"
#include "utils/crash/detach.h"
#include "utils/log_categories.h"
#include "utils/ui_hooks.h"

#include <QtCore/QDebug>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace category_delete_check_page {

constexpr double kLineHeight = 1.8;

QLabel* title(const QString& text) { return themedLabel(text, textformat::body, false); }

QLabel* secondary(const QString& text) {
    auto* l = themedLabel(text, textformat::body.in(TextColor::Accent), false);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLabel* hint(const QString& text) {
    auto* l = themedLabel(text, textformat::body.in(TextColor::Hint), false);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Lines of text at 1.8 times the font's height.
QString spaced(const QStringList& lines) {
    // The result is shown as rich text, so each line is escaped before the join; a name such as
    // "A<B" would otherwise be read as markup.
    QStringList escaped;
    for (const QString& l : lines)
        escaped << l.toHtmlEscaped();
    // The factor 1.8 becomes 180 percent. The text goes in with the last arg call, so a "%1"
    // inside a name is not taken for a placeholder.
    return QStringLiteral("<div style=\"line-height:%1%\">%2</div>")
        .arg(int(kLineHeight * 100))
        .arg(escaped.join(QStringLiteral("<br>")));
}

} // namespace category_delete_check_page

CategoryDeleteCheckPage::CategoryDeleteCheckPage(Category category, DeleteCategoryCheckResult check, QWidget* parent)
    : BasePage(parent), _category(std::move(category)), _check(check) {
    setObjectName(QStringLiteral("categoryDeleteCheckPage"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new ZVAppBar({.title = S::of().category_delete_title()}));
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget;
    _body = new QVBoxLayout(holder);
    _body->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    _body->setSpacing(0);
    scroll->setWidget(holder);
    col->addWidget(scroll, 1);
    // Comes last because rebuild appends its content to _body.
    rebuild();
}

bool CategoryDeleteCheckPage::movesToOtherBook() const {
    // True only when a replacement was chosen together with a book whose id differs from the
    // category's own, so callers may dereference _book after a true result. A category without a
    // book id counts as book -1.
    return _replacement && _book && _book->bookid != _category.bookId.value_or(-1);
}

category_manage_logic::DeletePlan CategoryDeleteCheckPage::plan() const {
    // A chosen replacement without a name gives an empty string, not none, so the texts still
    // treat it as chosen.
    return {.check = _check,
            .categoryName = _category.name.value_or(QString()),
            .replacementName =
                _replacement ? std::optional<QString>(_replacement->name.value_or(QString())) : std::nullopt,
            .otherBook = movesToOtherBook()};
}

void CategoryDeleteCheckPage::rebuild() {
    using namespace category_delete_check_page;
    // The old content is destroyed only when control is back in the event loop, so a handler of
    // one of its widgets that is still running stays valid.
    if (_content) _content->deleteLater();
    _content = new QWidget;
    auto* col = new QVBoxLayout(_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(metrics::space::l);

    auto* card = new ZVTapRow;
    card->setCorners({metrics::radius::m, metrics::radius::m, metrics::radius::m, metrics::radius::m});
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* first = new ZVTapRow;
    first->setBackground(QColor(Qt::transparent));
    first->setBottomLine(true);
    auto* h1 = new QHBoxLayout(first);
    h1->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    h1->addWidget(title(S::of().category_delete_category()));
    h1->addWidget(secondary(_category.name.value_or(QString())), 1);
    rows->addWidget(first);

    auto* choose = new ZVTapRow;
    choose->setObjectName(QStringLiteral("chooseReplacement"));
    choose->setBackground(QColor(Qt::transparent));
    choose->setAccessibleName(S::of().category_delete_move_to_new_cate());
    choose->setOnTap([this] { openChooser(); });
    auto* h2 = new QHBoxLayout(choose);
    h2->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::s, metrics::space::m);
    h2->addWidget(title(S::of().category_delete_move_to_new_cate()));
    auto* right = new QVBoxLayout;
    right->setSpacing(metrics::space::hair);
    right->addWidget(_replacement ? secondary(_replacement->name.value_or(QString()))
                                  : hint(S::of().common_not_select()));
    if (movesToOtherBook()) {
        auto* bookLine = themedLabel(ComposedTexts::categoryDeleteBookLine(_book->name.value_or(QString())),
                                     textformat::bodySmall, false);
        bookLine->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        right->addWidget(bookLine);
    }
    h2->addLayout(right, 1);
    h2->addWidget(buildArrowIndicator(this, _replacement ? std::optional<QColor>(AppTheme::current().scheme.secondary)
                                                         : std::nullopt));
    rows->addWidget(choose);
    _chooseRow = choose;
    col->addWidget(card);

    _lines = themedLabel(QString(), textformat::bodySmall);
    _lines->setObjectName(QStringLiteral("deleteLines"));
    _lines->setTextFormat(Qt::RichText);
    _lines->setWordWrap(true);
    // The label gets escaped HTML with wide line spacing, while the accessible name takes the same
    // lines as plain text, so that no markup is read out.
    _lines->setText(spaced(category_manage_logic::deleteLines(plan())));
    _lines->setAccessibleName(category_manage_logic::deleteLines(plan()).join(QLatin1Char('\n')));
    col->addWidget(_lines);

    // The previous button goes away with the old content, so the pointer is reset first;
    // deleteButton then returns null while nothing is chosen.
    _button = nullptr;
    if (_replacement) {
        auto* b = new ZVAlertButton(S::of().common_delete_confirm(), [this] { beforeDelete(); });
        b->setObjectName(QStringLiteral("confirmDelete"));
        _button = b;
        col->addWidget(b);
    }
    col->addStretch(1);
    _body->addWidget(_content, 1);
}

void CategoryDeleteCheckPage::setReplacement(const Category& c, const std::optional<Book>& book) {
    // Both parts are stored before the rebuild, because movesToOtherBook looks at them together.
    // An empty book counts as the category's own book.
    _replacement = c;
    _book = book;
    rebuild();
}

void CategoryDeleteCheckPage::openChooser() {
    QPointer<CategoryDeleteCheckPage> self(this);
    // The route id exists only once openSheet returns, after the lambda that uses it was made, so
    // both share it through this int.
    auto route = std::make_shared<int>(0);
    const Category cate = _category;
    *route = openSheet(this, [self, cate, route] {
        // The category being deleted is passed as excluded, so that it is not offered as its own
        // replacement.
        return new ChooseCategorySheetWidget({.title = S::of().choose_new_category(),
                                              .onSelect =
                                                  [self, route](const Category& c, const std::optional<Book>& b) {
                                                      if (!self) return;
                                                      if (auto* nav = Navigator::of(self)) nav->closeRoute(*route);
                                                      self->setReplacement(c, b);
                                                  },
                                              .bookId = cate.bookId.value_or(-1),
                                              .type = cate.type,
                                              .excluded = {cate.id.value_or(-1)},
                                              .mode = 2,
                                              .canChangeBook = true});
    });
}

void CategoryDeleteCheckPage::beforeDelete() {
    QPointer<CategoryDeleteCheckPage> self(this);
    showConfirmCodeDialog(
        this,
        [self] {
            // The page may be gone by the time the code is confirmed; then nothing is deleted.
            if (self) detach(self->doDelete(), QStringLiteral("category screen"));
        },
        {.msgPrefix = S::of().category_delete_confirm_msg_prefix(), .title = S::of().category_delete_title()});
}

QCoro::Task<void> CategoryDeleteCheckPage::doDelete() {
    // The button exists only with a replacement, but doDelete is public and dereferences
    // _replacement below.
    if (!_replacement) {
        functions::toast(S::of().category_delete_select_new_category());
        co_return;
    }
    QPointer<CategoryDeleteCheckPage> self(this);
    const RouteHandle loading = showLoadingDialog(this);
    bool deleted = false;
    // Copied before the wait, because the page and its members may be gone when the coroutine
    // resumes.
    const qint64 id = _category.id.value_or(-1);
    const int type = _category.type;
    try {
        // The temporary presenter lives until the full expression ends, so it lasts through the
        // wait. The third argument names a target book only for a move to another book.
        deleted = co_await ManagePresenter().deleteCategory(id, _replacement->id.value_or(-1),
                                                            movesToOtherBook() ? std::optional<qint64>(_book->bookid)
                                                                               : std::nullopt);
    } catch (const std::exception& e) {
        // deleted stays false after an exception, so a failure ends like a refusal: the page stays
        // open for another try.
        qCWarning(lcUi) << "category delete failed:" << e.what();
    }
    loading.close();
    if (!deleted) co_return;
    // The payload holds the category id first and its type second.
    send(events::categoryDelete, QList<qint64>{id, qint64(type)});
    if (self) {
        if (auto* nav = Navigator::of(self)) nav->closeRouteOf(self);
    }
}
