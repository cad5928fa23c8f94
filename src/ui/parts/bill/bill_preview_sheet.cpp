/*
 * Shows one bill as a scrolling sheet of action chips, a card of rows, linked bills and an upgrade
 * notice. BillPreviewSheet copies the bill, has bill_preview_logic decide what appears, and builds
 * the widgets once in its constructor. Taps go to bill_handler or to the functions in billDoors(),
 * which are tested before use because they can be unset. The two linked-bill sections load through
 * providers keyed by bill id and redraw when their provider changes. Their rows open the same
 * sheet again with the linked sections switched off, so a source and its record cannot keep
 * nesting sections inside each other.
 */
#include "ui/parts/bill/bill_preview_sheet.h"

#include "bean/asset.h"
#include "bean/bean_env.h"
#include "core/goto_handler.h"
#include "core/server_host_config.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "logic/doors/bill_doors.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/base/decorations.h"
#include "ui/parts/bill/bill_handler.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/parts/bill/bill_preview_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/arrow_indicator_right_widget.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/zv_label_widget.h"
#include "ui/widget/zv_listtile_long_trailing.h"
#include "utils/state/state.h"
#include "utils/ui_hooks.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace bill_preview_sheet_impl {

using namespace bill_preview_logic;

// A pill of text on its own colour at low opacity (the card colour without one).
class PreviewChip : public PressableWidget {
public:
    // The text serves both as the painted caption and as the accessible name, and
    // BillPreviewSheet::chip() finds a chip by that name. Theme colours are read in paintEvent(),
    // so a theme change needs only a repaint, while a colour passed in here stays as it was given.
    PreviewChip(const QString& text, std::optional<QColor> colour, std::function<void()> onTap)
        : _colour(colour), _onTap(std::move(onTap)) {
        setText(text);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        connect(this, &QAbstractButton::clicked, this, [this] { _onTap(); });
        AppTheme::watch(this, [this] { update(); });
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        // The width is the caption plus one medium space on each side. minimumSizeHint() returns
        // the same size, so a layout does not squeeze the chip below its text.
        return {fm.horizontalAdvance(text()) + 2 * metrics::space::m, metrics::size::pillButton - metrics::space::s};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor fg = _colour.value_or(t.bodyMedium.color);
        QColor bg = _colour.value_or(t.canvasColor);
        // Only a chip with its own colour gets the 12% background, with its text at full strength
        // on top. Without a colour the canvas colour is painted as it is.
        if (_colour) bg.setAlphaF(0.12f);
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        // A radius of half the height turns both ends into half circles, whatever height the
        // layout gives.
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        if (hasFocus())
            rowpaint::focusRing(p, QRectF(rect()), height() / 2.0, {.color = t.scheme.secondary, .width = 1.5});
        p.setFont(font());
        p.setPen(fg);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    std::optional<QColor> _colour;
    std::function<void()> _onTap;
};

// A narrow fade from transparent to the card colour over the right edge of the image strip.
class FadeEdge : public QWidget {
public:
    FadeEdge() {
        // The fade lies over the image strip, so it must let mouse events through or the images
        // under it could not be tapped.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedWidth(metrics::space::xl);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, width(), 0);
        // Both stops use the same card colour and differ only in alpha, so the strip blends into
        // the card without a tint of its own.
        QColor clear = AppTheme::current().cardColor;
        clear.setAlpha(0);
        g.setColorAt(0, clear);
        g.setColorAt(1, AppTheme::current().cardColor);
        p.fillRect(rect(), g);
    }
};

QLabel* label(const QString& text, const TextStyle& style, Qt::Alignment align = Qt::AlignLeft) {
    auto* l = new QLabel(text);
    // Bill data such as the remark is free text. Plain format shows any markup in it literally
    // instead of letting QLabel detect and render it.
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(align | Qt::AlignVCenter);
    applyTextStyle(l, style);
    return l;
}

// A card that holds rows.
QWidget* cardOf(QWidget* child, int padding = 0) {
    auto* card = new ZVTapRow;
    card->setCorners(buildOptionBg().corners);
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(padding, padding, padding, padding);
    l->setSpacing(0);
    l->addWidget(child);
    return card;
}

// A label on the left and a column of widgets on the right.
QWidget* labelledRow(const QString& title, const QList<QWidget*>& right, std::function<void()> onTap = {}) {
    auto* row = new ZVTapRow;
    row->setAccessibleName(title);
    auto* h = new QHBoxLayout(row);
    // The same edges and title look as the list tiles of the card.
    h->setContentsMargins(halfListTilePadding(), metrics::space::rowVertical, halfListTilePadding(),
                          metrics::space::rowVertical);
    h->setSpacing(metrics::space::m);
    auto* l = label(title, AppTheme::current().bodyLarge);
    l->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    h->addWidget(l, 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(metrics::space::hair);
    for (QWidget* w : right) {
        // A wrapping text takes the column's width (its own alignment is right); others sit right.
        auto* text = qobject_cast<QLabel*>(w);
        if (text && text->wordWrap())
            col->addWidget(w);
        else
            col->addWidget(w, 0, Qt::AlignRight);
    }
    h->addLayout(col, 1);
    // The handler is set only when one was given, so the amount, time, tag and image rows stay
    // without a tap action.
    if (onTap) row->setOnTap(std::move(onTap));
    return row;
}

// One family of loaders per section, keyed by the bill's id: a load runs when a section first
// watches it and its result goes with the last watcher.
using BillsProvider = AsyncProvider<QList<Bill>>;

StateFamily<qint64, BillsProvider>& bindBillsFamily() {
    // The family is created on first use and held by a static pointer that is never deleted, so no
    // destructor runs for it at program exit.
    static auto* family =
        new StateFamily<qint64, BillsProvider>([](const qint64&) { return std::make_shared<BillsProvider>(); });
    return *family;
}

// This is a separate family although the value type is the same: one bill id may need both its
// records and its source, and a shared family would mix the two results.
StateFamily<qint64, BillsProvider>& sourceBillsFamily() {
    static auto* family =
        new StateFamily<qint64, BillsProvider>([](const qint64&) { return std::make_shared<BillsProvider>(); });
    return *family;
}

// Starts the provider's load when it has not run yet.
void ensureLoaded(BillsProvider& p, const std::function<QList<Bill>()>& load) {
    // The load runs synchronously on the calling thread, so on return the provider holds data or
    // an error. A second section watching the same id finds a finished value and leaves here
    // without another query.
    if (!p.value().isLoading()) return;
    // The run number ties the result to this start of the load, so it must be passed on to
    // setData() or setError().
    const int run = p.begin();
    try {
        p.setData(run, load());
    } catch (const std::exception& e) {
        // A failed query becomes an error state that the section can draw. Without the catch the
        // exception would leave the constructor of the section.
        p.setError(run, QString::fromUtf8(e.what()));
    }
}

QWidget* centredText(const QString& text) {
    auto* l = label(text, AppTheme::current().bodySmall, Qt::AlignHCenter);
    l->setWordWrap(true);
    l->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    return l;
}

// A row of a linked bill: opens a nested sheet without linked sections.
BillItemWidget* linkedRow(const Bill& b, bill_item::RowOptions o) {
    BillItemWidget* row = bill_item::buildBillItemRow(0, b, o);
    row->setFocusPolicy(Qt::StrongFocus);
    row->setCursor(Qt::PointingHandCursor);
    // The bill is captured by value because the list it came from is gone or replaced by the time
    // of the tap.
    row->setOnTap([row, b] { showBillPreviewSheet(row, b, {.withBindBills = false, .editable = true}); });
    return row;
}

} // namespace bill_preview_sheet_impl

using namespace bill_preview_sheet_impl;

BillPreviewSheet::BillPreviewSheet(Bill bill, BillPreviewOptions o, QWidget* parent)
    : BasePage(parent), _bill(std::move(bill)), _o(o) {
    setAccessibleName(S::of().bill_preview_title());
    build();
}

std::optional<BaseState::Handlers> BillPreviewSheet::initEventBus() {
    return Handlers().on(events::billDelete, [this](const std::optional<Bill>& deleted) {
        // The event also arrives for deletions made elsewhere, for instance in a nested sheet, so
        // the bill it carries is compared with the one shown here before closing.
        if (bill_preview_logic::closesOnDelete(_bill, deleted)) closeSelf();
    });
}

void BillPreviewSheet::closeSelf() {
    // Outside a Navigator this does nothing, so callers cannot take it as proof that the sheet has
    // gone.
    if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
}

// The search compares the translated caption, so the caller must pass the text in the current
// language. It returns null when the chip was not built, as in a sheet that is not editable.
QWidget* BillPreviewSheet::chip(const QString& text) const {
    for (QWidget* c : _chips)
        if (c->accessibleName() == text) return c;
    return nullptr;
}

// Runs once, from the constructor. The order of the add() calls is the order of the rows on
// screen, and a row whose optional part is empty in the Preview is left out.
void BillPreviewSheet::build() {
    const ThemeData& t = AppTheme::current();
    const Preview p =
        bill_preview_logic::build(_bill, _o.withBindBills, _o.editable, !BeanEnv::loginUserId().isEmpty());
    const BillDoors& doors = billDoors();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    QList<ActionItem> actions;
    for (Chip c : p.chips) {
        QWidget* w = nullptr;
        switch (c) {
        case Chip::Copy: w = new PreviewChip(S::of().copy_bill(), std::nullopt, [this] { onCopy(); }); break;
        case Chip::Refund: w = new PreviewChip(S::of().refund_title(), std::nullopt, [this] { onRefund(); }); break;
        case Chip::Edit: w = new PreviewChip(S::of().common_edit(), std::nullopt, [this] { onEdit(); }); break;
        case Chip::Delete: w = new PreviewChip(S::of().common_delete(), t.scheme.error, [this] { onDelete(); }); break;
        }
        _chips << w;
        actions << ActionItem{.view = w};
    }
    outer->addWidget(new SheetTitleWidget({.title = p.title, .actions = actions}));

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("billPreviewScroll"));
    // The body follows the width of the viewport, which lets long remarks and sub-items wrap. That
    // is also why the horizontal scroll bar can be off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("billPreviewBody"));
    _content = new QVBoxLayout(body);
    _content->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::l);
    _content->setSpacing(metrics::space::m);
    // QScrollArea needs the layout to be on the widget before setWidget(), so the layout is
    // created first and filled afterwards.
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // The card of the bill's own rows.
    auto* card = new QWidget;
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto add = [&](QWidget* w) {
        rows->addWidget(w);
        _rows << w;
    };

    const TextStyle small = t.bodySmall;
    QList<QWidget*> money;
    money << label(p.money.totalMoneyStr,
                   TextStyle{getBillColor(this, _bill.type, {.isDark = t.isDark()}), metrics::font::titleLarge, 700},
                   Qt::AlignRight);
    // The converted amount gets a line only when it is present and not empty, since an empty label
    // would still take up a line of spacing.
    if (p.money.convertMoneyStr && !p.money.convertMoneyStr->isEmpty())
        money << label(*p.money.convertMoneyStr, small, Qt::AlignRight);
    if (!p.money.subItems.isEmpty()) {
        QLabel* sub = label(p.money.subItems.join(QStringLiteral(", ")), small, Qt::AlignRight);
        sub->setWordWrap(true);
        money << sub;
    }
    if (p.flagLabel) money << new ZVLabelWidget({.text = *p.flagLabel});
    add(labelledRow(p.moneyLabel, money));

    auto tile = [&](const Row& r, std::function<void()> onTap) {
        ListTileWithLongTrailing::Options o;
        o.title = r.label;
        o.trailingText = r.value;
        o.onTap = std::move(onTap);
        o.withDivider = false;
        // The parameter was moved into the options above, so the test has to look at o.onTap and
        // not at onTap.
        const bool tappable = bool(o.onTap);
        auto* t = new ListTileWithLongTrailing(o);
        // Without a handler the chevron is hidden, so that the row does not suggest it leads
        // somewhere.
        if (!tappable && t->chevron()) t->chevron()->hide();
        return t;
    };
    if (p.category) {
        std::function<void()> tap;
        // Two conditions must hold: the logic marks the row as leading to the category statistics,
        // and the door is set. Otherwise tap stays empty and the tile is plain.
        if (p.category->tap == RowTap::CategoryStat && doors.categoryStat)
            tap = [this] { billDoors().categoryStat(this, _bill); };
        add(tile(*p.category, tap));
    }
    if (p.member) {
        std::function<void()> tap;
        if (doors.memberStat) tap = [this] { billDoors().memberStat(this, _bill); };
        add(tile(*p.member, tap));
    }
    if (p.source) {
        std::function<void()> tap;
        // Installments opens tab 0 and RepeatTasks opens tab 1. None also yields 1 here, but the
        // test below then leaves the row without a handler, so that value is not used.
        const int tab = p.source->tap == RowTap::Installments ? 0 : 1;
        if (p.source->tap != RowTap::None && doors.repeatTasks)
            tap = [this, tab] { billDoors().repeatTasks(this, tab); };
        add(tile(*p.source, tap));
    }
    {
        std::function<void()> tap;
        // The account row is tappable whenever the door is set, even for a bill without a stored
        // account. gotoAssetDetails() sorts that out when the tap comes.
        if (doors.assetDetails) tap = [this] { gotoAssetDetails(); };
        add(tile(p.account, tap));
    }
    {
        QList<QWidget*> time{label(p.time.value, t.bodyMedium.with(std::nullopt, metrics::font::body), Qt::AlignRight)};
        if (p.time.sub) time << label(*p.time.sub, t.bodySmall.with(t.hintColor), Qt::AlignRight);
        add(labelledRow(p.time.label, time));
    }
    if (p.hasTags) {
        QList<QWidget*> chips;
        auto* wrap = new QWidget;
        auto* h = new QHBoxLayout(wrap);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(metrics::space::xs);
        h->addStretch(1);
        // The dereference relies on hasTags being true only for a bill that has a tag list. Each
        // chip captures its own copy of the tag, because the loop variable ends with the
        // iteration.
        for (const Tag& tag : *_bill.tagList()) {
            auto* tw = new PreviewChip(tag.name, AppTheme::current().scheme.secondary, [this, tag] {
                if (billDoors().tagStat) billDoors().tagStat(this, tag);
            });
            h->addWidget(tw);
        }
        add(labelledRow(S::of().tag(), {wrap}));
    }
    if (!p.images.isEmpty()) {
        const bool mobile = Responsive::isMobile(this);
        // Thumbnails are one small space below the button size on mobile and one above it
        // elsewhere. The same number fixes the height of the strip, so the images fit it exactly.
        const int size = mobile ? metrics::size::fab - metrics::space::s : metrics::size::fab + metrics::space::s;
        _strip = new QScrollArea;
        _strip->setObjectName(QStringLiteral("billImages"));
        _strip->setFrameShape(QFrame::NoFrame);
        _strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _strip->setFixedHeight(size);
        auto* strip = new QWidget;
        auto* h = new QHBoxLayout(strip);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        h->addStretch(1);
        // The Preview is local to build(), so the tap handlers keep their own copy of the keys.
        // The preview gets the whole list with the tapped index, not just one image.
        const QStringList keys = p.images;
        for (int i = 0; i < p.images.size(); ++i) {
            h->addWidget(
                bill_item::buildBillImageItem(p.images[i], i, size, metrics::radius::s,
                                              {.marginRight = metrics::space::xs, .onTap = [this, keys](int at) {
                                                   if (billDoors().imagePreview)
                                                       billDoors().imagePreview(this, keys, at);
                                               }}));
        }
        _strip->setWidget(strip);
        _strip->setWidgetResizable(true);
        auto* holder = new QWidget;
        auto* g = new QGridLayout(holder);
        g->setContentsMargins(0, 0, 0, 0);
        g->addWidget(_strip, 0, 0);
        if (p.imagesFade) {
            _fade = new FadeEdge;
            _fade->setObjectName(QStringLiteral("billImagesFade"));
            // The fade shares grid cell 0,0 with the strip and is added after it, so it is stacked
            // on top at the right edge instead of taking space beside it.
            g->addWidget(_fade, 0, 0, Qt::AlignRight);
        }
        add(labelledRow(S::of().image(), {holder}));
    }
    if (p.remark) {
        QLabel* text = label(p.remark->value, t.bodyMedium.with(std::nullopt, metrics::font::body), Qt::AlignRight);
        text->setWordWrap(true);
        // The label itself takes no mouse input, so a press on the text reaches the row, whose tap
        // copies the whole remark.
        text->setTextInteractionFlags(Qt::NoTextInteraction);
        const QString remark = p.remark->value;
        add(labelledRow(p.remark->label, {text},
                        [remark] { functions::copyToClipboard(remark, {.toastMsg = S::of().remark_has_copied()}); }));
    }
    _content->addWidget(cardOf(card));

    if (p.sourceSection) {
        _content->addWidget(label(S::of().source_bill(), t.bodyMedium.with(std::nullopt, metrics::font::body, 700)));
        _content->addWidget(new BillPreviewSourceBillsLayout(_bill));
    }
    if (p.bindSection) {
        _content->addWidget(label(*p.bindSection, t.bodyMedium.with(std::nullopt, metrics::font::body, 700)));
        _content->addWidget(new BillPreviewBindBillsLayout(_bill));
    }
    // The notice is added for every bill. Its constructor decides by type whether it shows
    // anything, so no condition is needed here.
    _content->addWidget(new BillPreviewNeedUpgrade(_bill));
    _content->addStretch(1);
}

void BillPreviewSheet::onCopy() {
    // Another user's bill is refused before anything closes, so the sheet stays open under the
    // toast.
    if (Bill::isOtherUserBill(&_bill)) {
        functions::toast(S::of().error_can_not_option_other_bill());
        return;
    }
    // The bill is copied and the context chosen before closeSelf(), because closing can end the
    // life of this object. No member is read after that call, and onRefund() and onEdit() keep the
    // same order.
    const Bill b = _bill;
    const QWidget* ctx = parentWidget() ? window() : this;
    closeSelf();
    if (billDoors().submitBill)
        billDoors().submitBill(ctx, b, true);
    else
        functions::toast(S::of().not_support());
}

void BillPreviewSheet::onRefund() {
    const Bill b = _bill;
    const QWidget* ctx = window();
    closeSelf();
    if (billDoors().newRefund)
        billDoors().newRefund(ctx, b);
    else
        functions::toast(S::of().not_support());
}

void BillPreviewSheet::onEdit() {
    const Bill b = _bill;
    const QWidget* ctx = window();
    closeSelf();
    bill_handler::onEditBill(ctx, b);
}

void BillPreviewSheet::onDelete() {
    // Unlike the other actions, the sheet stays open until the handler calls back. By then it may
    // already have been closed, for example by the delete event, so the callback checks a guarded
    // pointer.
    QPointer<BillPreviewSheet> self(this);
    bill_handler::onDeleteBill(this, _bill, [self] {
        if (self) self->closeSelf();
    });
}

// Accounts are looked up only on the tap. No match does nothing, one match opens its details
// directly, and several matches open a list to choose from. Another user's bill is ignored without
// a toast.
void BillPreviewSheet::gotoAssetDetails() {
    if (Bill::isOtherUserBill(&_bill)) return;
    const QList<Asset> assets = bill_preview_logic::loadAssets(_bill, BeanEnv::loginUserId());
    if (assets.isEmpty() || !billDoors().assetDetails) return;
    if (assets.size() == 1) {
        billDoors().assetDetails(this, assets.front());
        return;
    }
    // Both lists are filled in the order of assets, so the index chosen in the list also picks the
    // right account. Skipping an entry in one of them would break that.
    QStringList names, icons;
    for (const Asset& a : assets) {
        QString icon = a.icon.value_or(QString());
        // A DebtLoan account gets a fixed icon in place of its stored one: the loan image when
        // stype is Loan, the debt image for any other stype.
        if (a.type == Asset::DebtLoan)
            icon = ServerHostConfig::getResUrl(a.stype == Asset::Loan ? QStringLiteral("ic_asset_loan.svg")
                                                                      : QStringLiteral("ic_asset_debt.svg"));
        names << a.name;
        icons << icon;
    }
    QPointer<BillPreviewSheet> self(this);
    AbsListSheetWidget<QString> w;
    w.title = S::of().goto_asset_details();
    w.onSelect = [self, assets](const QString&, int index) {
        // The list can outlive this sheet, so the guarded pointer is tested first. The accounts
        // were captured by value and stay valid in any case.
        if (self && index >= 0 && index < assets.size() && billDoors().assetDetails)
            billDoors().assetDetails(self, assets[index]);
    };
    openSheet(this, [w, names, icons] {
        return new SimpleOptionListSheet(w, {.options = names, .images = icons, .imageSize = metrics::size::iconLarge});
    });
}

// ---- linked bills

BillPreviewBindBillsLayout::BillPreviewBindBillsLayout(const Bill& bill, QWidget* parent)
    : QWidget(parent), _bill(bill) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(metrics::space::s);
    // The order matters: watching first keeps the provider alive for this widget, and the load
    // then fills it. The signal is connected only after that, so the first drawing comes from the
    // explicit rebuild() and later changes come through the signal.
    auto provider = bindBillsFamily().watch(this, _bill.id);
    ensureLoaded(*provider, [b = _bill] { return bill_preview_logic::loadBindBills(b); });
    connect(provider.get(), &StateNode::changed, this, [this] { rebuild(); });
    rebuild();
}

QList<QWidget*> BillPreviewBindBillsLayout::rows() const {
    QList<QWidget*> out;
    // The rows are looked up in the widget tree because rebuild() replaces them. Do not keep the
    // returned pointers across a rebuild.
    for (auto* w : findChildren<BillItemWidget*>())
        out << w;
    return out;
}

void BillPreviewBindBillsLayout::rebuild() {
    // The cast relies on the constructor having installed a QVBoxLayout, so a change of layout
    // type there must be made here too.
    auto* l = static_cast<QVBoxLayout*>(layout());
    kit::clearLayout(l);
    const auto& v = bindBillsFamily().get(_bill.id)->value();
    if (v.isLoading()) {
        l->addWidget(new ActivityIndicator, 0, Qt::AlignHCenter);
        return;
    }
    // This stands before the check of the result, so the button also appears when the load failed
    // or found no records.
    if (bill_preview_logic::needsUpgradeButton(_bill)) {
        auto* button = new ZVTapRow;
        button->setCorners(buildOptionBg().corners);
        button->setObjectName(QStringLiteral("bxUpgrade"));
        auto* bl = new QVBoxLayout(button);
        QLabel* text =
            label(S::of().baoxiao_record_upgrade_tips(),
                  AppTheme::current().bodyMedium.with(AppTheme::current().scheme.secondary), Qt::AlignHCenter);
        text->setWordWrap(true);
        bl->addWidget(text);
        button->setOnTap([this] {
            if (billDoors().bxManage) billDoors().bxManage(this);
        });
        l->addWidget(button);
    }
    // Missing data counts as an empty list, and an error shows the same message as an empty
    // result.
    const QList<Bill> bills = v.data.value_or(QList<Bill>());
    if (v.hasError() || bills.isEmpty()) {
        l->addWidget(cardOf(centredText(S::of().bind_bills_not_found())));
        return;
    }
    auto* card = new QWidget;
    auto* cl = new QVBoxLayout(card);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(0);
    for (int i = 0; i < bills.size(); ++i) {
        const bill_preview_logic::Corners c = bill_preview_logic::cornersAt(i, int(bills.size()));
        // The row's built-in click is turned off in the options, because linkedRow() sets its own
        // tap handler that opens the nested sheet.
        BillItemWidget* row = linkedRow(bills[i], {.canClick = false,
                                                   .showDate = true,
                                                   .withDivider = false,
                                                   .withPrefixDot = false,
                                                   .roundTop = c.top,
                                                   .roundBottom = c.bottom});
        // The flag is also stored as a property, so whether a divider runs below can be read back
        // from the row itself.
        row->setProperty("dividerBelow", c.dividerBelow);
        cl->addWidget(divideWidget(row, row, {.enable = c.dividerBelow}));
    }
    l->addWidget(card);
}

BillPreviewSourceBillsLayout::BillPreviewSourceBillsLayout(const Bill& bill, QWidget* parent)
    : QWidget(parent), _bill(bill) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto provider = sourceBillsFamily().watch(this, _bill.id);
    // The optional source is wrapped in a list of zero or one bills, which lets this section use
    // the same provider type and ensureLoaded() as the records section.
    ensureLoaded(*provider, [b = _bill] {
        QList<Bill> out;
        if (auto s = bill_preview_logic::loadSourceBill(b)) out << *s;
        return out;
    });
    connect(provider.get(), &StateNode::changed, this, [this] { rebuild(); });
    rebuild();
}

void BillPreviewSourceBillsLayout::rebuild() {
    auto* l = static_cast<QVBoxLayout*>(layout());
    kit::clearLayout(l);
    const auto& v = sourceBillsFamily().get(_bill.id)->value();
    if (v.isLoading()) {
        l->addWidget(new ActivityIndicator, 0, Qt::AlignHCenter);
        return;
    }
    // An error, missing data and an empty list all end in the same message, so front() below is
    // reached only when there is an element.
    if (v.hasError() || !v.data || v.data->isEmpty()) {
        l->addWidget(cardOf(centredText(S::of().source_bill_not_found())));
        return;
    }
    l->addWidget(
        linkedRow(v.data->front(),
                  {.border = true, .canClick = false, .fullDate = true, .showDate = true, .withDivider = false}));
}

BillPreviewNeedUpgrade::BillPreviewNeedUpgrade(const Bill& bill, QWidget* parent) : QWidget(parent) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // The limit is inclusive. With the 22 named in the header, type 22 collapses to zero height
    // and type 23 gets the notice.
    if (bill.type <= Bill::BaoxiaoPack) {
        setFixedHeight(0);
        return;
    }
    const ComposedTexts::LinkedText text = ComposedTexts::unsupportedBillNotice();
    const ThemeData& t = AppTheme::current();
    auto* notice = new QLabel;
    notice->setObjectName(QStringLiteral("needUpgrade"));
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignCenter);
    notice->setTextFormat(Qt::RichText);
    // The label is rich text, so each piece of the translated text is escaped and a less-than sign
    // in it shows as written. Both values go into one arg() call, so a percent placeholder inside
    // the link text is not replaced in turn.
    notice->setText(text.before.toHtmlEscaped() +
                    QStringLiteral("<a href=\"open_appstore\" style=\"color:%1\">%2</a>")
                        .arg(t.scheme.secondary.name(), text.link.toHtmlEscaped()) +
                    text.after.toHtmlEscaped());
    applyTextStyle(notice, t.bodySmall);
    // QLabel does not open links by itself by default. It emits the href, here open_appstore,
    // which is passed unchanged to GotoHandler.
    connect(notice, &QLabel::linkActivated, this,
            [this](const QString& link) { GotoHandler::instance().open(this, link); });
    l->addWidget(notice);
}

void showBillPreviewSheet(const QWidget* context, const Bill& bill, const BillPreviewOptions& o) {
    // The bill and the options are captured by value, so the factory does not depend on the
    // caller's references when openSheet() runs it.
    openSheet(context, [bill, o] { return new BillPreviewSheet(bill, o); });
}
