/*
 * Builds the card form, fills it from an edited card if there is one, and carries a save from the
 * fields to the presenter. The constructor creates all the widgets once; afterwards rebuild()
 * adjusts them to the type, the picture strip and the saving state. onSave() gathers the fields
 * with input(), has them checked, builds a Card and starts the request, whose end comes back
 * through onSubmitFinished(). The card number has its own path, refreshCardNo(), because its
 * spacing depends on the type.
 */
#include "ui/card/submit/card_submit_page.h"

#include "core/upload/file_item.h"
#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/base/textformatter/card_number_input_formatter.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/image/image_panel_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/text_editing_controller.h"
#include "ui/widget/zv_option_edittext.h"
#include "ui/widget/zv_option_item.h"
#include "ui/widget/zv_process_button.h"
#include "utils/crash/detach.h"
#include "utils/session.h"
#include "utils/ui_hooks.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace card_submit_page_impl {

constexpr int kCardRemarkLines = 3;
constexpr int kCardWarningIcon = 20;
constexpr double kCardWarningAlpha = 0.1;

// The credit-card caution: the error colour faintly behind, an icon and the text in it.
class CardWarningBox : public QWidget {
public:
    explicit CardWarningBox(const QString& text, QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("cardWarning"));
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::m);
        h->setSpacing(metrics::space::s);
        // Top alignment keeps the icon at the first line when the text beside it takes several.
        h->addWidget(
            new IconView(
                {.glyph = QStringLiteral("warning_amber"), .size = kCardWarningIcon, .role = QStringLiteral("error")}),
            0, Qt::AlignTop);
        QLabel* l = themedLabel(text, textformat::bodySmall.in(TextColor::Error), true);
        // Plain text stops QLabel from detecting and rendering markup in the string.
        l->setTextFormat(Qt::PlainText);
        h->addWidget(l, 1);
    }

protected:
    // The colour is read from the theme at each paint, so a repaint after a theme change picks up
    // the new one. Children paint after their parent, which leaves the icon and text at full
    // strength over the faint fill.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = AppTheme::current().scheme.error;
        c.setAlphaF(kCardWarningAlpha);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(rect()), metrics::radius::m, metrics::radius::m);
    }
};

// Hidden explicitly from the start, since numberError() takes the hidden flag to mean that the
// field has no error.
QLabel* cardErrorLabel() {
    QLabel* l = themedLabel(QString(), textformat::caption.in(TextColor::Error), true);
    l->setTextFormat(Qt::PlainText);
    l->setContentsMargins(metrics::space::l, metrics::space::xs, metrics::space::l, metrics::space::xs);
    l->hide();
    return l;
}

// An empty optional both clears and hides the label, so a message from an earlier check does not
// linger.
void showCardFieldError(QLabel* l, const std::optional<QString>& text) {
    l->setText(text.value_or(QString()));
    l->setVisible(text.has_value());
}

// The box must have a layout even while empty: rebuild() adds the picture indicator through it.
QWidget* cardSlotBox() {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return box;
}

} // namespace card_submit_page_impl

using namespace card_submit_page_impl;

CardSubmitPage::CardSubmitPage(std::optional<Card> initCard, bool asDialog, QWidget* parent)
    : BasePage(parent), _p(std::make_unique<SubmitCardPresenterImpl>(this)), _initCard(std::move(initCard)),
      _name(std::make_shared<TextEditingController>()), _number(std::make_shared<TextEditingController>()),
      _holder(std::make_shared<TextEditingController>()), _remark(std::make_shared<TextEditingController>()),
      _formatter(std::make_shared<CardNumberInputFormatter>()) {
    setObjectName(QStringLiteral("cardSubmitPage"));
    // Lets the page itself take the focus when clicked, as a place to leave the text fields for.
    setFocusPolicy(Qt::ClickFocus);
    const S& s = S::of();
    QList<FileItemPtr> items;
    // The texts go into the controllers before the edit items exist, and the items are then
    // created on those controllers. The number is put in as stored and gets its spacing from
    // refreshCardNo() at the end. Pictures are restored from their file keys, and the strip starts
    // open if there are any.
    if (_initCard) {
        _type = _initCard->type;
        _name->setText(_initCard->bank.value_or(QString()));
        _holder->setText(_initCard->owner.value_or(QString()));
        _remark->setText(_initCard->remark.value_or(QString()));
        _number->setText(_initCard->cardno.value_or(QString()));
        for (const QString& key : _initCard->images.value_or(QStringList()))
            items.append(FileItem::fromFileKey(key));
        _stripOpen = !items.isEmpty();
    }

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new ZVAppBar({.closeIcon = asDialog ? std::optional<QString>(QStringLiteral("close")) : std::nullopt,
                                 .title = s.card_manage_title()}));
    QVBoxLayout* v = page_parts::primaryScrollColumn(
        col, QMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::l));
    const double r = metrics::radius::m;

    // _typeValue is handed over to be filled: nothing else here sets it, and rebuild() writes the
    // type's name through it. The rounded corners on this first row pair with those rebuild()
    // gives the images row, so that the rows read as one block.
    _typeRow =
        new OptionItem(s.str_type(), page_parts::valueWithArrow(_typeValue, textformat::body.in(TextColor::Accent)),
                       {.decoration = BoxDecoration{.corners = {r, r, 0, 0}}, .onTap = [this] { openTypeSheet(); }});
    _typeRow->setObjectName(QStringLiteral("cardTypeRow"));
    _typeRow->setAccessibleName(s.card_type());
    v->addWidget(_typeRow);

    // Submitting a field moves the focus on, from bank to number to holder to remark. The next
    // field is looked up inside the lambda because its item is still null while this one is being
    // built.
    _nameItem = new OptionEditItem({.title = s.common_bank(),
                                    .controller = _name,
                                    .maxLength = card_submit_logic::kNameMax,
                                    .onSubmitted =
                                        [this](const QString&) {
                                            if (QWidget* f = numberField()) f->setFocus();
                                        },
                                    .maxLines = 1});
    _nameItem->setObjectName(QStringLiteral("cardNameItem"));
    v->addWidget(_nameItem);
    _nameError = cardErrorLabel();
    v->addWidget(_nameError);

    // kNumberInputMax limits the text as typed, spaces included, while check() measures the number
    // without spaces against kNumberMax.
    _numberItem = new OptionEditItem({.title = s.card_no(),
                                      .controller = _number,
                                      .maxLength = card_submit_logic::kNumberInputMax,
                                      .onSubmitted =
                                          [this](const QString&) {
                                              if (QWidget* f = holderField()) f->setFocus();
                                          },
                                      .maxLines = 1});
    _numberItem->setObjectName(QStringLiteral("cardNumberItem"));
    // The page keeps the same formatter object that the field uses, so refreshCardNo() can switch
    // it on and off later without reinstalling it.
    installInputFormatters(numberField(), {_formatter});
    v->addWidget(_numberItem);
    _numberError = cardErrorLabel();
    v->addWidget(_numberError);

    _holderItem = new OptionEditItem({.title = s.card_holder_input(),
                                      .controller = _holder,
                                      .maxLength = card_submit_logic::kHolderMax,
                                      .onSubmitted =
                                          [this](const QString&) {
                                              if (QWidget* f = remarkField()) f->setFocus();
                                          },
                                      .maxLines = 1});
    _holderItem->setObjectName(QStringLiteral("cardHolderItem"));
    v->addWidget(_holderItem);
    _holderError = cardErrorLabel();
    v->addWidget(_holderError);

    // The remark may span several lines, so it has no submit handler and ends the chain.
    _remarkItem = new OptionEditItem({.title = s.card_remark_input(),
                                      .controller = _remark,
                                      .maxLength = card_submit_logic::kRemarkMax,
                                      .maxLines = kCardRemarkLines});
    _remarkItem->setObjectName(QStringLiteral("cardRemarkItem"));
    v->addWidget(_remarkItem);
    _remarkError = cardErrorLabel();
    v->addWidget(_remarkError);

    _imageBox = cardSlotBox();
    _imagesRow = new OptionItem(s.image(), _imageBox, {.onTap = [this] { toggleImages(); }});
    _imagesRow->setObjectName(QStringLiteral("cardImagesRow"));
    v->addWidget(_imagesRow);
    // From here on the strip holds the pictures; input() reads their keys from it and not from the
    // edited card.
    _strip = new ImagePanelWidget({.images = items, .showLocationEntry = false});
    _strip->setObjectName(QStringLiteral("cardImageStrip"));
    v->addWidget(_strip);

    v->addSpacing(metrics::space::m);
    _warning =
        new CardWarningBox(QStringLiteral("请遵守安全规范，切勿记录或拍摄信用卡背部的安全码（CVV）及其他敏感信息。"));
    v->addWidget(_warning);

    v->addSpacing(metrics::space::xl);
    _save = new ProcessButton(s.common_save(), [this] { onSave(); });
    _save->setObjectName(QStringLiteral("cardSave"));
    v->addWidget(_save);
    v->addStretch(1);
    // A dialog has no page to fill, so it gets a floor: a minimum sheet width of 300 would give
    // 450 by 600.
    if (asDialog) setMinimumSize(metrics::size::minSheetWidth * 3 / 2, metrics::size::minSheetWidth * 2);

    // Tab follows the same path through the fields as submitting them does.
    setTabOrder(nameField(), numberField());
    setTabOrder(numberField(), holderField());
    setTabOrder(holderField(), remarkField());
    // These two come last because they dereference the widgets created above.
    refreshCardNo();
    rebuild();
}

CardSubmitPage::~CardSubmitPage() = default;

// The builder lambda copies the card, so it does not depend on the caller's reference still being
// alive when it runs.
void CardSubmitPage::show(const QWidget* context, const std::optional<Card>& initCard) {
    if (Responsive::isDesktop(context))
        detach(showSheet(context, [initCard] { return new CardSubmitPage(initCard, true); }, {.showAsDialog = true}),
               QStringLiteral("card editor"));
    else
        gotoPage(context, new CardSubmitPage(initCard, false));
}

void CardSubmitPage::onStart() {
    if (QLineEdit* e = nameField()) e->setFocus(Qt::OtherFocusReason);
}

QLineEdit* CardSubmitPage::nameField() const { return _nameItem->lineEdit(); }
QLineEdit* CardSubmitPage::numberField() const { return _numberItem->lineEdit(); }
QLineEdit* CardSubmitPage::holderField() const { return _holderItem->lineEdit(); }
QPlainTextEdit* CardSubmitPage::remarkField() const { return _remarkItem->textBox(); }
// isHidden() looks at the label's own flag, so a message is reported even while the page itself is
// not on screen; isVisible() would be false then.
QString CardSubmitPage::numberError() const { return _numberError->isHidden() ? QString() : _numberError->text(); }

// A press that reaches the page takes the focus away from the field being edited, then gets the
// base class's handling.
void CardSubmitPage::mousePressEvent(QMouseEvent* e) {
    if (QWidget* f = focusWidget()) f->clearFocus();
    BasePage::mousePressEvent(e);
}

// The number is respaced as well as the rows redrawn, because the type decides both.
void CardSubmitPage::setType(int type) {
    _type = type;
    refreshCardNo();
    rebuild();
}

void CardSubmitPage::openTypeSheet() {
    QPointer<CardSubmitPage> self(this);
    // The route number is known only when openSheet() returns, yet the selection handler needs it.
    // Sharing an int lets the handler read the value later: if openSheet() returns 7, a tap closes
    // route 7.
    auto route = std::make_shared<int>(0);
    *route = openSheet(this, [self, route] {
        // Names are listed in type order from 0, so a row's index is the type itself: tapping the
        // third row calls setType(2).
        const QStringList names = card_submit_logic::typeNames();
        AbsListSheetWidget<QString> w;
        w.title = S::of().card_type();
        w.data = names;
        w.onSelect = [self, route](const QString&, int index) {
            // The sheet's callbacks hold a QPointer, since the page may be gone by the time they
            // run.
            if (!self) return;
            if (Navigator* nav = Navigator::of(self)) nav->closeRoute(*route);
            self->setType(index);
        };
        return new SimpleOptionListSheet(w, {.options = names, .selectedIndex = self ? self->_type : -1});
    });
}

// Spaces are removed first, so text that is already grouped is not grouped twice. Type 4 keeps the
// bare characters, turning "6222 0212" into "62220212"; other types go through the formatter. The
// formatter is switched before the text is set, so the field never receives the new text under the
// old type's rule. Field and controller are both given the result.
void CardSubmitPage::refreshCardNo() {
    const QString plain = _number->text().trimmed().remove(QLatin1Char(' '));
    _formatter->setEnabled(_type != 4);
    const QString shown = _type == 4 ? plain : CardNumberInputFormatter::format(plain);
    if (QLineEdit* e = numberField()) e->setText(shown);
    _number->setText(shown);
}

void CardSubmitPage::toggleImages() {
    if (QWidget* f = focusWidget()) f->clearFocus();
    _stripOpen = !_stripOpen;
    rebuild();
}

// Can be called at any time after construction and any number of times: it derives the display
// from _type, _stripOpen and the presenter's saving flag, and leaves the typed text alone.
void CardSubmitPage::rebuild() {
    const S& s = S::of();
    _typeValue->setText(Card::getCardName(_type));
    _nameItem->titleLabel()->setFullText(_type == 3 ? s.common_bond() : s.common_bank());
    if (QLineEdit* e = nameField())
        e->setPlaceholderText(_type == 3 ? QStringLiteral("输入证券公司名称（比如 招商证券 ）")
                                         : QStringLiteral("输入银行名称（比如 招商银行 ）"));
    // Type 1 swaps the images row and strip for the warning. _stripOpen is not changed, so a strip
    // that was open shows again when another type is chosen.
    const bool credit = _type == 1;
    const double r = metrics::radius::m;
    _imagesRow->setVisible(!credit);
    // With the strip open below it the row is no longer the end of the block, so its lower corners
    // turn square.
    _imagesRow->setCorners(_stripOpen ? RoundCorners{0, 0, 0, 0} : RoundCorners{0, 0, r, r});
    _strip->setVisible(_stripOpen && !credit);
    _warning->setVisible(credit);
    // The indicator is replaced, not updated. deleteLater() puts off the deletion until control is
    // back in the event loop, as this may run inside a tap on the row that contains it.
    if (_imageIndicator) _imageIndicator->deleteLater();
    _imageIndicator = ImagePanelWidget::buildImageIndicator(this, _strip, _stripOpen);
    _imageBox->layout()->addWidget(_imageIndicator);
    _save->setLoading(_p->saving());
}

// The number is read from the line edit with its spaces; check() and buildCard() remove them.
card_submit_logic::Input CardSubmitPage::input() const {
    return {.type = _type,
            .name = _name->text(),
            .number = numberField() ? numberField()->text() : _number->text(),
            .holder = _holder->text(),
            .remark = _remark->text(),
            .images = _strip->getImageKeys()};
}

// Every label is updated, but the focus goes to the first failing field in page order: if number
// and holder both fail, both messages show and the number gets the focus.
void CardSubmitPage::showErrors(const card_submit_logic::FieldErrors& e) {
    showCardFieldError(_nameError, e.name);
    showCardFieldError(_numberError, e.number);
    showCardFieldError(_holderError, e.holder);
    showCardFieldError(_remarkError, e.remark);
    if (e.name)
        nameField()->setFocus();
    else if (e.number)
        numberField()->setFocus();
    else if (e.holder)
        holderField()->setFocus();
    else if (e.remark)
        remarkField()->setFocus();
}

// The order matters: a running save ends the call at once, field errors come before the picture
// test, and nothing is sent until both pass.
void CardSubmitPage::onSave() {
    if (_p->saving()) return;
    const card_submit_logic::Input in = input();
    const card_submit_logic::FieldErrors errors = card_submit_logic::check(in);
    showErrors(errors);
    if (errors.any()) return;
    // While pictures are still uploading the form stays as it is, and the user has to press save
    // again.
    if (!_strip->isImagePrepared()) {
        functions::toast(S::of().bill_image_is_uploading());
        return;
    }
    const Card card = card_submit_logic::buildCard(in, _initCard, Session::userId());
    // A QCoro task runs at once up to its first wait, so saving() is already true when rebuild()
    // reads it and puts the button into its loading state.
    detach(_p->startSubmit(card), QStringLiteral("card save"));
    rebuild();
}

void CardSubmitPage::onSubmitFinished(bool success) {
    if (success) {
        // Closing the route can end this page's life, so nothing touches the page afterwards.
        if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
        return;
    }
    // The presenter has cleared its saving flag by now, so this makes the button usable again with
    // the typed values still in place.
    rebuild();
}
