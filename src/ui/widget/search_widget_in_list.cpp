/*
 * Draws a small glyph button and a search box that uses it for clearing. Typing goes from the
 * field to the controller and, if searching on change is enabled, to settle(), which Return also
 * reaches. settle() records the text, updates the tail of the row and starts a timer that calls
 * onSearch unless something newer came first. The generation counter shared by settle() and
 * clearTapped() is what makes an older timer give up.
 */
#include "ui/widget/search_widget_in_list.h"

#include "generated/s.h"
#include "ui/base/decorations.h"
#include "ui/icons/icon_set.h"
#include "ui/icons/icon_view.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/zelvo_dialog.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>

namespace search_widget_in_list_impl {
constexpr int kIcon = metrics::size::icon;
constexpr double kFillAlpha = 0.1;
} // namespace search_widget_in_list_impl

KitGlyphButton::KitGlyphButton(QString glyph, int iconSize, QMargins padding, QString name, QWidget* parent)
    : PressableWidget(parent), _glyph(std::move(glyph)), _iconSize(iconSize), _padding(padding) {
    setToolTip(name);
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The widget is exactly the icon plus its padding, so a 24 px icon with 4 px on each side
    // gives 32 by 32. setPadding() has to fix the size again for the same reason.
    setFixedSize(sizeHint());
    AppTheme::watch(this, [this] { update(); });
}

QSize KitGlyphButton::sizeHint() const { return QSize(_iconSize, _iconSize).grownBy(_padding); }

void KitGlyphButton::setPadding(QMargins padding) {
    if (padding == _padding) return;
    _padding = padding;
    setFixedSize(sizeHint());
    update();
}

void KitGlyphButton::setHighlighted(bool on) {
    if (on == _highlighted) return;
    _highlighted = on;
    update();
}

void KitGlyphButton::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    IconSet::paint(p, QRectF(_padding.left(), _padding.top(), _iconSize, _iconSize), _glyph,
                   _highlighted ? t.scheme.secondary : t.hintColor);
    // The ring reaches 3 px beyond the icon on each side, into the padding; a smaller padding
    // would cut it off at the widget's edge.
    if (hasFocus())
        rowpaint::focusRingEllipse(p, QRectF(_padding.left() - 3, _padding.top() - 3, _iconSize + 6, _iconSize + 6));
}

// _controller is read from _o after the move, which works because _o is declared first. Later code
// uses the QPointer, which turns null if the page deletes the controller, and not the raw pointer
// left in _o.
SearchWidgetInList::SearchWidgetInList(Options o, QWidget* parent)
    : QWidget(parent), _o(std::move(o)), _controller(_o.controller) {
    using namespace search_widget_in_list_impl;
    setObjectName(QStringLiteral("searchInList"));
    const QString start = _controller ? _controller->text().trimmed() : QString();
    if (!start.isEmpty()) _current = start;

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(_o.margin);
    outer->setSpacing(0);
    _box = new QWidget;
    _box->setObjectName(QStringLiteral("searchBox"));
    outer->addWidget(_box);
    auto* row = new QHBoxLayout(_box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* icon = new IconView({.glyph = QStringLiteral("search"), .size = kIcon});
    auto* iconBox = new QWidget;
    auto* iconLayout = new QHBoxLayout(iconBox);
    iconLayout->setContentsMargins(metrics::space::s, metrics::space::s, metrics::space::s, metrics::space::s);
    iconLayout->addWidget(icon);
    row->addWidget(iconBox);

    _field = new QLineEdit;
    _field->setObjectName(QStringLiteral("searchField"));
    _field->setFrame(false);
    _field->setPlaceholderText(_o.hint);
    _field->setAccessibleName(_o.hint.isEmpty() ? S::of().common_search() : _o.hint);
    _field->setTextMargins(0, metrics::space::s, 0, metrics::space::s);
    if (_controller) _field->setText(_controller->text());
    row->addWidget(_field, 1);

    if (_o.trailing) {
        row->addWidget(_o.trailing);
        _trailGap = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        row->addSpacerItem(_trailGap);
    }
    _clear = new KitGlyphButton(QStringLiteral("cancel"), kIcon, QMargins(), S::of().a11y_clear());
    connect(_clear, &QAbstractButton::clicked, this, &SearchWidgetInList::clearTapped);
    row->addWidget(_clear);

    // textEdited fires for the user's edits only, not for setText(), so text coming from the
    // controller starts no search. Without searchOnChange an edit leaves _current alone, and the
    // clear icon waits for Return.
    connect(_field, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (_controller) _controller->setText(t);
        if (_o.searchOnChange) settle(t);
    });
    connect(_field, &QLineEdit::returnPressed, this, [this] { settle(_field->text()); });
    if (_controller)
        connect(_controller, &TextEditingController::textChanged, this, [this](const QString& t) {
            // The comparison ends the round trip of a typed letter: the field already holds that
            // text, and setting it again would move the cursor to the end.
            if (_field->text() != t) _field->setText(t);
        });

    AppTheme::watch(this, [this] {
        const ThemeData& t = AppTheme::current();
        applyTextStyle(_field, t.bodyMedium);
        QPalette pal = _field->palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::PlaceholderText, t.hintColor);
        _field->setPalette(pal);
        update();
    });
    refreshTail();
}

bool SearchWidgetInList::clearShown() const { return _current && !_current->isEmpty(); }

void SearchWidgetInList::refreshTail() {
    const bool shown = clearShown();
    _clear->setVisible(shown);
    const int left = _o.trailing ? metrics::space::xsPlus : metrics::space::m;
    _clear->setPadding(QMargins(left, metrics::space::s, metrics::space::m, metrics::space::s));
    if (_trailGap) {
        // The gap stands in for the hidden clear icon, so the trailing control keeps some distance
        // from the edge. A spacer's new size takes effect only once its layout is invalidated.
        _trailGap->changeSize(shown ? 0 : metrics::space::s, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        _box->layout()->invalidate();
    }
}

// The icon follows the text at once, but the search waits. Typing "a" and then "ab" within 200 ms
// starts timers for generations 1 and 2; the first finds 2 in _generation and returns, so only
// "ab" is searched.
void SearchWidgetInList::settle(const QString& text) {
    _current = text;
    refreshTail();
    const quint64 gen = ++_generation;
    QTimer::singleShot(kSettleMs, this, [this, gen, text] {
        if (gen != _generation) return; // a newer edit took over
        if (_controller && _controller->text() != text) return;
        if (_o.onSearch) _o.onSearch(text);
    });
}

void SearchWidgetInList::clearTapped() {
    // Raising the counter first makes a search still waiting in settle() give up, so it can't
    // follow the empty search sent below without delay.
    ++_generation;
    _current.reset();
    if (_controller) _controller->setText(QString());
    _field->clear();
    refreshTail();
    if (_o.onSearch) _o.onSearch(QString());
}

void SearchWidgetInList::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor fill = t.hintColor;
    fill.setAlphaF(search_widget_in_list_impl::kFillAlpha);
    p.setBrush(fill);
    // Only the box is filled, so the margin from the options stays unpainted; the field's
    // transparent base lets this tint show through.
    p.drawRoundedRect(QRectF(_box->geometry()), metrics::radius::m, metrics::radius::m);
}
