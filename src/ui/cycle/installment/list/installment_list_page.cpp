#include "ui/cycle/installment/list/installment_list_page.h"

#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/cycle/installment/detail/installment_detail_page.h"
#include "ui/cycle/installment/list/installment_item_widget.h"
#include "ui/cycle/installment/submit/installment_submit_page.h"
#include "ui/cycle/sliding_bottom_bar.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/button/zv_button_common.h"
#include "ui/widget/sortmenu/sort_menu.h"
#include "ui/widget/text/themed_label.h"
#include "utils/crash/detach.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace installment_list_page_impl {

constexpr int kSortButtonFrom = 4; // plans
constexpr int kPresenterDelayMs = 250;

} // namespace installment_list_page_impl

using namespace installment_list_page_impl;

InstallmentListPage::InstallmentListPage(std::function<void()> onDelivered, QWidget* parent)
    : BasePage(parent), _onDelivered(std::move(onDelivered)) {
    setObjectName(QStringLiteral("installmentListPage"));
    setFocusPolicy(Qt::StrongFocus);
    const S& s = S::of();
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("installmentListScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    _column = new QVBoxLayout(body);
    _column->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::l);
    _column->setSpacing(metrics::space::m);
    _cardColumn = new QVBoxLayout;
    _cardColumn->setSpacing(metrics::space::m);
    _column->addLayout(_cardColumn);
    _notes = new QWidget;
    _notes->setObjectName(QStringLiteral("installmentNotes"));
    auto* notes = new QVBoxLayout(_notes);
    notes->setContentsMargins(metrics::space::xs, metrics::space::s, metrics::space::xs, 0);
    notes->setSpacing(metrics::space::xs);
    for (const QString& t :
         {s.installment_tips1(), s.installment_tips2(), s.installment_tips3(), s.installment_tips4()})
        notes->addWidget(themedLabel(t, textformat::caption));
    _column->addWidget(_notes);
    _column->addStretch(1);
    scroll->setWidget(body);
    page->addWidget(scroll, 1);

    _bar = new QWidget;
    _bar->setObjectName(QStringLiteral("installmentListBar"));
    auto* bar = new QHBoxLayout(_bar);
    bar->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::l, metrics::space::m);
    bar->setSpacing(metrics::space::m);
    // A raised button with the sort icon; its name says what it does.
    _sort = new ZVButtonCommon({.icon = QStringLiteral("sort"), .onPressed = [this] { openSortMenu(); }});
    _sort->setObjectName(QStringLiteral("installmentSort"));
    _sort->setAccessibleName(s.installment_sort_title());
    _sort->setToolTip(s.installment_sort_title());
    _sort->setVisible(false);
    bar->addWidget(_sort);
    _add = new ZVButtonCommon({.text = s.common_add_with_plus(), .onPressed = [this] { startAdd(); }});
    _add->setObjectName(QStringLiteral("installmentAdd"));
    bar->addWidget(_add, 1);
    page->addWidget(_bar);

    _slide = new SlidingBottomBar(_bar, scroll);
}

InstallmentListPage::~InstallmentListPage() = default;

QWidget* InstallmentListPage::sortButton() const { return _sort; }

QWidget* InstallmentListPage::addButton() const { return _add; }

std::optional<BaseState::Handlers> InstallmentListPage::initEventBus() {
    return Handlers().on(events::installRefreshLoc, [this] {
        if (_p) _p->refreshLocal();
    });
}

void InstallmentListPage::onStart() {
    setFocus();
    QPointer<InstallmentListPage> self(this);
    QTimer::singleShot(kPresenterDelayMs, this, [self] {
        if (!self || self->_p) return;
        self->_p = std::make_unique<InstallmentListPresenterImpl>(self.data());
        detach(self->_p->loadList(), QStringLiteral("installment list"));
    });
}

void InstallmentListPage::startRefresh() {
    if (!_p) _p = std::make_unique<InstallmentListPresenterImpl>(this);
    detach(_p->loadFromAPI(), QStringLiteral("installment refresh"));
}

void InstallmentListPage::startAdd() { gotoPage(this, new InstallmentSubmitPage); }

void InstallmentListPage::openSortMenu() {
    if (!_p) return;
    const S& s = S::of();
    sort_menu::Options o{.title = s.installment_sort_title(),
                         .subtitle = s.installment_sort_subtitle(),
                         .currentCode = _p->currentSort().column,
                         .ascending = _p->currentSort().ascending};
    for (const installment_sort::Entry& e : installment_sort::menuEntries())
        o.entries.append({e.code, e.label});
    QPointer<InstallmentListPage> self(this);
    o.onPick = [self](int code) {
        if (!self || !self->_p) return;
        const SortFilter next = installment_sort::next(self->_p->currentSort(), code);
        self->_p->sort(next.column, next.ascending);
    };
    sort_menu::open(this, o);
}

void InstallmentListPage::onGetList(const std::optional<QList<Installment>>& list) {
    if (list) {
        _plans = *list;
        rebuild();
    }
    if (_onDelivered) _onDelivered();
}

void InstallmentListPage::rebuild() {
    kit::clearLayout(_cardColumn);
    _cards.clear();
    for (const Installment& plan : _plans) {
        QPointer<InstallmentListPage> self(this);
        auto* card = new InstallmentItemWidget(plan, [self, plan] {
            if (self) gotoPage(self, new InstallmentDetailPage(plan));
        });
        _cardColumn->addWidget(card);
        _cards.append(card);
    }
    _sort->setVisible(_plans.size() >= kSortButtonFrom);
}
