/*
 * Shows the home announcement as a tile chosen by its id, and follows its link or closes it.
 * HomeActivityBanner listens to the shared provider and builds its one child anew on each change,
 * or shrinks to no height when there is nothing valid to show. Each tile keeps its own copy of the
 * record. Following the link and closing both end in home_activity::onClose, which recomputes the
 * provider's value; that change comes back to rebuild(), which takes the tile down, possibly while
 * the tile's own click is still being handled.
 */
#include "ui/homeactive/home_activity_banner.h"

#include "core/appstore_helper.h"
#include "core/goto_handler.h"
#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/decorations.h"
#include "ui/homeactive/home_activity_provider.h"
#include "ui/icons/icon_set.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/button/zv_button_secondary.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/text/themed_label.h"
#include "utils/crash/detach.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace home_activity_banner_impl {

constexpr int kClose = 24;
constexpr int kButtonHeight = 40;
constexpr int kSmallGap = 4;
constexpr int kGap = 8;

// Server texts are shown as they are, never as markup.
QLabel* plainLabel(const QString& text, const TextFormat& f, bool wrap) {
    QLabel* l = themedLabel(text, f, wrap);
    // Under QLabel's automatic format a text that looks like HTML would be rendered as rich text;
    // the plain format shows its brackets as typed.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    return l;
}

// The close cross, plain or inside a circle.
class CloseControl : public PressableWidget {
public:
    explicit CloseControl(bool round) : _round(round) {
        setObjectName(QStringLiteral("homeActivityClose"));
        setAccessibleName(S::of().common_close());
        setToolTip(S::of().common_close());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Colours are read at paint time, so a repaint is enough to follow a theme change.
        AppTheme::watch(this, [this] { update(); });
    }
    QSize sizeHint() const override { return {kClose, kClose}; }
    // Equal to the size hint, so a long title in the same row cannot squeeze the cross below its
    // 24 pixels.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        if (_round) {
            p.setPen(QPen(t.hintColor, 1));
            p.setBrush(Qt::NoBrush);
            // Pulled in by one pixel so the antialiased outline is not cut off at the widget's
            // edge.
            p.drawEllipse(r.adjusted(1, 1, -1, -1));
        }
        // The ring needs room around the cross: at 24 pixels an inset of 6 leaves a 12 pixel
        // cross, while the plain look's 3 leaves 18.
        const double inset = _round ? 6 : 3;
        IconSet::paint(p, r.adjusted(inset, inset, -inset, -inset), QStringLiteral("close"), t.hintColor);
        if (hasFocus()) rowpaint::focusRingEllipse(p, r);
    }

private:
    bool _round;
};

// The full-width raised button of the rating look.
class RatingButton : public PressableWidget {
public:
    explicit RatingButton(const QString& text) {
        setObjectName(QStringLiteral("homeActivityScoreButton"));
        setText(text);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        AppTheme::watch(this, [this] { update(); });
    }
    QSize sizeHint() const override { return {textWidth(format(), text()) + 2 * metrics::space::l, kButtonHeight}; }
    // Leaves the text width out, so a long button text from the server does not raise the minimum
    // width of the whole banner.
    QSize minimumSizeHint() const override { return {2 * metrics::space::l, kButtonHeight}; }

protected:
    // Shared by sizeHint() and paintEvent(), so the width is measured with the same format the
    // text is drawn in.
    static TextFormat format() { return textformat::button.in(TextColor::OnAccent); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor bg = AppTheme::color(ColorRole::RatingButton);
        p.setBrush(isDown() ? bg.darker(110) : bg);
        p.drawRoundedRect(QRectF(rect()), metrics::radius::m, metrics::radius::m);
        paintText(p, rect(), text(), format(), Qt::AlignCenter);
        if (hasFocus()) rowpaint::focusRing(p, QRectF(rect()), metrics::radius::m);
    }
};

} // namespace home_activity_banner_impl

using namespace home_activity_banner_impl;

// ---- HomeActiveWidgetBase

HomeActiveWidgetBase::HomeActiveWidgetBase(HomeActivity activity, QWidget* parent)
    : QWidget(parent), _activity(std::move(activity)) {
    AppTheme::watch(this, [this] { update(); });
}

// A missing and an empty button title are treated alike: both give the localized default.
QString HomeActiveWidgetBase::buttonText() const {
    const QString t = _activity.gototitle.value_or(QString());
    return t.isEmpty() ? S::of().common_click_see_short() : t;
}

void HomeActiveWidgetBase::onClose() { home_activity::onClose(_activity); }

void HomeActiveWidgetBase::startGoto() {
    // The window serves as context because the tile itself is about to be removed by onClose()
    // below.
    QPointer<QObject> context(window());
    // The lambda object is gone once this statement ends, while the coroutine may still be
    // suspended. Its values are therefore passed as parameters, which are copied into the
    // coroutine frame, and not as captures.
    detach(
        [](QPointer<QObject> context, std::optional<QString> link) -> QCoro::Task<void> {
            co_await GotoHandler::instance().openGoto(context.data(), link);
        }(context, _activity.gotoUrl),
        QStringLiteral("home activity link"));
    // Does not wait for the link to open, so the banner closes whatever comes of it.
    onClose();
}

void HomeActiveWidgetBase::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    buildCardBg(this, {.bgColor = AppTheme::current().cardColor}).paint(p, QRectF(rect()));
}

// ---- HomeActiveWidgetCommon

HomeActiveWidgetCommon::HomeActiveWidgetCommon(HomeActivity activity, QWidget* parent)
    : HomeActiveWidgetBase(std::move(activity), parent) {
    setObjectName(QStringLiteral("homeActivityCommon"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(metrics::space::m, metrics::space::s, metrics::space::s, metrics::space::s);
    row->setSpacing(metrics::space::s);
    _title = plainLabel(_activity.title.value_or(QString()), textformat::body, true);
    _title->setObjectName(QStringLiteral("homeActivityTitle"));
    // The title takes all the spare width, which keeps the button and the cross at the right edge.
    row->addWidget(_title, 1);
    auto* go = ZVSecondaryButton::small(buttonText(), [this] { startGoto(); });
    go->setObjectName(QStringLiteral("homeActivityGo"));
    row->addWidget(go);
    auto* close = new CloseControl(false);
    connect(close, &QAbstractButton::clicked, this, [this] { onClose(); });
    row->addWidget(close);
}

// The position is relative to the tile, so a press that is dragged off and released outside does
// nothing.
void HomeActiveWidgetCommon::mouseReleaseEvent(QMouseEvent* e) {
    if (rect().contains(e->position().toPoint())) startGoto();
}

// ---- HomeActiveWidgetScore

HomeActiveWidgetScore::HomeActiveWidgetScore(HomeActivity activity, QWidget* parent)
    : HomeActiveWidgetBase(std::move(activity), parent) {
    setObjectName(QStringLiteral("homeActivityScore"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::m, metrics::space::s, metrics::space::m, metrics::space::m);
    col->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    auto* close = new CloseControl(true);
    // Goes through closeEntry() and not straight to onClose(), so that the refusal is logged.
    connect(close, &QAbstractButton::clicked, this, [this] { closeEntry(); });
    top->addWidget(close);
    col->addLayout(top);
    _title = plainLabel(QStringLiteral("🌟 ") + _activity.title.value_or(QString()) + QStringLiteral(" 🌟"),
                        textformat::title.bold(), true);
    _title->setObjectName(QStringLiteral("homeActivityTitle"));
    _title->setAlignment(Qt::AlignCenter);
    col->addWidget(_title);
    const QString desc = _activity.desc.value_or(QString());
    // Without a description neither the label nor its gap is created, and descLabel() stays null.
    if (!desc.isEmpty()) {
        col->addSpacing(home_activity_banner_impl::kGap);
        _desc = plainLabel(desc, textformat::bodySmall, true);
        _desc->setObjectName(QStringLiteral("homeActivityDesc"));
        _desc->setAlignment(Qt::AlignCenter);
        col->addWidget(_desc);
    }
    // A widget instead of layout spacing, because its height is set again whenever the tile is
    // resized.
    _spacer = new QWidget;
    col->addWidget(_spacer);
    auto* button = new RatingButton(buttonText());
    connect(button, &QAbstractButton::clicked, this, [this] { startGoto(); });
    col->addWidget(button);
    // Has to come after _spacer is created, since updateGap() sets its height.
    updateGap();
}

void HomeActiveWidgetScore::updateGap() {
    _gap = Responsive::isSmallPhone(this) ? kSmallGap : home_activity_banner_impl::kGap;
    _spacer->setFixedHeight(_gap);
}

void HomeActiveWidgetScore::resizeEvent(QResizeEvent* e) {
    // The small-phone test can change its answer with the size, so the gap is worked out again
    // here.
    updateGap();
    HomeActiveWidgetBase::resizeEvent(e);
}

void HomeActiveWidgetScore::startGoto() {
    // The base version closes through onClose(), not closeEntry(), so following the link logs true
    // only and no false after it.
    HomeActiveWidgetBase::startGoto();
    appstore_helper::logGotoAppStoreScore(true);
}

void HomeActiveWidgetScore::closeEntry() {
    onClose();
    appstore_helper::logGotoAppStoreScore(false);
}

// ---- HomeActivityBanner

HomeActivityBanner::HomeActivityBanner(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("homeActivityBanner"));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    // Connected before loading starts, so a result that arrives at once is not missed.
    connect(&home_activity::homeActivityProvider(), &StateNode::changed, this, [this] { rebuild(); });
    home_activity::ensureLoaded();
    // Needed even though changes are watched: if an earlier banner already triggered the load,
    // ensureLoaded() does nothing and the value may be there already.
    rebuild();
}

void HomeActivityBanner::rebuild() {
    if (_content) {
        _layout->removeWidget(_content);
        // Deletion waits for the event loop, so the old tile is hidden now to keep it from showing
        // beside its successor. Deleting it directly could destroy a tile whose click handler led
        // here.
        _content->hide();
        _content->deleteLater();
        _content = nullptr;
    }
    const auto& v = home_activity::homeActivityProvider().value();
    // The tests run from outside in: the state holds data, the data holds an announcement, and the
    // announcement is valid. Each one makes the next dereference possible.
    const bool shown = v.hasData() && v.data && *v.data && (*v.data)->validate();
    if (shown) {
        // Refers into the provider's value; the tiles take the record by value, so they keep a
        // copy when that value is replaced.
        const HomeActivity& a = **v.data;
        // A missing id compares unequal, so it gets the generic tile like any other id.
        if (a.id == QStringLiteral("appstore_score"))
            _content = new HomeActiveWidgetScore(a);
        else
            _content = new HomeActiveWidgetCommon(a);
        _layout->setContentsMargins(metrics::space::m, metrics::space::s, metrics::space::m, 0);
        _layout->addWidget(_content);
    } else {
        _layout->setContentsMargins(0, 0, 0, 0);
    }
    if (shown) {
        // Undoes the fixed height of 0, which had set both the minimum and the maximum; with
        // either left at 0 the limits would be wrong for a new tile.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        setFixedHeight(0);
    }
    updateGeometry();
}
