/*
 * Builds modal dialogs and hands them to the Navigator, which shows them as popups. A dialog
 * either wraps a caller's content widget or assembles a title, a message and a button row itself;
 * the options dialog uses the first form, with a title, a list of choices and a cancel row as
 * content. Buttons and choices close their route first and run the caller's callback afterwards,
 * so a callback may open another dialog. Since closing may destroy the widgets, the handlers hold
 * them through guarded pointers. Size limits depend on the window and are set when the dialog is
 * shown.
 */
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/theme/metrics.h"
#include "ui/widget/focus/arrow_focus_group.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/decorations.h"
#include "ui/base/navigator.h"
#include "ui/theme/app_theme.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace zv_dialog_react_impl {

// Writes a colour as style sheet text with its opacity as a fraction: opaque white becomes
// rgba(255,255,255,1).
QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

// Each arg() call fills the lowest placeholder number left, not the next one in the text. After
// the two colours the values must therefore come in the order horizontal padding, pressed colour,
// radius, vertical padding, focus rule. The focus rule gets the button's colour when that is
// opaque, else the dialog colour that shows through it.
void styleButton(QPushButton* b, const QColor& bg, const QColor& fg, int padH) {
    b->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:%5px;padding:%6px %3px;}"
                       "QPushButton:pressed{background:%4;}QPushButton:focus{%7}")
            .arg(rgba(bg), rgba(fg))
            .arg(padH)
            .arg(rgba(bg.darker(115)))
            .arg(metrics::radius::m)
            .arg(metrics::space::xsPlus)
            .arg(focusBorderCss(bg.alpha() == 255 ? bg : AppTheme::current().dialogColor)));
}

constexpr int kMinDialogWidth = 280;

} // namespace zv_dialog_react_impl

using namespace zv_dialog_react_impl;

// The button has no parent until a layout takes it. An empty onTap connects nothing, which lets
// callers attach a handler with its own closing order.
QPushButton* ZVDialogReact::buildActionButton(const QString& text, const QColor& bg, const QColor& fg,
                                              std::function<void()> onTap, int padH) {
    auto* b = new QPushButton(text);
    b->setCursor(Qt::PointingHandCursor);
    // Enter presses a focused button, as Space does.
    b->setAutoDefault(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    styleButton(b, bg, fg, padH);
    if (onTap) QObject::connect(b, &QPushButton::clicked, b, [f = std::move(onTap)] { f(); });
    return b;
}

QPushButton* ZVDialogReact::buildCancelButton(const QWidget*, const std::optional<QString>& text,
                                              std::function<void()> onTap) {
    QColor hint = AppTheme::current().hintColor;
    QColor bg = hint;
    // At a tenth of full opacity the background counts as translucent in styleButton(), so the
    // focus border is based on the dialog colour.
    bg.setAlphaF(0.1f);
    auto* b = buildActionButton(text.value_or(S::of().common_cancel()), bg, hint, {});
    b->setObjectName(QStringLiteral("dialogCancel"));
    QPointer<QPushButton> self(b);
    // Closes the route before calling back. The callback is held by the handler itself and does
    // not depend on the dialog's options.
    QObject::connect(b, &QPushButton::clicked, b, [self, f = std::move(onTap)] {
        if (auto* nav = Navigator::of(self)) nav->closeRouteOf(self);
        if (f) f();
    });
    return b;
}

ZVDialogReact::ZVDialogReact(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("zvDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(_o.contentPadding.value_or(QMargins(metrics::space::xl, metrics::space::dialogVertical,
                                                                  metrics::space::xl, metrics::space::dialogVertical)));
    outer->setSpacing(0);
    // In this form the dialog adds no title, message or buttons; what the content needs for
    // closing it must bring along.
    if (_o.content) {
        _body = _o.content;
        outer->addWidget(_body);
    } else {
        _body = new QWidget(this);
        auto* col = new QVBoxLayout(_body);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        // A title widget replaces the title label, and a message widget the message label. The
        // label pointers then stay unset, which is why the theme watcher tests them.
        if (_o.titleWidget) {
            col->addWidget(_o.titleWidget);
        } else {
            // Without a title the dialog shows the general tips heading, so a heading is present
            // in any case. Plain text keeps markup in a caller's string from being interpreted.
            _titleLabel = new QLabel(_o.title.value_or(S::of().common_tips()));
            _titleLabel->setTextFormat(Qt::PlainText);
            _titleLabel->setObjectName(QStringLiteral("dialogTitle"));
            _titleLabel->setWordWrap(true);
            _titleLabel->setContentsMargins(0, 0, 0, metrics::space::m);
            col->addWidget(_titleLabel);
        }
        if (_o.messageWidget) {
            col->addWidget(_o.messageWidget);
        } else if (_o.message) {
            _messageLabel = new QLabel(*_o.message);
            _messageLabel->setTextFormat(Qt::PlainText);
            _messageLabel->setObjectName(QStringLiteral("dialogMessage"));
            _messageLabel->setWordWrap(true);
            col->addWidget(_messageLabel);
        }
        // The gap above the buttons goes away with them, though the empty row is still created.
        if (_o.withConfirm || _o.withCancel) col->addSpacing(metrics::space::xl);
        _buttonRow = new QWidget(_body);
        _buttonRow->setObjectName(QStringLiteral("dialogButtons"));
        auto* row = new QHBoxLayout(_buttonRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        if (_o.withCancel) {
            _cancel = buildCancelButton(this, _o.cancelText, _o.onCancel);
            // Cancel and Confirm have the same stretch, so they share the row evenly; one alone
            // fills it.
            row->addWidget(_cancel, 1);
        }
        if (_o.withCancel && _o.withConfirm) row->addSpacing(metrics::space::m);
        if (_o.withConfirm) {
            const QColor c = _o.confirmColor.value_or(AppTheme::current().scheme.secondary);
            _confirm = buildActionButton(_o.confirmText.value_or(S::of().common_confirm()), c, Qt::white, {});
            _confirm->setObjectName(QStringLiteral("dialogConfirm"));
            QPointer<ZVDialogReact> self(this);
            connect(_confirm, &QPushButton::clicked, this, [self] {
                if (!self) return;
                // The callback is copied out before closing, because it lives in the dialog's
                // options and closing may destroy the dialog.
                auto f = self->_o.onConfirm;
                if (auto* nav = Navigator::of(self)) nav->closeRouteOf(self);
                if (f) f();
            });
            row->addWidget(_confirm, 1);
        }
        col->addWidget(_buttonRow);
        outer->addWidget(_body);
        // Opened, the dialog's focus is on its answer: Enter confirms, Tab reaches Cancel.
        if (_confirm)
            setFocusProxy(_confirm);
        else if (_cancel)
            setFocusProxy(_cancel);
    }
    // The focus starts where typing goes: a shown text field of the body, else the button Enter presses.
    QWidget* focusTarget = nullptr;
    // Runs for both forms. The dialog is not shown yet, so isVisible() would be false for every
    // child; isVisibleTo() asks whether the child will show once the dialog does. The first match
    // replaces the button chosen as focus proxy above.
    for (QWidget* w : _body->findChildren<QWidget*>())
        if (w->testAttribute(Qt::WA_InputMethodEnabled) && w->focusPolicy() != Qt::NoFocus && w->isVisibleTo(this)) {
            focusTarget = w;
            break;
        }
    if (!focusTarget) focusTarget = _confirm ? _confirm : _cancel;
    // Content without a text field leaves no target, as both buttons are null there, and no proxy
    // is set.
    if (focusTarget) setFocusProxy(focusTarget);
    AppTheme::watch(this, [this] {
        const ThemeData& t = AppTheme::current();
        if (_titleLabel) applyTextStyle(_titleLabel, t.bodyMedium.with(std::nullopt, 16, 700));
        if (_messageLabel) applyTextStyle(_messageLabel, t.bodyMedium.with(std::nullopt, 14));
        update();
    });
}

// The space kept between dialog and window: small phones use the narrower general spacing at the
// sides, others the dialog inset. Top and bottom are the same for both.
QMargins ZVDialogReact::defaultInsetPadding(const QWidget* context) {
    return Responsive::isSmallPhone(context)
               ? QMargins(metrics::space::xl, metrics::space::xl, metrics::space::xl, metrics::space::xl)
               : QMargins(metrics::space::dialogInset, metrics::space::xl, metrics::space::dialogInset,
                          metrics::space::xl);
}

QMargins ZVDialogReact::effectiveInsetPadding(const QWidget* context) const {
    return _o.insetPadding.value_or(defaultInsetPadding(context));
}

void ZVDialogReact::applyLimits() {
    const QSize win = Responsive::windowSize(this);
    // Without a known window size the previous limits stay; a computed maximum would otherwise
    // shrink the dialog to almost nothing.
    if (win.isEmpty()) return;
    const QMargins m = layout()->contentsMargins();
    // On a phone 0.4 of the width is narrower than a dialog's content; it may then take the
    // width between the insets, up to the least dialog width.
    const int narrow = std::min(win.width() - 2 * metrics::space::dialogInset - m.left() - m.right(), kMinDialogWidth);
    // The limits are for the body, and the margins are added on top. A window of 1000 by 800
    // allows a body of 400 by 600. The narrow-window value is at most 280, so it matters only
    // below a width of about 700.
    setMaximumSize(std::max(int(win.width() * 0.4), narrow) + m.left() + m.right(),
                   int(win.height() * 0.75) + m.top() + m.bottom());
}

QSize ZVDialogReact::sizeHint() const {
    QSize s = QWidget::sizeHint();
    if (!_o.content) s.setWidth(std::max(s.width(), kMinDialogWidth));
    // The maximum is applied last and wins over the least width, so a dialog in a very narrow
    // window may be under 280 wide. The least width applies to the built form; custom content sets
    // its own.
    return s.boundedTo(maximumSize());
}

// Wrapped labels grow taller as the dialog gets narrower, so the layout is asked for the height at
// this width. Where it cannot tell, the hinted height serves.
int ZVDialogReact::heightForWidth(int w) const {
    const int h = layout() && layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w) : -1;
    return h >= 0 ? h : sizeHint().height();
}

void ZVDialogReact::showEvent(QShowEvent* e) {
    // Set before the base handler runs, so the dialog is already bounded when it appears.
    applyLimits();
    QWidget::showEvent(e);
}

void ZVDialogReact::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Reached when the focused widget leaves Enter unhandled. A focused button inside the
        // dialog is then clicked; focus anywhere else passes the key on.
        if (auto* b = qobject_cast<QAbstractButton*>(QApplication::focusWidget()); b && isAncestorOf(b)) {
            // Accepted before the click, since the click may close the dialog; nothing is touched
            // afterwards.
            e->accept();
            b->click();
            return;
        }
    }
    QWidget::keyPressEvent(e);
}

void ZVDialogReact::paintEvent(QPaintEvent*) {
    QPainter p(this);
    BoxDecoration d{AppTheme::current().dialogColor, std::nullopt, {12, 12, 12, 12}};
    d.paint(p, rect());
}

// Takes over the dialog: without a navigator it is deleted here and 0 is returned, so callers must
// not use their pointer after a 0. Otherwise the result is the popup's id from the navigator.
int showZVDialog(const QWidget* context, QWidget* dialog, const DialogRouteOptions& o) {
    Navigator* nav = Navigator::of(context);
    if (!nav || !dialog) {
        delete dialog;
        return 0;
    }
    PopupOptions po;
    po.name = o.name;
    po.barrierDismissible = o.barrierDismissible;
    po.escapeCloses = o.escapeCloses;
    po.onDismissed = o.onDismissed;
    // A react dialog may carry its own insets; any other widget gets the default ones.
    if (auto* d = qobject_cast<ZVDialogReact*>(dialog))
        po.insets = d->effectiveInsetPadding(nav);
    else
        po.insets = ZVDialogReact::defaultInsetPadding(nav);
    return nav->pushPopup(dialog, po);
}

ZVSimpleDialogTitle::ZVSimpleDialogTitle(const QString& title, const std::optional<QString>& subTitle, QWidget* parent)
    : QWidget(parent) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::m);
    col->setSpacing(metrics::space::hair);
    auto* t = new QLabel(title);
    t->setTextFormat(Qt::PlainText);
    t->setAlignment(Qt::AlignCenter);
    t->setWordWrap(true);
    col->addWidget(t);
    // A missing or empty subtitle creates no label, so it takes up no line and no spacing.
    if (subTitle && !subTitle->isEmpty()) {
        _sub = new QLabel(*subTitle);
        _sub->setTextFormat(Qt::PlainText);
        _sub->setAlignment(Qt::AlignCenter);
        _sub->setWordWrap(true);
        col->addWidget(_sub);
    }
    AppTheme::watch(this, [this, t] {
        const ThemeData& th = AppTheme::current();
        applyTextStyle(t, th.bodyMedium.with(std::nullopt, std::nullopt, 700));
        if (_sub) applyTextStyle(_sub, th.bodySmall);
        update();
    });
}

void ZVSimpleDialogTitle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(AppTheme::current().dividerColor, 0.5));
    // The line is 0.5 thick, so centring it 0.25 above the bottom keeps it inside the widget: at
    // height 40 it covers 39.5 to 40.
    p.drawLine(QPointF(0, height() - 0.25), QPointF(width(), height() - 0.25));
}

ZVSimpleDialogOption::ZVSimpleDialogOption(Options o, QWidget* parent) : PressableWidget(parent), _o(std::move(o)) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(_o.text);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_o.onTap) _o.onTap();
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(metrics::space::xs, metrics::space::m, metrics::space::xs, metrics::space::m);
    row->setSpacing(metrics::space::s);
    row->addStretch(1);
    auto* l = new QLabel(_o.text);
    l->setTextFormat(Qt::PlainText);
    l->setObjectName(QStringLiteral("optionText"));
    // A long choice in a narrow dialog takes a second line.
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    // The stretches either side centre the text and its check; the text takes the room it needs
    // before they take any.
    row->addWidget(l);
    QLabel* check = nullptr;
    if (_o.selected) {
        check = new QLabel(QStringLiteral("\u2713"));
        check->setObjectName(QStringLiteral("optionCheck"));
        row->addWidget(check);
    }
    row->addStretch(1);
    // The check pointer is captured by value and stays null for an unselected option. Text and
    // check share one colour, the option's own or else the theme's accent.
    AppTheme::watch(this, [this, l, check] {
        const QColor c = _o.textColor.value_or(AppTheme::current().scheme.secondary);
        applyTextStyle(l, TextStyle{c, 15, std::nullopt});
        if (check) applyTextStyle(check, TextStyle{c, 15, std::nullopt});
        update();
    });
}

void ZVSimpleDialogOption::paintContent(QPainter& p) {
    if (_o.withDivider) {
        // Saved and restored so that the divider's pen does not carry over into the base class
        // painting.
        p.save();
        p.setPen(QPen(AppTheme::current().dividerColor, 0.5));
        p.drawLine(QPointF(0, height() - 0.25), QPointF(width(), height() - 0.25));
        p.restore();
    }
    PressableWidget::paintContent(p);
}

// An option that just closes its dialog, with neither divider nor check. The handler captures this
// while the base is still being built, which works because it runs on a click, long after.
ZVSimpleDialogOptionCancel::ZVSimpleDialogOptionCancel(const std::optional<QString>& text, QWidget* parent)
    : ZVSimpleDialogOption({text.value_or(S::of().common_cancel()), AppTheme::current().bodySmall.color,
                            [this] {
                                if (auto* nav = Navigator::of(this)) nav->closeRouteOf(this);
                            },
                            false, false},
                           parent) {}

int showSimpleOptionsDialog(const QWidget* context, const QString& title, const std::optional<QString>& subTitle,
                            const QList<SimpleDialogChoice>& choices, const std::optional<QString>& closeText) {
    auto* box = new QWidget;
    // At least a dialog's least width, so short choices keep one line; a narrow window gives what
    // lies between its insets.
    const QSize win = Responsive::windowSize(context);
    const int room = win.isEmpty() ? kMinDialogWidth : win.width() - 2 * metrics::space::dialogInset;
    // Custom content gets no least width from the dialog, so the box sets one: 280, or less when
    // the window leaves less room. Insets wider than the window give 0 instead of a negative
    // width.
    box->setMinimumWidth(std::clamp(room, 0, kMinDialogWidth));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new ZVSimpleDialogTitle(title, subTitle));
    QPointer<QWidget> boxRef(box);
    // Up and Down step through the choices as well as Tab.
    auto* arrows = new ArrowFocusGroup(box);
    for (const auto& c : choices) {
        // Each choice closes the dialog first, then acts.
        auto tap = c.onTap;
        // The handler keeps its own copy of the action, as the list of choices need not outlive
        // this call while the dialog stays open.
        auto* option = new ZVSimpleDialogOption({c.text, c.textColor,
                                                 [boxRef, tap] {
                                                     if (auto* nav = Navigator::of(boxRef)) nav->closeRouteOf(boxRef);
                                                     if (tap) tap();
                                                 },
                                                 true, c.selected});
        arrows->add(option);
        col->addWidget(option);
    }
    auto* cancel = new ZVSimpleDialogOptionCancel(closeText);
    arrows->add(cancel);
    col->addWidget(cancel);
    ZVDialogReact::Options o;
    o.content = box;
    // Explicit zero margins, so that rows and dividers reach the dialog's edges; leaving the
    // option unset would bring in the default padding.
    o.contentPadding = QMargins();
    // The box belongs to the dialog by now, so if no navigator is found it is deleted along with
    // it and the result is 0.
    return showZVDialog(context, new ZVDialogReact(std::move(o)));
}
