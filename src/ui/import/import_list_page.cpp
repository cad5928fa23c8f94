/*
 * Lists the user's imported packs as cards that open a pack or delete it. _packs is the source of
 * the list: a refresh replaces it, a successful delete removes one entry, and rebuild() then makes
 * the cards anew and switches the empty hint. Deleting passes through a question and a code dialog
 * before the server is asked, and the list changes only once the server has agreed. Callbacks and
 * coroutines hold the page through a QPointer, because it can be closed while they wait.
 */
#include "ui/import/import_list_page.h"

#include "core/account_manager.h"
#include "core/goto_handler.h"
#include "core/network/api/import_api.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/base/navigator.h"
#include "ui/icons/icon_view.h"
#include "ui/import/import_presenter.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/zv_button_alert.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/refreshindicator/zv_refresh_indicator.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zelvo_dialog.h"
#include "utils/crash/detach.h"
#include "utils/date_utils.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

ImportPackItemWidget::ImportPackItemWidget(const ImportPack& pack, std::function<void(const ImportPack&)> onDelete,
                                           QWidget* parent)
    : ZVTapRow(parent), _pack(pack) {
    setObjectName(QStringLiteral("importPackCard"));
    const double r = metrics::radius::m;
    setCorners({r, r, r, r});
    const S& s = S::of();
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::m, metrics::space::m);
    h->setSpacing(metrics::space::m);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(metrics::space::xs);
    const QString name = pack.name.value_or(QString());
    texts->addWidget(themedLabel(name, textformat::body, true));
    // Counts the text rows actually added: three with a source file name, two without.
    ++_lines;
    if (pack.info && pack.info->name) {
        texts->addWidget(
            themedLabel(s.import_pack_file() + QStringLiteral("：") + *pack.info->name, textformat::bodySmall, true));
        ++_lines;
    }
    // A missing time is formatted as 0 and not left out.
    texts->addWidget(themedLabel(date_utils::time2DateTime(pack.time.value_or(0)) + QStringLiteral("  ") +
                                     QString::number(pack.count) + s.common_tiao(),
                                 textformat::bodySmall, false));
    ++_lines;
    h->addLayout(texts, 1);
    // Captures a copy of the pack, so the callback does not depend on the entry in the page's
    // list.
    auto* del = new ZVAlertButton(s.common_delete(), [onDelete, pack] {
        if (onDelete) onDelete(pack);
    });
    del->setObjectName(QStringLiteral("importPackDelete"));
    _delete = del;
    h->addWidget(del, 0, Qt::AlignVCenter);
    h->addWidget(new IconView({.glyph = QStringLiteral("chevron_right"), .size = metrics::size::icon}), 0,
                 Qt::AlignVCenter);
    setAccessibleName(name);
    // Only the id goes into the tap handler; the opened page is addressed by it through the link.
    const qint64 id = pack.id;
    setOnTap(
        [this, id] { GotoHandler::instance().open(this, QStringLiteral("zvgoto://h/import_pack?id=%1").arg(id)); });
}

ImportList::ImportList(QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("importListPage"));
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(app_theme::buildAppBar(s.import_record_title(), {.tapScrollToTop = true}));
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::l);
    v->setSpacing(metrics::space::m);
    // The cards get a layout of their own, so rebuild() can clear it without touching the empty
    // hint below.
    auto* holder = new QWidget;
    _cards = new QVBoxLayout(holder);
    _cards->setContentsMargins(0, 0, 0, 0);
    _cards->setSpacing(metrics::space::m);
    v->addWidget(holder);
    _empty =
        new EmptyListHintWidget({.title = s.import_pack_empty(), .hint = s.import_pack_empty_msg(), .showImage = true});
    _empty->setObjectName(QStringLiteral("importPackEmpty"));
    v->addWidget(_empty);
    // Takes up the spare height, so a short list stays at the top.
    v->addStretch(1);
    scroll->setWidget(content);
    _refresh = new ZVRefreshIndicator({.child = scroll, .onRefresh = [this] { return _onRefresh(); }});
    col->addWidget(_refresh, 1);
    // Needs _cards and _empty to exist. With no packs loaded yet, it leaves the empty hint showing
    // until a refresh brings some.
    rebuild();
}

void ImportList::open(const QWidget* context) { gotoPage(context, new ImportList); }

void ImportList::onStart() {
    // The spinner shows once the first frame is up.
    QPointer<ImportList> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) detach(self->_refresh->showRefresh(), QStringLiteral("import packs"));
    });
}

QCoro::Task<void> ImportList::_onRefresh() {
    // The page may be destroyed during the request, so it is checked before any member is used
    // again.
    QPointer<ImportList> self(this);
    const APIResult r = co_await ImportAPI().packs(AccountManager::instance().getLoginUserId());
    // A failed request leaves the list shown so far as it is.
    if (!self || !r.isSuccess()) co_return;
    // A successful answer without data counts as an empty list and brings up the hint.
    _packs = r.dataAs<QList<ImportPack>>().value_or(QList<ImportPack>{});
    rebuild();
}

// Returns the cards in display order; layout items that are not pack cards are skipped.
QList<ImportPackItemWidget*> ImportList::cards() const {
    QList<ImportPackItemWidget*> out;
    for (int i = 0; i < _cards->count(); ++i)
        if (auto* c = qobject_cast<ImportPackItemWidget*>(_cards->itemAt(i)->widget())) out << c;
    return out;
}

QWidget* ImportList::emptyHint() const { return _empty; }

void ImportList::rebuild() {
    // The cards are not updated in place: all of them are dropped and built again from _packs.
    kit::clearLayout(_cards);
    QPointer<ImportList> self(this);
    for (const ImportPack& p : _packs)
        _cards->addWidget(new ImportPackItemWidget(p, [self](const ImportPack& pack) {
            if (self) self->askDelete(pack);
        }));
    _empty->setVisible(_packs.isEmpty());
}

void ImportList::askDelete(const ImportPack& pack) {
    const S& s = S::of();
    QPointer<ImportList> self(this);
    platform_utils::DialogReactOptions o;
    o.confirmText = s.import_pack_delete_confirm();
    o.themeColor = AppTheme::current().scheme.error;
    // The callbacks run after askDelete() has returned, so they carry the pack by value and test
    // the page again at each step.
    o.confirmCallback = [self, pack] {
        if (!self) return;
        // The second hurdle: only a confirmed code leads on to _onDelete().
        showConfirmCodeDialog(self, [self, pack] {
            if (self) detach(self->_onDelete(pack), QStringLiteral("import delete"));
        });
    };
    detach(platform_utils::showDialogReact(this, s.common_delete(), s.import_pack_delete_msg(), std::move(o)),
           QStringLiteral("import delete question"));
}

// Takes the pack by value because the coroutine outlives the callback that started it, and needs
// the id after the wait.
QCoro::Task<void> ImportList::_onDelete(ImportPack pack) {
    QPointer<ImportList> self(this);
    RouteHandle loading = showLoadingDialog(this, {}, {.cancelOnTouchOutSide = false});
    const QString uid = AccountManager::instance().getLoginUserId();
    const APIResult r = co_await ImportAPI().deletePack(uid, pack.id);
    // Only a confirmed deletion changes the list, so a card does not vanish while its pack is
    // still on the server.
    if (r.isSuccess() && self) {
        for (qsizetype i = 0; i < _packs.size(); ++i)
            if (_packs.at(i).id == pack.id) {
                _packs.removeAt(i);
                break;
            }
        rebuild();
        const qint64 packId = pack.id;
        // Runs in a later pass of the event loop, so the rebuilt list and the closing dialog do
        // not wait for it. It captures plain values and has no context object, so it still runs if
        // the page closes first.
        QTimer::singleShot(0, [uid, packId] { import_presenter::deletePackBills(uid, packId); });
    }
    // Outside the branch, so the loading dialog also closes after a refused deletion or when the
    // page is gone.
    loading.close();
}
