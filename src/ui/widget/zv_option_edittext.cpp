/*
 * Builds a form row around one of two editors: a line edit when maxLines is 1 or less, otherwise a
 * plain text box that changes height with its text. Both are bound to a text controller, which the
 * clear button shares. For the box, text changes, resizes, theme changes and showing the row lead
 * to fitLines(), which sets the height and then lets placeHint() lay the hint over the empty text.
 * Return is reported through onSubmitted from either editor.
 */
#include "ui/widget/zv_option_edittext.h"

#include "ui/base/textformatter/text_input_formatter.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/focus_node.h"
#include "ui/widget/input_clear_button.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/text_editing_controller.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>
#include <cmath>

namespace zv_option_edittext_impl {
constexpr int kFieldPadding = 12; // above and below the text of the field

// The second colour becomes the selection background; the placeholder's own colour is set through
// the palette or the hint's label.
QString fieldCss(const QColor& text, const QColor& placeholder) {
    const auto c = [](const QColor& q) {
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(q.red()).arg(q.green()).arg(q.blue()).arg(q.alphaF());
    };
    return QStringLiteral("border: none; background: transparent; color: %1; padding: 0px;").arg(c(text)) +
           QStringLiteral("selection-background-color: %1;").arg(c(placeholder));
}
} // namespace zv_option_edittext_impl

OptionEditItem::OptionEditItem(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("optionEditItem"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumHeight(metrics::size::row);
    // The binding and the clear button both need a controller, so the row makes its own when none
    // is given.
    if (!_o.controller) _o.controller = std::make_shared<TextEditingController>();
    auto* row = new QHBoxLayout(this);
    row->setSpacing(metrics::space::s);

    _title = new ElidedLabel(_o.title);
    _title->setObjectName(QStringLiteral("optionEditTitle"));
    if (_o.subTitle) {
        auto* col = new QVBoxLayout;
        col->setSpacing(metrics::space::hair);
        col->addWidget(_title);
        _sub = new QLabel(*_o.subTitle);
        _sub->setTextFormat(Qt::PlainText);
        _sub->setObjectName(QStringLiteral("optionEditSubtitle"));
        col->addWidget(_sub);
        row->addLayout(col);
    } else {
        row->addWidget(_title, 0, Qt::AlignVCenter);
    }

    QList<std::shared_ptr<TextInputFormatter>> formatters;
    if (_o.isNumber) formatters << std::make_shared<PrecisionLimitFormatter>(2);
    // Added after the decimals rule; a maxLength of 0 or less adds no limit.
    if (_o.maxLength > 0) formatters << std::make_shared<LengthLimitingTextInputFormatter>(_o.maxLength);
    QWidget* fieldWidget = nullptr;
    // Exactly one of _line and _box is made here, and the other stays null; field() and the early
    // returns in the line methods rely on that. The default maxLines of -1 counts as 1.
    if (std::max(1, _o.maxLines) == 1) {
        _line = new QLineEdit;
        _line->setObjectName(QStringLiteral("optionEditField"));
        _line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        _line->setFrame(false);
        _line->setTextMargins(0, zv_option_edittext_impl::kFieldPadding, 0, zv_option_edittext_impl::kFieldPadding);
        if (_o.hint) _line->setPlaceholderText(*_o.hint);
        if (_o.isNumber) _line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // The formatters see each edit before the controller takes the text.
        _line->setText(_o.controller->text());
        installInputFormatters(_line, formatters);
        bindTextController(_line, _o.controller);
        connect(_line, &QLineEdit::returnPressed, this, [this] {
            if (_o.onSubmitted) _o.onSubmitted(_line->text());
        });
        fieldWidget = _line;
    } else {
        _box = new QPlainTextEdit;
        _box->setObjectName(QStringLiteral("optionEditField"));
        _box->setFrameShape(QFrame::NoFrame);
        // Tab would otherwise be typed into the text instead of moving on to the next field.
        _box->setTabChangesFocus(true);
        _box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        _box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The box's own placeholder is always drawn on the left; this hint sits where the text goes.
        if (_o.hint) {
            _hint = new QLabel(*_o.hint, _box->viewport());
            _hint->setTextFormat(Qt::PlainText);
            _hint->setObjectName(QStringLiteral("optionEditHint"));
            _hint->setAlignment(Qt::AlignRight | Qt::AlignTop);
            // A click on the hint goes through to the box beneath, which takes the focus.
            _hint->setAttribute(Qt::WA_TransparentForMouseEvents);
            // The hint is a separate label, so the box itself has no placeholder for assistive
            // tools to read.
            _box->setAccessibleDescription(*_o.hint);
        }
        QTextOption opt = _box->document()->defaultTextOption();
        opt.setAlignment(Qt::AlignRight);
        // defaultTextOption() returns a copy, so the alignment counts only once it is set back.
        _box->document()->setDefaultTextOption(opt);
        bindTextController(_box, _o.controller);
        installInputFormatters(_box, formatters);
        _box->installEventFilter(this);
        connect(_box, &QPlainTextEdit::textChanged, this, [this] { fitLines(); });
        fieldWidget = _box;
    }
    fieldWidget->setEnabled(_o.enabled);
    fieldWidget->setAccessibleName(_o.title);
    // The node is borrowed, not owned. It is used again when the row is clicked, so it has to
    // outlive the row.
    if (_o.focusNode) _o.focusNode->attach(fieldWidget);
    row->addWidget(fieldWidget, 1, Qt::AlignVCenter);
    if (_o.showClear) {
        _clear = new InputClearButton({.controller = _o.controller, .onClear = _o.onClear});
        row->addWidget(_clear, 0, Qt::AlignVCenter);
    }
    if (_o.suffix) row->addWidget(_o.suffix, 0, Qt::AlignVCenter);

    AppTheme::watch(this, [this, row, fieldWidget] {
        const ThemeData& t = AppTheme::current();
        const int side = halfListTilePadding();
        // The right margin is kept only behind a suffix; without one the last widget reaches the
        // row's edge.
        row->setContentsMargins(side, 0, _o.suffix ? side : 0, 0);
        applyTextStyle(_title, t.bodyMedium);
        if (_sub) applyTextStyle(_sub, t.bodySmall);
        const QColor text = _o.enabled ? t.scheme.secondary : t.disabledColor;
        fieldWidget->setStyleSheet(zv_option_edittext_impl::fieldCss(text, t.selectionColor));
        QPalette pal = fieldWidget->palette();
        pal.setColor(QPalette::Text, text);
        pal.setColor(QPalette::PlaceholderText, t.hintColor);
        fieldWidget->setPalette(pal);
        fieldWidget->setFont(t.bodyMedium.font());
        if (_hint) {
            // Its own sheet, as the field's would colour it like the text.
            _hint->setStyleSheet(zv_option_edittext_impl::fieldCss(t.hintColor, t.selectionColor));
            _hint->setFont(t.bodyMedium.font());
        }
        // Has to follow setFont(), as the line height and the wrapping come from the new font.
        fitLines();
        update();
    });
}

QWidget* OptionEditItem::field() const { return _line ? static_cast<QWidget*>(_line) : _box; }

int OptionEditItem::shownLines() const {
    if (!_box) return 1;
    const QFontMetrics fm(_box->font());
    const QMargins m = _box->contentsMargins();
    // Undoes the sum in fitLines(). With a line spacing of 17, a document margin of 4 and no
    // contents margins, three lines make a height of 51 + 8 + 2 = 61, and here 61 - 8 - 2 = 51
    // gives 51 / 17 = 3.
    const int inner =
        _box->height() - 2 * int(std::ceil(_box->document()->documentMargin())) - m.top() - m.bottom() - 2;
    return std::max(1, inner / fm.lineSpacing());
}

void OptionEditItem::fitLines() {
    if (!_box) return;
    // Lines the text takes at the field's width, between 1 and maxLines.
    int lines = 0;
    // Counts wrapped lines, not paragraphs: one that wraps into two lines plus an empty one make
    // 3. A block without laid-out lines counts as 1.
    for (QTextBlock b = _box->document()->begin(); b.isValid(); b = b.next())
        lines += b.layout() ? std::max(1, b.layout()->lineCount()) : 1;
    const int most = std::max(1, _o.maxLines);
    // Decided before the clamp below, which would hide the overflow: five lines with maxLines 3
    // turn the scroll bar on, and the height then stays at three lines.
    _box->setVerticalScrollBarPolicy(lines > most ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    lines = std::clamp(lines, 1, most);
    const QFontMetrics fm(_box->font());
    const QMargins m = _box->contentsMargins();
    const int h =
        lines * fm.lineSpacing() + 2 * int(std::ceil(_box->document()->documentMargin())) + m.top() + m.bottom() + 2;
    // A new height sends a Resize back through eventFilter() to this method; the comparison ends
    // that round once the height fits.
    if (_box->height() != h) _box->setFixedHeight(h);
    placeHint();
}

void OptionEditItem::placeHint() {
    if (!_hint) return;
    const int margin = int(std::ceil(_box->document()->documentMargin()));
    // Inset by the document margin, so the hint lines up with the place where typed text appears.
    _hint->setGeometry(_box->viewport()->rect().adjusted(margin, margin, -margin, 0));
    _hint->setVisible(_box->document()->isEmpty());
}

bool OptionEditItem::eventFilter(QObject* o, QEvent* e) {
    if (o == _box && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Return submits; Shift+Return breaks the line.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !(k->modifiers() & Qt::ShiftModifier)) {
            // The key is consumed even without a callback, so a plain Return does not add a line
            // to the text. Other modifiers, such as Ctrl, submit too.
            if (_o.onSubmitted) _o.onSubmitted(_box->toPlainText());
            return true;
        }
    }
    if (o == _box && e->type() == QEvent::Resize) fitLines();
    return QWidget::eventFilter(o, e);
}

void OptionEditItem::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    fitLines();
    if (_o.autofocus && !_autofocused) {
        // Set at the first show, even if the field is disabled then, so hiding and showing the row
        // again does not pull the focus back.
        _autofocused = true;
        if (QWidget* f = field(); f && f->isEnabled()) f->setFocus(Qt::OtherFocusReason);
    }
}

// Accepting the press makes this row the receiver of the release; an ignored press would go on to
// the parent, and the click would not focus the field.
void OptionEditItem::mousePressEvent(QMouseEvent* e) { e->accept(); }

void OptionEditItem::mouseReleaseEvent(QMouseEvent*) {
    if (_o.focusNode) _o.focusNode->requestFocus();
}

void OptionEditItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The decoration replaces the card colour instead of lying over it, so whatever it leaves
    // unpainted shows what is behind the row.
    if (_o.decoration)
        _o.decoration->paint(p, QRectF(rect()));
    else
        p.fillRect(rect(), AppTheme::current().cardColor);
}
