/*
 * Shows the wallet page: an app bar, type filter chips and the card list, or a hint when there are
 * no cards. It starts with a placeholder, creates its presenter after a short delay, and builds
 * the real content when the first list arrives. From then on the presenter holds the data and the
 * chosen type, and rebuild copies its state into chips, model and visibility. Dialogs, timers and
 * callbacks that finish later hold a guarded pointer to the page, because it may be closed in the
 * meantime.
 */
#include "ui/card/list/card_manage.h"

#include "core/goto_handler.h"
#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/card/card_item_widget.h"
#include "ui/card/card_sort_page.h"
#include "ui/card/submit/card_submit_page.h"
#include "ui/common/lazy_load_empty_page.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/tipssheet/simple_tips_sheet.h"
#include "ui/widget/zv_chip.h"
#include "utils/app_config.h"
#include "utils/crash/detach.h"
#include "utils/kv.h"
#include "utils/session.h"
#include "utils/ui_hooks.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace card_manage_impl {

// Stored per user; set only by the button of the sort tip, and read before the tip is shown.
const QString kCardGuideKey = QStringLiteral("show_user_card_sort_guide2");
constexpr int kCardChipStripHeight = 56;

} // namespace card_manage_impl

using namespace card_manage_impl;

// Only the placeholder is created here. Members such as _bar, _list and _refresh stay unset until
// rebuild runs for the first time.
CardManage::CardManage(QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("cardManage"));
    setFocusPolicy(Qt::StrongFocus);
    _col = new QVBoxLayout(this);
    _col->setContentsMargins(0, 0, 0, 0);
    _col->setSpacing(0);
    _placeholder = new LazyLoadEmptyPage({.title = S::of().card_manage_title(), .centerTitle = true});
    _placeholder->setObjectName(QStringLiteral("cardPlaceholder"));
    _col->addWidget(_placeholder, 1);
}

CardManage::~CardManage() = default;

void CardManage::onStart() {
    setFocus(Qt::OtherFocusReason);
    QPointer<CardManage> self(this);
    // Creating the presenter and loading are put off by kPresenterDelayMs, with the placeholder
    // showing meanwhile.
    QTimer::singleShot(kPresenterDelayMs, this, [self] {
        if (self) self->startList();
    });
}

void CardManage::startList() {
    // Keeps a second call from replacing the presenter, and with it the chosen type and any
    // running load.
    if (_p) return;
    _p = std::make_unique<CardManagePresenterImpl>(this);
    refreshAuto();
}

void CardManage::refreshAuto() {
    // Events that arrive before the presenter exists are ignored here; nothing is lost, because
    // startList refreshes as soon as it has created one.
    if (_p) detach(_p->refreshAuto(), QStringLiteral("card list"));
}

std::optional<BaseState::Handlers> CardManage::initEventBus() {
    // A submitted card, or a new order saved by the sort page, reloads the list. An account change
    // does so only when nobody is signed in afterwards.
    return Handlers().on(events::cardSubmit, [this] { refreshAuto(); }).on(events::accountChange, [this](bool) {
        if (!Session::isSignedIn()) refreshAuto();
    });
}

bool CardManage::isEmptyList() const { return !_p || _p->shownCards().isEmpty(); }

// Takes a fresh list from the presenter. rebuild has to come before the last line, since on the
// first call it is what creates _refresh. The refresh button stops only for a server result, so a
// local list shown first leaves it running.
void CardManage::onGetList(bool fromServer) {
    const bool first = !_arrived;
    _arrived = true;
    rebuild();
    // The sort tip is planned once per page, after the first list, however many lists follow.
    if (first && !_guidePlanned) {
        _guidePlanned = true;
        QPointer<CardManage> self(this);
        QTimer::singleShot(kGuideDelayMs, this, [self] {
            if (self) self->showSortGuide();
        });
    }
    if (fromServer && _refresh) _refresh->stopRefresh();
}

void CardManage::onDelete() { rebuild(); }

// Runs once, from rebuild, which uses _bar to tell whether it has happened. The order of the
// addWidget calls is the order on screen: bar, chips, then the list and the empty hint, of which
// rebuild shows one.
void CardManage::buildContent() {
    const S& s = S::of();
    QPointer<CardManage> self(this);
    _refresh = new ZVRefreshAppBarButton({.onRefresh = [self] {
        if (!self || !self->_p) return;
        // The button starts turning here and is stopped by onGetList once the server result is in.
        self->_refresh->startRefresh();
        detach(self->_p->refreshByUser(), QStringLiteral("card list"));
    }});
    _refresh->setObjectName(QStringLiteral("cardRefresh"));
    _add = ZVAppBar::buildSimpleBarAction(
        this,
        [self] {
            if (self) self->onAdd();
        },
        {.iconAsset = QStringLiteral("assets/icons/ic_appbar_add.png"), .tooltips = s.asset_add()});
    _add->setObjectName(QStringLiteral("cardAdd"));
    _options = ZVAppBar::buildSimpleBarAction(this,
                                              [self] {
                                                  if (self) self->showOptionDialog();
                                              },
                                              {.icon = QStringLiteral("settings"), .tooltips = s.common_option()});
    _options->setObjectName(QStringLiteral("cardOptions"));
    _bar = new ZVAppBar({.title = s.card_manage_title(),
                         .actions = {_refresh, _add, _options},
                         .centerTitle = !Responsive::isMobile(this),
                         .tapScrollToTop = true});
    _col->addWidget(_bar);

    _chipStrip = new QScrollArea;
    _chipStrip->setObjectName(QStringLiteral("cardChips"));
    _chipStrip->setFrameShape(QFrame::NoFrame);
    _chipStrip->setWidgetResizable(true);
    _chipStrip->setFixedHeight(kCardChipStripHeight);
    _chipStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _chipStrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _chipStrip->viewport()->setAutoFillBackground(false);
    auto* chipBox = new QWidget;
    chipBox->setAutoFillBackground(false);
    _chipRow = new QHBoxLayout(chipBox);
    _chipRow->setContentsMargins(metrics::space::m, 0, metrics::space::m, 0);
    _chipRow->setSpacing(metrics::space::s);
    _chipStrip->setWidget(chipBox);
    _col->addWidget(_chipStrip);

    _model = new CardListModel(this);
    _delegate = new CardItemDelegate(this, this);
    // Waits for the refresh to finish, so the list's own refresh lasts as long as the request,
    // unlike the button above, which detaches it.
    _list = new RefreshListView({.onRefresh = [self]() -> QCoro::Task<void> {
                                     if (self && self->_p) co_await self->_p->refreshByUser();
                                 },
                                 .model = _model,
                                 .delegate = _delegate,
                                 .padding = QMargins(metrics::space::m, metrics::space::m, metrics::space::m, 0),
                                 .separatorHeight = metrics::space::m,
                                 .onItemClick =
                                     [self](int row) {
                                         if (self) self->showRowOptions(row);
                                     }});
    // This name belongs to ZVAppBar, whose tapScrollToTop is switched on above. Unlike the other
    // object names here it is not free to choose.
    _list->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
    _col->addWidget(_list, 1);

    _empty = new QWidget;
    _empty->setObjectName(QStringLiteral("cardEmpty"));
    auto* v = new QVBoxLayout(_empty);
    // One part of the spare height goes above the hint and two parts below: with 300 pixels to
    // spare, 100 above and 200 below, so the text sits higher than the middle.
    v->addStretch(1);
    QLabel* none = themedLabel(s.card_manage_no_date(), textformat::body.in(TextColor::Hint), false);
    none->setAlignment(Qt::AlignCenter);
    v->addWidget(none);
    v->addSpacing(metrics::space::m);
    auto* guide = new ZVTapRow;
    guide->setObjectName(QStringLiteral("cardGuideLink"));
    guide->setBackground(QColor(Qt::transparent));
    guide->setAccessibleName(s.card_manage_guide());
    guide->setOnTap([self] {
        if (self) self->gotoUserGuide();
    });
    auto* gv = new QVBoxLayout(guide);
    gv->setContentsMargins(metrics::space::s, metrics::space::xs, metrics::space::s, metrics::space::xs);
    QLabel* link = themedLabel(s.card_manage_guide(), textformat::body.in(TextColor::Accent), false);
    link->setAlignment(Qt::AlignCenter);
    gv->addWidget(link);
    v->addWidget(guide, 0, Qt::AlignHCenter);
    v->addStretch(2);
    _col->addWidget(_empty, 1);
}

// Brings the whole page in line with the presenter; safe to repeat, because the content is built
// only the first time. Without a presenter it shows an empty list.
void CardManage::rebuild() {
    if (!_bar) {
        if (_placeholder) {
            // deleteLater waits for the event loop, so the placeholder is hidden at once to keep
            // it from sharing the column with the new content.
            _placeholder->hide();
            _placeholder->deleteLater();
            _placeholder = nullptr;
        }
        buildContent();
    }
    // Has to come before the inset is worked out below, which depends on the chip strip.
    rebuildChips();
    const QList<Card> shown = _p ? _p->shownCards() : QList<Card>();
    _model->setCards(shown);
    const bool empty = shown.isEmpty();
    _list->setVisible(!empty);
    _empty->setVisible(empty);
    const int top = _chipStrip->isVisible() ? 0 : metrics::space::m;
    RefreshListView::Options o = _list->options();
    // The options are set again only when the top inset differs, so an ordinary rebuild leaves
    // them alone.
    if (o.padding && o.padding->top() != top) {
        o.padding = QMargins(metrics::space::m, top, metrics::space::m, 0);
        _list->setOptions(o);
    }
}

void CardManage::rebuildChips() {
    // The list and the row are emptied together, so both end up holding only the chips of this
    // pass.
    _chips.clear();
    kit::clearLayout(_chipRow);
    const QList<QPair<int, int>> counts = _p ? _p->typeCounts() : QList<QPair<int, int>>();
    // With the "all" entry, type -1, among the counts, a single card type gives two entries and no
    // strip, as there is nothing to filter. Two types give three entries and the strip appears.
    const bool shown = counts.size() > 2;
    _chipStrip->setVisible(shown);
    if (!shown) return;
    QPointer<CardManage> self(this);
    for (const auto& [type, count] : counts) {
        // The label is the name with its count attached, for example "name(5)".
        const QString name = type == -1 ? S::of().all() : Card::getCardName(type);
        auto* chip = new ZVChip(name + QLatin1Char('(') + QString::number(count) + QLatin1Char(')'),
                                ZVChip::Look{.hintWhenUnmarked = false});
        chip->setObjectName(QStringLiteral("cardChip"));
        chip->setProperty("cardType", type);
        // _p needs no check here: without a presenter the counts are empty and the method has
        // already returned.
        chip->setMarked(_p->chosenType() == type);
        // The type is copied into the handler because the loop's values are gone by the time of a
        // click. Choosing a type changes the presenter first and then rebuilds, so chips and list
        // both show the new choice.
        connect(chip, &PressableWidget::clicked, this, [self, chosen = type] {
            if (!self || !self->_p) return;
            self->_p->changeType(chosen);
            self->rebuild();
        });
        _chips << chip;
        _chipRow->addWidget(chip);
    }
    // Takes up the remaining width so that the chips stay together at the start of the row.
    _chipRow->addStretch(1);
}

void CardManage::showSortGuide() {
    // Checked when the timer fires, not when it was set, as cards may have been deleted since.
    // With one card or none there is nothing to sort. Closing the tip without its button leaves
    // the flag unset, so a later visit can show it again.
    if (!_p || _p->shownCards().size() <= 1 || KV::getUserBool(kCardGuideKey)) return;
    const S& s = S::of();
    openSheet(this, [s = &s] {
        return new SimpleTipsSheet({.title = s->card_sort_tip_title(),
                                    .text = s->card_sort_tip_msg(),
                                    .buttonText = s->common_i_see(),
                                    .onButton = [](QWidget*) { KV::saveUserBool(kCardGuideKey, true); }});
    });
}

void CardManage::gotoUserGuide() {
    detach(GotoHandler::instance().openGoto(this, AppConfig::docsUrl(QStringLiteral("/plugin/card_manage.html"))),
           QStringLiteral("card guide"));
}

void CardManage::onAdd() {
    // Adding needs an account; signed-out users get a message and the form does not open.
    if (!Session::isSignedIn()) {
        functions::toast(S::of().login_check_not());
        return;
    }
    CardSubmitPage::show(this, std::nullopt);
}

void CardManage::showOptionDialog() {
    const S& s = S::of();
    // The actions run when an option is picked, possibly after the page has closed, so each one
    // checks self first.
    QPointer<CardManage> self(this);
    showSimpleOptionsDialog(this, s.common_option(), std::nullopt,
                            {{.text = s.common_sort(),
                              .onTap =
                                  [self] {
                                      if (self) CardSortPage::open(self);
                                  }},
                             {.text = s.title_guide(), .onTap = [self] {
                                  if (self) self->gotoUserGuide();
                              }}});
}

void CardManage::showRowOptions(int row) {
    const Card* c = _model ? _model->at(row) : nullptr;
    if (!c) return;
    // The dialog outlives this call, and a refresh in the meantime would reset the model and
    // invalidate c. The actions therefore work on a copy of the card that was clicked, even if its
    // row has moved.
    const Card card = *c;
    const S& s = S::of();
    QPointer<CardManage> self(this);
    showSimpleOptionsDialog(
        this, s.common_option(), std::nullopt,
        {{.text = s.card_copy_short(),
          .onTap =
              [card] {
                  // Copying needs only the captured card, so these two actions do not check the
                  // page, while edit and delete do.
                  functions::copyToClipboard(card_copy::shortText(card), {.toastMsg = S::of().common_copied()});
              }},
         {.text = s.card_copy_full(),
          .onTap =
              [card] { functions::copyToClipboard(card_copy::fullText(card), {.toastMsg = S::of().common_copied()}); }},
         {.text = s.common_edit(),
          .onTap =
              [self, card] {
                  if (self) CardSubmitPage::show(self, card);
              }},
         {.text = s.common_delete(), .onTap = [self, card] {
              if (self) self->confirmDelete(card);
          }}});
}

// Nothing is deleted until the user confirms. The callback then checks both page and presenter,
// and starts the deletion as a separate detached task that the dialog does not wait for.
void CardManage::confirmDelete(const Card& card) {
    const S& s = S::of();
    QPointer<CardManage> self(this);
    detach(platform_utils::showDialogReact(this, s.common_tips(), s.delete_card_msg(),
                                           {.confirmCallback =
                                                [self, card] {
                                                    if (self && self->_p)
                                                        detach(self->_p->deleteCard(card),
                                                               QStringLiteral("card delete"));
                                                },
                                            .confirmText = s.common_confirm(),
                                            .themeColor = AppTheme::current().scheme.error}),
           QStringLiteral("card delete"));
}
