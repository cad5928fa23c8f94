/*
 * Builds and runs the page for entering, editing or copying a bill: a stack of pages by bill type,
 * a row for remark and amount, a row of chips, and a keypad. The presenter holds the bill's state;
 * taps and keys go to it, and its change signals come back to the refresh methods here, which read
 * the state afresh and redraw their part. The constructor's order matters: the keypad and the
 * remark field exist before the presenter starts, and the signals are connected after the first
 * fill. Sheets and pickers answer through callbacks that check whether the page still exists.
 * While the page is open, an application-wide event filter sends key presses to the keypad.
 */
#include "ui/bill/submit/submit_bill_page.h"
#include "ui/base/accessibility.h"

#include "bean/remark_limit.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "logic/doors/bill_entry_parts.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/base/navigator.h"
#include "ui/bill/submit/calculate_panel.h"
#include "ui/bill/submit/choose_category_page.h"
#include "ui/bill/submit/transfer_page.h"
#include "ui/parts/asset/choose_asset_sheet_widget.h"
#include "ui/parts/billflag/bill_flag_dialog.h"
#include "ui/parts/image/image_panel_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/date_picker_widget.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/tipssheet/tips_list_sheet.h"
#include "ui/widget/zv_chip.h"
#include "utils/clock.h"
#include "utils/kv.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>
#include <utility>

namespace submit_bill_page_impl {

constexpr int kRemarkMaxLength = remark_limit::kMaxLength;
// Room kept beside a chip that opens, so its done mark is in view too.
constexpr int kChipOpenExtra = metrics::space::xl + metrics::space::xs;
// The keypad never grows wider than this, so its cells keep a sensible height on wide windows.
constexpr int kKeypadMaxWidth = metrics::size::dialogWidth * 8 / 5;

// One type tab: a bold label with an indicator as wide as the label while selected.
class EntryTab : public PressableWidget {
public:
    EntryTab(const QString& text, std::function<QColor()> color, QWidget* parent)
        : PressableWidget(parent), _color(std::move(color)) {
        setText(text);
        setAccessibleName(text);
        setFocusPolicy(Qt::TabFocus);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        // A page tab of the type tab list, selected while chosen.
        kit::setAccessibleRole(this, QAccessible::PageTab);
        connect(this, &QAbstractButton::toggled, this, [this](bool on) { kit::setAccessibleSelected(this, on); });
        // toggled fires on a change and not for the initial state, so the unselected state is
        // announced once by hand.
        kit::setAccessibleSelected(this, false);
    }
    static constexpr TextFormat kFormat = textformat::titleLarge.bold();
    QSize sizeHint() const override {
        // The width follows the label, so tabs differ in width. The height stays a little under
        // the bar's, so the row fits inside it.
        return {textWidth(kFormat, text()) + 2 * metrics::space::m, ZVAppBar::kHeight - metrics::space::s};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The color is asked for at each paint. When the bill type changes, a repaint is enough
        // and the tab has no stored color to keep in step.
        const QColor c = isChecked() ? _color() : t.disabledColor;
        paintTextInColor(p, rect(), text(), kFormat, c, Qt::AlignCenter);
        if (isChecked()) {
            const int w = textWidth(kFormat, text());
            // The bar is centered under the text, 2 pixels high with 1 pixel free below it. With a
            // tab 80 wide and a label 56 wide it starts at x = 12.
            p.fillRect(QRectF((width() - w) / 2.0, height() - 3, w, 2), c);
        }
        if (hasFocus()) rowpaint::focusRing(p, QRectF(rect()), 0, {.color = t.scheme.secondary, .width = 1});
    }

private:
    std::function<QColor()> _color;
};

// Makes an outlined chip whose tooltip and spoken name are at first its label; callers replace
// them where the label is a bare value. The chip is also the context of the connection, so the
// callback goes away with it. An empty callback is allowed.
ZVChip* chipOf(const QString& text, QWidget* parent, std::function<void()> onTap) {
    auto* c = new ZVChip(text, ZVChip::Look{.outlined = true}, parent);
    c->setAccessibleName(text);
    c->setToolTip(text);
    QObject::connect(c, &QAbstractButton::clicked, c, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
    return c;
}

} // namespace submit_bill_page_impl

using namespace submit_bill_page_impl;

// ---- tabs

SubmitBillTabWidget::SubmitBillTabWidget(QStringList titles, int index, std::function<QColor()> color, QWidget* parent)
    : QWidget(parent), _index(index) {
    kit::setAccessibleRole(this, QAccessible::PageTabList);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space::xs);
    for (int i = 0; i < titles.size(); ++i) {
        auto* tab = new EntryTab(titles[i], color, this);
        tab->setChecked(i == index);
        connect(tab, &QAbstractButton::clicked, this, [this, i] {
            // A click on a checkable button has already flipped its checked state, so tapping the
            // selected tab would leave it unselected. setIndex sets every tab again and restores
            // it.
            setIndex(i);
            if (onTap) onTap(i);
        });
        _tabs << tab;
        row->addWidget(tab);
    }
}

// Marks the tab without calling onTap. The page can therefore call this from showPage, which onTap
// itself leads to, without going round in a loop.
void SubmitBillTabWidget::setIndex(int index) {
    _index = index;
    for (int i = 0; i < _tabs.size(); ++i)
        _tabs[i]->setChecked(i == index);
    update();
}

// ---- page

SubmitBillPage::SubmitBillPage(SubmitBillArgs args, QWidget* parent) : BasePage(parent) {
    _p = std::make_unique<SubmitBillPresenter>(this, std::move(args));
    // The page itself must be able to hold the focus: it takes it when it starts, when the remark
    // gives it up, and when a focused chip disappears.
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("KeyBoardNode"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    // The keypad first: the presenter writes into it while it starts.
    // Save with the image panel open takes the strip's images first, by the panel's own rule.
    _keypad = new CalculatePanel(
        {.save = [this](bool another, double) { return !_p->saveLocked() && hideImagePanel() && _p->onSave(another); },
         .change = [this](double v, const QString& t) { _p->onKeypadChange(v, t); },
         .addAnotherEnabled = true,
         .initialValue = 0,
         .saveColor = [this] { return typeColor(); }},
        this);
    // setRemarkText uses this field without a null check, so it has to exist before the presenter
    // starts. It gets its place in the remark row further down.
    _remark = new QLineEdit(this);
    // Of the view's parts, just the keypad and the remark field exist at this point. rebuild and
    // showFeeLayout touch widgets that are made later, so they must not be called from within
    // start().
    _p->start();
    // The keypad was created with this switched on, because the presenter's answer is asked for
    // after its start.
    _keypad->setAddAnotherEnabled(_p->addAnotherEnabled());

    const S& s = S::of();
    QWidget* title = nullptr;
    std::optional<QString> titleText;
    // Editing and copying show a plain title and no tabs, so _tabs stays null there and each later
    // use checks it.
    if (_p->isEdit())
        titleText = s.title_edit_bill();
    else if (_p->isCopy())
        titleText = s.copy_bill_title();
    else {
        _tabs = new SubmitBillTabWidget(
            _p->tabTitles(), _p->startIndex(), [this] { return typeColor(); }, this);
        _tabs->onTap = [this](int i) { showPage(i); };
        title = _tabs;
    }
    _bar = new ZVAppBar(
        {.closeIcon = QStringLiteral("close"), .title = titleText, .titleWidget = title, .centerTitle = true}, this);
    col->addWidget(_bar);

    _pages = new QStackedWidget(this);
    col->addWidget(_pages, 1);
    auto* line = new QWidget(this);
    line->setFixedHeight(metrics::size::divider);
    // A plain widget paints its Window color just when auto-fill is on; without it the divider
    // would be invisible.
    line->setAutoFillBackground(true);
    QPalette lp = line->palette();
    lp.setColor(QPalette::Window, AppTheme::current().dividerColor);
    line->setPalette(lp);
    col->addWidget(line);

    // The remark and amount row, and the fee or coupon input in its place.
    auto* rows = new QWidget(this);
    // The minimum sits on the container shared by the two rows, so the area keeps at least this
    // height whichever of them is shown.
    rows->setMinimumHeight(metrics::size::rowTwoLine);
    auto* rowsL = new QVBoxLayout(rows);
    rowsL->setContentsMargins(metrics::space::m, 0, metrics::space::m, 0);
    _remarkRow = new QWidget(rows);
    auto* rr = new QHBoxLayout(_remarkRow);
    rr->setContentsMargins(0, 0, 0, 0);
    // Decided once, while the page is built. Without a tag chooser or with tags switched off the
    // chip stays null, which the tag handler below checks.
    if (BillEntryParts::instance().chooseTags && UserApiConfigs::isTagEnabled()) {
        _tagsChip = chipOf(ComposedTexts::entryTagsChip(0), _remarkRow, [this] {
            QPointer<SubmitBillPage> self(this);
            BillEntryParts::instance().chooseTags(this, _p->tags(), [self](const QList<Tag>& tags) {
                if (self) self->_p->setTags(tags);
            });
        });
        // The label carries a count that changes, so the tooltip and the spoken name are set to
        // the plain word instead of the label chipOf put there.
        _tagsChip->setToolTip(s.tag());
        _tagsChip->setAccessibleName(s.tag());
        rr->addWidget(_tagsChip);
    }
    _remark->setParent(_remarkRow);
    _remark->setPlaceholderText(s.input_bill_remark_hint());
    _remark->setMaxLength(submit_bill_page_impl::kRemarkMaxLength);
    _remark->setFrame(false);
    _remark->setAccessibleName(s.input_bill_remark_hint());
    // Connected after start(), so a text the presenter writes while starting is not sent back to
    // it. From here on each change of the text reaches setRemark, whether typed or set by
    // setRemarkText.
    connect(_remark, &QLineEdit::textChanged, this, [this](const QString& t) { _p->setRemark(t); });
    rr->addWidget(_remark, 1);
    _amount = new QLabel(_remarkRow);
    // A label guesses by default whether its text is rich text; plain format shows the characters
    // as they are.
    _amount->setTextFormat(Qt::PlainText);
    _amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rr->addWidget(_amount);
    // This chip and the tag chip live in the remark row and not in _chipRow, so rebuildChips
    // leaves them alone; their own handlers just change the label.
    if (UserApiConfigs::isMultiCurrencyOpen() && BillEntryParts::instance().convertCurrency) {
        _currencyChip = chipOf(_p->currencyChipCode(), _remarkRow, [this] { onCurrencyChipTap(); });
        _currencyChip->setToolTip(s.currency_manage_title());
        rr->addWidget(_currencyChip);
    }
    rowsL->addWidget(_remarkRow);

    _feeLayout = new QWidget(rows);
    auto* fl = new QHBoxLayout(_feeLayout);
    fl->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    _feeTitle = themedLabel(QString(), textformat::title.bold(), false);
    _feeHint = themedLabel(QString(), textformat::caption);
    texts->addWidget(_feeTitle);
    texts->addWidget(_feeHint);
    // The two labels were made without a parent. Adding their layout here puts them under
    // _feeLayout.
    fl->addLayout(texts, 1);
    _feeValue = new QLabel(_feeLayout);
    _feeValue->setTextFormat(Qt::PlainText);
    fl->addWidget(_feeValue);
    rowsL->addWidget(_feeLayout);
    _feeLayout->hide();
    col->addWidget(rows);

    // The chip row.
    _chipScroll = new QScrollArea(this);
    _chipScroll->setFrameShape(QFrame::NoFrame);
    // The chip box fills the viewport when the chips are few and grows past it when they are many.
    // Both scroll bars are off, so rebuildChips scrolls a chip into view itself when asked to.
    _chipScroll->setWidgetResizable(true);
    _chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _chipScroll->viewport()->setAutoFillBackground(false);
    auto* chipBox = new QWidget;
    _chipRow = new QHBoxLayout(chipBox);
    _chipScroll->setWidget(chipBox);
    col->addWidget(_chipScroll);

    // The keypad's area, which the image strip covers while the image panel is open.
    auto* keypadBox = new QWidget(this);
    keypadBox->setMaximumWidth(kKeypadMaxWidth);
    // A stacked layout shows one of its widgets at a time in the same rectangle, which lets the
    // image strip take the keypad's place without moving the rows above.
    _keypadArea = new QStackedLayout(keypadBox);
    _keypadArea->setContentsMargins(0, 0, 0, 0);
    _keypad->setParent(keypadBox);
    _keypadArea->addWidget(_keypad);
    // The box takes the full width up to its maximum; in a wider window the layout centers it.
    auto* keypadRow = new QHBoxLayout;
    keypadRow->setContentsMargins(0, 0, 0, 0);
    keypadRow->addWidget(keypadBox);
    col->addLayout(keypadRow);

    // The pages come first, because showing the start page tells the presenter which page is
    // current, and the three refreshes read the state after that. They are called by hand since no
    // change signal is connected yet.
    buildPages();
    refreshAction();
    rebuildChips();
    refreshAmount();

    SubmitBillPresenter& p = *_p;
    // The page is the context of each connection, so the handlers end with it and may use this
    // directly.
    auto on = [this](StateNode& n, std::function<void()> f) { connect(&n, &StateNode::changed, this, std::move(f)); };
    on(p.billTypeProvider(), [this] {
        refreshAction();
        rebuildChips();
        refreshAmount();
        if (_keypad->cell(15)) _keypad->cell(15)->update();
        // The tabs ask for their color while painting, so a repaint is all they need after a
        // change of type.
        if (_tabs) _tabs->update();
    });
    on(p.moneyProvider(), [this] { refreshAmount(); });
    on(p.feeValueProvider(), [this] { refreshAmount(); });
    on(p.couponValueProvider(), [this] { refreshAmount(); });
    on(p.feeCheckProvider(), [this] {
        rebuildChips();
        refreshAmount();
    });
    on(p.couponCheckProvider(), [this] {
        rebuildChips();
        refreshAmount();
    });
    on(p.outAssetProvider(), [this] { rebuildChips(); });
    on(p.dateNotifier(), [this] { rebuildChips(); });
    on(p.billFlagNotifier(), [this] { rebuildChips(); });
    on(p.imageCheckNotifier(), [this] {
        // The strip is created or removed before the chips are rebuilt; both read the open state
        // from the presenter.
        syncImagePanel();
        rebuildChips();
    });
    on(p.currencyValueProvider(), [this] {
        if (_currencyChip) _currencyChip->setText(_p->currencyChipCode());
    });
    on(p.billTagsProvider(), [this] {
        if (_tagsChip) _tagsChip->setText(ComposedTexts::entryTagsChip(int(_p->tags().size())));
    });
    on(p.selectBookProvider(), [this] {
        rebuildChips();
        for (ChooseCategoryPage* c : _categoryPages)
            if (c) c->setBook(_p->getCurrentBook().bookid);
    });
    AppTheme::watch(this, [this] {
        // The amount's color is stored in its palette, so a repaint alone would keep the old
        // theme's color.
        refreshAmount();
        update();
    });
}

// closePage may have removed the filter already; removing it again does nothing.
SubmitBillPage::~SubmitBillPage() { qApp->removeEventFilter(this); }

// The constructor has run completely, presenter start included, before the navigator gets the
// page. The returned pointer is not guarded: a caller that keeps it must allow for the page being
// closed.
SubmitBillPage* SubmitBillPage::open(const QWidget* context, SubmitBillArgs args) {
    auto* page = new SubmitBillPage(std::move(args));
    gotoPage(context, page, QStringLiteral("submit_bill"));
    return page;
}

void SubmitBillPage::onStart() {
    // Installed on the application, the filter sees the events of every widget, so eventFilter has
    // to turn away whatever does not belong to this page.
    qApp->installEventFilter(this);
    setFocus();
    QPointer<SubmitBillPage> self(this);
    // A sheet that closes hands the keys back to the page.
    if (Navigator* nav = Navigator::of(this)) {
        QPointer<Navigator> n(nav);
        nav->addObserver(this, [self, n](RouteChange change, const RouteInfo&, const RouteInfo*) {
            if (change != RouteChange::Pop || !self || !n) return;
            // Postponed to the next turn of the event loop so that the pop is finished before the
            // top route is asked for. The focus is taken back just when this page is on top and
            // the remark is not being typed in.
            QTimer::singleShot(0, self, [self, n] {
                if (self && n && n->topContent() == self && !self->_remark->hasFocus()) self->setFocus();
            });
        });
    }
    // Runs once control is back in the event loop, after the work that is opening the page has
    // returned.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_p->afterFirstFrame();
    });
}

// Type 5 borrows the color of type 0; every other type uses its own. So 5 gives the color of 0,
// and 1 gives the color of 1.
QColor SubmitBillPage::typeColor() const { return getBillColor(this, _p->getBillType() == 5 ? 0 : _p->getBillType()); }

// Returns null when the type has no tab, when its page has not been opened yet, and for the
// transfer page, which is not a category page. The lists run in parallel, so the position in
// pageTypes is the position in _categoryPages.
ChooseCategoryPage* SubmitBillPage::categoryPage(int type) const {
    const QList<int> types = _p->pageTypes();
    for (int i = 0; i < types.size() && i < _categoryPages.size(); ++i)
        if (types[i] == type) return _categoryPages[i];
    return nullptr;
}

// Returns null for a chip that is not in the row now. rebuildChips replaces the chips, so look one
// up by name each time instead of keeping the pointer.
QWidget* SubmitBillPage::chip(const QString& name) const { return _chips.value(name); }

// Makes one empty slot per type, so that slots, category pages and stack positions share the same
// index. The contents come from ensurePage when a slot is first shown; here that is the start
// page.
void SubmitBillPage::buildPages() {
    const QList<int> types = _p->pageTypes();
    for (int i = 0; i < types.size(); ++i) {
        auto* slot = new QWidget(_pages);
        auto* l = new QVBoxLayout(slot);
        l->setContentsMargins(0, 0, 0, 0);
        _pageSlots << slot;
        _categoryPages << nullptr;
        _pages->addWidget(slot);
    }
    showPage(_p->startIndex());
}

void SubmitBillPage::ensurePage(int index) {
    // An index out of range is ignored. A slot whose layout already holds something has been
    // built, so repeated calls neither create a second page nor lose what was entered in the
    // first.
    if (index < 0 || index >= _pageSlots.size() || !_pageSlots[index]->layout()->isEmpty()) return;
    const int type = _p->pageTypes()[index];
    QPointer<SubmitBillPage> self(this);
    QWidget* page = nullptr;
    if (type == 2) {
        const SubmitBillArgs& a = _p->args();
        const bool editing = _p->isEdit() || _p->isCopy();
        // For an edited or copied bill the preset accounts are left out and the bill itself is
        // passed in loadBill, so a preset cannot compete with the bill's own accounts.
        _transfer = new TransferPage(*_p,
                                     {.initAssetId = editing ? std::nullopt : a.initAssetId,
                                      .transferInAssetId = editing ? std::nullopt : a.transferInAssetId,
                                      .loadBill = a.editBill,
                                      .editing = editing,
                                      .onRepayment =
                                          [self](bool on) {
                                              if (self) self->_p->onRepaymentChanged(on);
                                          },
                                      .showTips = {},
                                      .rebuild = {}},
                                     _pageSlots[index]);
        page = _transfer;
    } else {
        auto* c = new ChooseCategoryPage({.type = type,
                                          .initCategoryId = _p->pageCategoryId(),
                                          .bookId = _p->getCurrentBook().bookid,
                                          .onSelected =
                                              [self](const std::optional<Category>& cat, bool tapped) {
                                                  if (!self) return;
                                                  // A server answer is no tap: it leaves an open
                                                  // image panel and the remark's focus alone.
                                                  if (tapped) self->onClick();
                                                  self->_p->onCategoryChosen(cat);
                                              },
                                          .color = getBillColor(this, type)},
                                         _pageSlots[index]);
        _categoryPages[index] = c;
        page = c;
    }
    _pageSlots[index]->layout()->addWidget(page);
    // A child created under a parent that is already visible stays hidden until it is shown.
    // During construction the page is not visible yet, and the child appears together with it.
    if (isVisible() && !page->isVisible()) page->show();
}

// Used for the start page and for each tab tap. The page is built and brought to the front before
// the presenter hears of the change, so whatever onPageChanged sets off finds it in place. An
// index out of range changes nothing.
void SubmitBillPage::showPage(int index) {
    if (index < 0 || index >= _pageSlots.size()) return;
    ensurePage(index);
    _pages->setCurrentIndex(index);
    if (_tabs) _tabs->setIndex(index);
    _p->onPageChanged(index);
}

// Shows the category button for all types but 2 and 3, provided a category manager is registered.
// The button is created the first time it is needed and afterwards just hidden or shown, so
// switching tabs does not pile up actions in the bar.
void SubmitBillPage::refreshAction() {
    const int type = _p->getBillType();
    const bool show = type != 2 && type != 3 && BillEntryParts::instance().manageCategories;
    if (!show) {
        if (_action) _action->hide();
        return;
    }
    if (!_action) {
        QPointer<SubmitBillPage> self(this);
        _action = ZVAppBar::buildSimpleBarAction(
            this,
            [self] {
                if (!self) return;
                if (!AccountManager::instance().checkLogin(S::of().manage_category_hint_for_not_login())) return;
                // Book and type are read at the tap, not when the button was made. Type 1 is
                // passed as 1 and everything else as 0, so type 5 opens the categories of type 0.
                BillEntryParts::instance().manageCategories(self, self->_p->getCurrentBook().bookid,
                                                            self->_p->getBillType() == 1 ? 1 : 0);
            },
            {.iconAsset = QStringLiteral("ic_appbar_add.png"), .tooltips = S::of().category_manage()});
        _bar->setActions({_action});
    }
    _action->show();
}

// Redraws the amount and decides which of the two rows is visible. It reads everything from the
// presenter, so it can be called after any change and as often as needed.
void SubmitBillPage::refreshAmount() {
    const QColor c = typeColor();
    applyFormat(_amount, textformat::headline);
    QPalette pal = _amount->palette();
    pal.setColor(QPalette::WindowText, c);
    // Set after applyFormat, so the type's color is the last one written to the label.
    _amount->setPalette(pal);
    _amount->setText(_p->moneyText());
    const bool fee = _p->feeOpen();
    const bool coupon = _p->couponOpenNow();
    // Type 1 shows the remark row even if a fee or coupon input was left open under another type.
    // If both inputs are open, the fee wins: title and value below test it first.
    const bool open = (fee || coupon) && _p->getBillType() != 1;
    _remarkRow->setVisible(!open);
    _feeLayout->setVisible(open);
    if (!open) return;
    _feeTitle->setText(fee ? S::of().fee() : S::of().coupon());
    _feeHint->setText(_p->feeOrCouponHint());
    _feeValue->setText(fee ? _p->feeText() : _p->couponText());
    applyFormat(_feeValue, textformat::headline);
    QPalette vp = _feeValue->palette();
    // A fee is drawn in the color of type 0 and a coupon in that of type 1, whatever the type of
    // the bill.
    vp.setColor(QPalette::WindowText, getBillColor(this, fee ? 0 : 1));
    _feeValue->setPalette(vp);
}

// Builds the chip row anew from the presenter's state, since which chips exist depends on type,
// login and settings. Focus and a pending scroll request are carried over by chip name, because
// the widgets themselves are replaced.
void SubmitBillPage::rebuildChips() {
    // A focused chip is rebuilt too; its new twin (or the page) takes the focus back.
    QString focusedChip;
    bool chipFocused = false;
    if (QWidget* f = window()->focusWidget())
        for (auto it = _chips.cbegin(); it != _chips.cend(); ++it)
            if (it.value() == f || it.value()->isAncestorOf(f)) {
                focusedChip = it.key();
                chipFocused = true;
            }
    kit::clearLayout(_chipRow);
    // Emptied together with the layout, so that chip() and the focus and scroll steps below find
    // new chips and not old ones.
    _chips.clear();
    const S& s = S::of();
    SubmitBillPresenter& p = *_p;
    const int type = p.getBillType();
    const int margin = CalculatePanel::getButtonMargin(this);
    _chipRow->setContentsMargins(margin, metrics::space::xs, 2 * margin, metrics::space::xs);
    _chipRow->setSpacing(margin);
    QWidget* box = _chipScroll->widget();
    QPointer<SubmitBillPage> self(this);
    // The name ties a chip to its successor after a rebuild, so it must be unique in the row and
    // stay the same from one build to the next.
    auto add = [&](const QString& name, ZVChip* c) {
        c->setObjectName(QStringLiteral("entryChip_") + name);
        _chips.insert(name, c);
        _chipRow->addWidget(c);
    };
    if (p.showAsset() && type != 2 && type != 3) {
        const std::optional<Asset> a = p.getChooseAsset();
        // The account's currency is added to the label just while several currencies are in use.
        const QString label =
            a ? ComposedTexts::entryAccountChip(a->name, UserApiConfigs::isMultiCurrencyOpen()
                                                             ? std::optional<QString>(a->currencyOrBase())
                                                             : std::nullopt)
              : s.asset_none();
        ZVChip* c = chipOf(label, box, [self] {
            if (self) self->showChooseAssetSheet();
        });
        c->setAccessibleName(a ? ComposedTexts::entryChipSpoken(s.a11_current_asset(), label) : s.asset_none());
        c->setToolTip(s.a11_current_asset());
        add(QStringLiteral("account"), c);
    }
    if (AccountManager::instance().isLogin() && BillEntryParts::instance().chooseBook) {
        const Book& b = p.getCurrentBook();
        const QString name = b.name && !b.name->isEmpty() ? *b.name : s.book();
        ZVChip* c = chipOf(name, box, [self] {
            if (!self) return;
            BillEntryParts::instance().chooseBook(self, self->_p->getCurrentBook(), [self](const Book& picked) {
                // Picking the current book again is ignored, which spares setBook and the
                // reloading of the category pages that a change of book brings.
                if (self && picked.bookid != self->_p->getCurrentBook().bookid) self->_p->setBook(picked);
            });
        });
        c->setAccessibleName(ComposedTexts::bookChip(name));
        c->setToolTip(s.book());
        add(QStringLiteral("book"), c);
    }
    {
        const QString label = submit_bill_texts::printDate(p.chosenTime(), p.billTimeOpen(), Clock::now());
        ZVChip* c = chipOf(label, box, [self] {
            if (self) self->showDatePicker();
        });
        c->setAccessibleName(ComposedTexts::entryChipSpoken(s.bill_time(), label));
        c->setToolTip(s.bill_time());
        add(QStringLiteral("date"), c);
    }
    // Offered for types 0 and 5, between which it switches: at type 5 the chip is marked and a tap
    // passes false, at type 0 a tap passes true. The type is read again at the tap.
    if (AccountManager::instance().isLogin() && UserApiConfigs::isBaoXiaoOpen() && (type == 0 || type == 5)) {
        ZVChip* c = chipOf(s.baoxiao(), box, [self] {
            if (!self) return;
            self->onClick();
            self->_p->onBaoXiaoSelected(self->_p->getBillType() != 5);
        });
        c->setMarked(type == 5);
        c->setAccessibleName(
            ComposedTexts::entryChipSpoken(s.baoxiao(), type == 5 ? s.a11y_switch_on() : s.a11y_switch_not()));
        add(QStringLiteral("baoxiao"), c);
    }
    if (p.imageOpen()) {
        const int n = int(p.images().size());
        const bool open = p.imagePanelOpen();
        ZVChip* c =
            chipOf(n > 0 ? ComposedTexts::entryChipWithValue(s.image(), QString::number(n)) : s.image(), box, [self] {
                if (self) self->switchImage();
            });
        c->setMarked(open);
        c->setToolTip(s.bill_image_add());
        c->setAccessibleName(open ? s.bill_image_panel_close() : s.bill_image_add());
        add(QStringLiteral("image"), c);
    }
    if (type == 2 || type == 3) {
        const double fee = CalculatePanelLogic::calculateValue(p.feeText());
        // The value appears on the chip just while the input is closed, because the open input
        // shows it already. With a fee of 2.5 the closed chip reads title and value, the open one
        // the title alone; a fee of 0 adds nothing.
        const QString label =
            !p.feeOpen() && fee > 0
                ? ComposedTexts::entryChipWithValue(s.fee(), date_utils::formatMoney(fee, {.withThousands = false}))
                : s.fee();
        ZVChip* c = chipOf(label, box, [self] {
            if (!self) return;
            // Switched first, so that the next line reads the new state: opening asks for extra
            // room beside the chip, closing does not.
            self->_p->switchFee();
            self->scrollChipsLayout(QStringLiteral("fee"), self->_p->feeOpen());
            self->onClick();
        });
        c->setMarked(p.feeOpen());
        c->setToolTip(p.feeOpen() ? s.transfee_panel_close_tips() : s.fee());
        add(QStringLiteral("fee"), c);
    }
    if (p.couponOpen() && type != 1) {
        const double coupon = CalculatePanelLogic::calculateValue(p.couponText());
        const QString label = !p.couponOpenNow() && coupon > 0
                                  ? ComposedTexts::entryChipWithValue(
                                        s.coupon(), date_utils::formatMoney(coupon, {.withThousands = false}))
                                  : s.coupon();
        ZVChip* c = chipOf(label, box, [self] {
            if (!self) return;
            // The explanation is shown once per user. The mark is saved before the sheet opens,
            // and the same tap still switches the coupon input underneath.
            if (!KV::getUserBool(QStringLiteral("coupon_tips_show"))) {
                KV::saveUserBool(QStringLiteral("coupon_tips_show"), true);
                openSheet(self, [] {
                    const S& t = S::of();
                    return new IndexTipsListSheet({.title = t.coupon(),
                                                   .items = {t.coupon_tips_rules(), t.coupon_eg_1(), t.coupon_eg_2()},
                                                   .confirmText = t.common_i_see(),
                                                   .onConfirm = [](QWidget* sheet) {
                                                       if (Navigator* nav = Navigator::of(sheet))
                                                           nav->closeRouteOf(sheet);
                                                   }});
                });
            }
            self->_p->switchCoupon();
            self->scrollChipsLayout(QStringLiteral("coupon"), self->_p->couponOpenNow());
            self->onClick();
        });
        c->setMarked(p.couponOpenNow());
        c->setToolTip(p.couponOpenNow() ? s.coupon_panel_close_tips() : s.coupon());
        add(QStringLiteral("coupon"), c);
    }
    if (p.flagOpen()) {
        ZVChip* c = chipOf(s.bill_flag_title(), box, [self] {
            if (self) self->openBillFlagDialog();
        });
        c->setMarked(p.billFlag() != 0);
        add(QStringLiteral("flag"), c);
    }
    _chipRow->addStretch(1);
    // If the focused chip no longer exists, for instance the fee chip after leaving types 2 and 3,
    // the page takes the focus so that it is not lost with the old widget.
    if (chipFocused) {
        if (QWidget* c = _chips.value(focusedChip))
            c->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    }
    if (!_scrollChip.isEmpty()) {
        // The request is taken and cleared in one step, so later rebuilds do not scroll again and
        // move the row under the user.
        const QString name = std::exchange(_scrollChip, QString());
        const int extra = std::exchange(_scrollOpening, false) ? kChipOpenExtra : 0;
        // The new chips have no final position until the layout has run, hence the wait for the
        // event loop. The chip is looked up by name there, since another rebuild may have replaced
        // it meanwhile.
        QTimer::singleShot(0, this, [self, name, extra] {
            if (self && self->_chips.value(name))
                self->_chipScroll->ensureWidgetVisible(self->_chips.value(name), extra, 0);
        });
    }
}

// Leaves a request that the rebuild started here picks up. Both fields must be set before
// rebuildChips runs, or the scroll would wait for some later rebuild.
void SubmitBillPage::scrollChipsLayout(const QString& chip, bool opening) {
    _scrollChip = chip;
    _scrollOpening = opening;
    rebuildChips();
}

// Common step for taps that lead away from typing and images: the remark gives the focus to the
// page, then the image panel is asked to close. Its answer is ignored here, unlike when saving.
void SubmitBillPage::onClick() {
    if (_remark->hasFocus()) setFocus();
    hideImagePanel();
}

// Hands the strip's images to the presenter, which decides whether the panel may close. Without a
// strip it passes "not prepared" and an empty list. The result matters to the keypad's save
// callback: false stops the save before onSave is reached.
bool SubmitBillPage::hideImagePanel() {
    return _p->hideImagePanel(_strip && _strip->isImagePrepared(), _strip ? _strip->images() : QList<FileItemPtr>());
}

void SubmitBillPage::switchImage() {
    if (_remark->hasFocus()) setFocus();
    // On a refusal the chip row is left as it is. Otherwise the open state is read after the
    // switch, so the scroll gets the extra room just when the panel opened.
    if (!_p->switchImage(_strip && _strip->isImagePrepared(), _strip ? _strip->images() : QList<FileItemPtr>())) return;
    scrollChipsLayout(QStringLiteral("image"), _p->imagePanelOpen());
}

// Brings the strip in line with the presenter's open state. Called again without a change it does
// nothing, as the presence of _strip tells what is shown.
void SubmitBillPage::syncImagePanel() {
    const bool open = _p->imagePanelOpen();
    if (open && !_strip) {
        _strip = new ImagePanelWidget({.images = _p->images(), .showLocationEntry = true});
        // Takes the keypad's present height, so the area does not shrink when the strip covers it.
        _strip->setMinimumHeight(_keypad->height());
        _keypadArea->addWidget(_strip);
        _keypadArea->setCurrentWidget(_strip);
    } else if (!open && _strip) {
        // The keypad is brought back before the strip leaves the layout, so the choice of the next
        // visible widget is not left to the layout.
        _keypadArea->setCurrentWidget(_keypad);
        _keypadArea->removeWidget(_strip);
        _strip->hide();
        // Deletion waits for the event loop, as this may run inside a call that came from the
        // strip. The pointer is cleared at once, so hideImagePanel no longer reads from it.
        _strip->deleteLater();
        _strip = nullptr;
    }
}

void SubmitBillPage::onCurrencyChipTap() {
    QPointer<SubmitBillPage> self(this);
    switch (_p->currencyTap()) {
    // The values are dereferenced without a check: ShowExisting must be returned just when the
    // presenter has values to show.
    case SubmitBillPresenter::CurrencyTap::ShowExisting: openConversion(*_p->currencyValues()); break;
    case SubmitBillPresenter::CurrencyTap::ChooseSource:
        if (BillEntryParts::instance().chooseCurrency)
            BillEntryParts::instance().chooseCurrency(this, [self](const QString& code) {
                if (self) self->openConversion(self->_p->currencyValuesFor(code));
            });
        break;
    case SubmitBillPresenter::CurrencyTap::ConvertTransfer: openConversion(_p->currencyValuesFor(std::nullopt)); break;
    case SubmitBillPresenter::CurrencyTap::None: break;
    }
    onClick();
}

// The single way into the converter, for the chip as well as for the presenter. Nothing happens
// without a registered converter; the confirmed values come back through onCurrencyConfirmed.
void SubmitBillPage::openConversion(const CurrencyValues& values) {
    if (!BillEntryParts::instance().convertCurrency) return;
    QPointer<SubmitBillPage> self(this);
    BillEntryParts::instance().convertCurrency(this, _p->getBillType(), _p->getChooseAsset(), values,
                                               [self](const CurrencyValues& v) {
                                                   if (self) self->_p->onCurrencyConfirmed(v);
                                               });
}

void SubmitBillPage::showChooseAssetSheet() {
    onClick();
    // The remark's focus and the image panel are dealt with before this question, so they are
    // affected even when no account may be chosen.
    if (!_p->mayChooseAsset()) return;
    QPointer<SubmitBillPage> self(this);
    // The choose callback is made before openSheet returns the route's id. The shared number is
    // filled in afterwards and read at the time of the choice.
    auto routeId = std::make_shared<int>(0);
    const bool income = _p->getBillType() == 1;
    *routeId = openSheet(this, [self, routeId, income]() -> QWidget* {
        return new ChooseAssetSheetWidget(
            {.onChoose =
                 [self, routeId](const std::optional<Asset>& a) {
                     if (!self) return;
                     // The sheet is closed before the presenter gets the choice, so anything it
                     // opens in answer is not closed along with it. The choice may be empty, as
                     // the filter allows none.
                     if (Navigator* nav = Navigator::of(self)) nav->closeRoute(*routeId);
                     self->_p->onAssetPicked(a);
                 },
             .title = income ? S::of().choose_asset_for_income() : S::of().choose_asset_for_outcome(),
             .filter = {.canChooseNull = true}});
    });
}

void SubmitBillPage::showDatePicker() {
    onClick();
    QPointer<SubmitBillPage> self(this);
    auto routeId = std::make_shared<int>(0);
    const QDateTime t = _p->chosenTime();
    const bool withTime = _p->billTimeOpen();
    // Shared by confirm and cancel. Confirm stores the time first and then closes; cancel closes
    // and leaves the chosen time as it was.
    auto close = [self, routeId] {
        if (self)
            if (Navigator* nav = Navigator::of(self)) nav->closeRoute(*routeId);
    };
    *routeId = openSheet(this,
                         [self, t, withTime, close]() -> QWidget* {
                             return new DatePickerWidget({.initialDateTime = t,
                                                          .enableTime = withTime,
                                                          .showQuickSelect = true,
                                                          .onConfirm =
                                                              [self, close](const QDateTime& picked) {
                                                                  if (self) self->_p->setChosenTime(picked);
                                                                  close();
                                                              },
                                                          .onCancel = close});
                         },
                         {.isFullHeight = true});
}

void SubmitBillPage::openBillFlagDialog() {
    scrollChipsLayout(QStringLiteral("flag"), false);
    QPointer<SubmitBillPage> self(this);
    // Flags and type are copied at the tap, so the dialog starts from the values of that moment
    // even if it is built later.
    const int flags = _p->billFlag();
    const int type = _p->getBillType();
    openSheet(this, [self, flags, type]() -> QWidget* {
        return new BillFlagDialog({.flags = flags, .billType = type, .onResult = [self](bool on, int f) {
                                       if (self) self->_p->onBillFlagResult(on, f);
                                   }});
    });
}

void SubmitBillPage::updateCalculateValue(const QString& text) { _keypad->updateValue(text); }

void SubmitBillPage::setRemarkText(const QString& text) {
    // Setting a text moves the cursor to the end and drops the selection. Skipping an equal text
    // keeps both when the presenter sends back what was just typed.
    if (_remark->text() != text) _remark->setText(text);
}

// The argument is not needed: refreshAmount asks the presenter which input is open.
void SubmitBillPage::showFeeLayout(bool) { refreshAmount(); }

// True means that the conversion was requested, not that it was confirmed; false means that no
// converter is registered.
bool SubmitBillPage::openCurrencyConvert(const std::optional<QString>& sourceCurrency) {
    if (!BillEntryParts::instance().convertCurrency) return false;
    openConversion(_p->currencyValuesFor(sourceCurrency));
    return true;
}

void SubmitBillPage::closePage() {
    // Set before the route is closed, so that the page takes no more keys while it is on its way
    // out.
    _closed = true;
    qApp->removeEventFilter(this);
    if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
}

void SubmitBillPage::rebuild() {
    rebuildChips();
    refreshAmount();
}

// Passes key presses to the keypad. False lets an event go on its normal way, true ends it here.
// The tests run from cheap to specific, and the keypad's own takesKey has the last word.
bool SubmitBillPage::eventFilter(QObject* o, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    // Qt delivers a key press to the window object before the focused widget. The cast drops the
    // first, so one press does not count twice.
    auto* w = qobject_cast<QWidget*>(o);
    // Keys anywhere in the page's window reach the keypad: a rebuilt grid or chip row may leave the
    // focus on the window itself. The remark and typing fields outside the page keep theirs.
    if (_closed || !w || !isVisible() || w->window() != window()) return false;
    if (w == _remark || _remark->isAncestorOf(w)) return false;
    // Fields that accept text input keep their keys when they lie outside the page. Inside the
    // page just the remark is exempt, by the line above.
    if (w != this && !isAncestorOf(w) && w->testAttribute(Qt::WA_InputMethodEnabled)) return false;
    // With a sheet or another page on top, the keys belong to that one. Without a navigator this
    // test is skipped.
    if (Navigator* nav = Navigator::of(this); nav && nav->topContent() != this) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    if (!_keypad->takesKey(key)) return false;
    // Taken even when refused, so that the key does not travel on to the parents (a second toast).
    _keypad->onKeyboardInput(key);
    return true;
}
