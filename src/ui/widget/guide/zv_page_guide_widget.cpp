/*
 * Builds and paints a guide card above page content. The constructor first reads the stored
 * visibility, then builds the card's children even when the card is to stay hidden, and last
 * applies that visibility to the finished layout. A click on the close button runs close(), which
 * hides the card and stores false under the same settings key the constructor reads. Painted parts
 * fetch the current theme on each paint, while the title and the action chips restyle themselves
 * in theme callbacks.
 */
#include "ui/widget/guide/zv_page_guide_widget.h"

#include "generated/s.h"
#include "ui/base/decorations.h"
#include "ui/icons/icon_set.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/guide/guide_item_dot_widget.h"
#include "ui/widget/list/row_painter.h"
#include "utils/kv.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace zv_page_guide_widget_impl {

constexpr int kCloseIcon = 16;
constexpr int kClosePad = metrics::space::xs;

// The card's surface: card colour, corners 8, a divider-coloured border.
class GuideCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen border(t.dividerColor);
        // A thickness of zero or less becomes 1, so the border keeps a real width for the inset
        // below.
        border.setWidthF(t.dividerThickness > 0 ? t.dividerThickness : 1);
        p.setPen(border);
        p.setBrush(t.cardColor);
        // A pen is centred on its path, so half of it would fall outside the widget. With a width
        // of 1 the rectangle moves in by 0.5 on each side and the whole line stays visible.
        const double inset = border.widthF() / 2;
        p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), metrics::radius::m,
                          metrics::radius::m);
    }
};

QWidget* actionChip(const ActionItem& a) {
    // A ready view takes the place of the chip, and the item's text, style and handler are not
    // used here.
    if (a.view) return a.view;
    auto* b = new QPushButton(a.text.value_or(QString()));
    b->setObjectName(QStringLiteral("guideAction"));
    // Enter presses a focused button, as Space does.
    b->setAutoDefault(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFlat(true);
    b->setAccessibleName(a.semanticLabel.value_or(a.text.value_or(QString())));
    // The test matters because calling an empty std::function throws. The button is also the
    // context object, so the connection ends with it.
    if (a.onPressed) QObject::connect(b, &QPushButton::clicked, b, a.onPressed);
    // The callback holds its own copy, because the reference to the action item is good only
    // during this call.
    const std::optional<TextStyle> style = a.textStyle;
    AppTheme::watch(b, [b, style] {
        const ThemeData& t = AppTheme::current();
        const TextStyle s = style.value_or(t.bodyMedium);
        applyTextStyle(b, s);
        // A style may come without a colour. A default QColor is invalid, and then the theme's
        // body colour is used.
        const QColor text = s.color.isValid() ? s.color : t.bodyMedium.color;
        // The first arg() fills %1 and %2 in one step, and each later one fills the lowest number
        // left, so the order of the calls must follow the numbers.
        b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:%3px;"
                                        "padding:%4px %5px;}QPushButton:focus{border:%6px solid %7;}")
                             .arg(t.canvasColor.name(), text.name())
                             .arg(metrics::radius::l)
                             .arg(metrics::space::xsPlus)
                             .arg(metrics::space::m)
                             .arg(metrics::space::hair)
                             .arg(t.scheme.secondary.name()));
    });
    return b;
}

} // namespace zv_page_guide_widget_impl

GuideCloseButton::GuideCloseButton(QWidget* parent) : PressableWidget(parent) {
    setObjectName(QStringLiteral("guideClose"));
    setToolTip(S::of().common_close());
    setAccessibleName(S::of().common_close());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Called from the constructor, sizeHint() resolves to this class's own version.
    setFixedSize(sizeHint());
    AppTheme::watch(this, [this] { update(); });
}

QSize GuideCloseButton::sizeHint() const {
    using namespace zv_page_guide_widget_impl;
    // The padding counts on both sides of the icon, which is why paintEvent can start the icon at
    // the padding and have it centred.
    return {kCloseIcon + 2 * kClosePad, kCloseIcon + 2 * kClosePad};
}

void GuideCloseButton::paintEvent(QPaintEvent*) {
    using namespace zv_page_guide_widget_impl;
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(t.canvasColor);
    p.drawEllipse(QRectF(rect()));
    IconSet::paint(p, QRectF(kClosePad, kClosePad, kCloseIcon, kCloseIcon), QStringLiteral("close"), t.hintColor);
    if (hasFocus()) rowpaint::focusRingEllipse(p, QRectF(rect()));
}

ZVPageGuideWidget::ZVPageGuideWidget(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    using namespace zv_page_guide_widget_impl;
    setObjectName(QStringLiteral("pageGuide"));
    // Without a usable key the card starts shown. With one, the default of true shows it until
    // false has been stored. The options were moved into _o, so the body must read _o and not o.
    if (hasKey()) _visible = KV::getUserBool(*_o.settingsKey, {.def = true});
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    _card = new GuideCard;
    _card->setObjectName(QStringLiteral("guideCard"));
    outer->addWidget(_card);
    auto* col = new QVBoxLayout(_card);
    col->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::m);
    col->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setSpacing(metrics::space::s);
    auto* title = new QLabel(_o.title);
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("guideTitle"));
    title->setWordWrap(true);
    AppTheme::watch(title, [title] {
        applyTextStyle(title, AppTheme::current().bodyMedium.with(std::nullopt, std::nullopt, 700));
    });
    head->addWidget(title, 1);
    // Without a key there is no close control and _close stays null, so callers of closeButton()
    // must expect that.
    if (hasKey()) {
        _close = new GuideCloseButton;
        connect(_close, &QAbstractButton::clicked, this, &ZVPageGuideWidget::close);
        head->addWidget(_close, 0, Qt::AlignTop);
    }
    col->addLayout(head);
    col->addSpacing(metrics::space::xs);
    // The builder may be absent or return null, and then nothing is added. A returned widget
    // becomes a child of the card through the layout.
    if (_o.contentBuilder)
        if (QWidget* content = _o.contentBuilder()) col->addWidget(content);
    if (_o.lines) {
        // A single line stands as plain text; from two lines on, each gets a dot.
        const bool dots = _o.lines->size() >= 2;
        for (const QString& line : *_o.lines)
            col->addWidget(new GuideItemDotWidget(line, dots));
    }
    if (!_o.actions.isEmpty()) {
        col->addSpacing(metrics::space::m);
        auto* row = new QHBoxLayout;
        row->setSpacing(metrics::space::s);
        // One stretch before the first chip and one after each spreads them evenly: two chips
        // share three equal stretches.
        row->addStretch(1);
        for (const ActionItem& a : _o.actions) {
            row->addWidget(actionChip(a));
            row->addStretch(1);
        }
        col->addLayout(row);
    }
    // This must come last, since it uses both the card and the outer layout.
    applyVisibility();
}

// Without a key the card is hidden for this widget's lifetime only.
void ZVPageGuideWidget::close() {
    _visible = false;
    applyVisibility();
    if (hasKey()) KV::saveUserBool(*_o.settingsKey, false);
}

void ZVPageGuideWidget::applyVisibility() {
    _card->setVisible(_visible);
    // The hidden state fixes the height, which sets both minimum and maximum, so showing the card
    // has to release both.
    if (_visible) {
        layout()->setContentsMargins(_o.margin);
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    // Only the card is hidden; this widget stays in its parent's layout with just its margins as
    // height. Margins of 8 above and 4 below give 12, and no hiddenMargin gives 0.
    const QMargins m = _o.hiddenMargin.value_or(QMargins());
    layout()->setContentsMargins(m);
    setFixedHeight(m.top() + m.bottom());
}
