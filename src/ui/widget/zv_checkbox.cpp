/*
 * Draws an on or off picture as a checkable button and passes accepted clicks to a callback. The
 * mark lives in the button's checked state, while _o.value holds the last value the page gave, so
 * the two can differ after a click. A click reaches nextCheckState(), which flips the mark and
 * asks for a repaint; paintEvent() then takes the matching picture from the shared image cache.
 */
#include "ui/widget/zv_checkbox.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/image/network_image_cache.h"
#include "ui/widget/list/row_painter.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <memory>

ZVCheckBox::ZVCheckBox(Options o, QWidget* parent) : PressableWidget(parent), _o(std::move(o)) {
    setCheckable(true);
    setChecked(_o.value);
    const bool live = bool(_o.onChanged);
    setFocusPolicy(live ? Qt::StrongFocus : Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents, !live);
    if (live) setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    AppTheme::watch(this, [this] { update(); });
}

void ZVCheckBox::setValue(bool v) {
    // Compared with the last given value, not with the mark: a box made with false and clicked on
    // stays on after setValue(false).
    if (v == _o.value) return;
    _o.value = v;
    setChecked(v);
    update();
}

QString ZVCheckBox::shownImage() const {
    return isChecked() ? QStringLiteral("assets/icons/ic_checkbox_on.svg")
                       : QStringLiteral("assets/icons/ic_checkbox_off.svg");
}

QSize ZVCheckBox::sizeHint() const { return QSize(_o.size, _o.size).grownBy(_o.padding); }

void ZVCheckBox::nextCheckState() {
    if (!_o.onChanged) return;
    if (_o.beforeChange && !_o.beforeChange()) return;
    setChecked(!isChecked());
    update();
    _o.onChanged(isChecked());
}

void ZVCheckBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double dpr = devicePixelRatioF();
    const QRect box = QRect(QPoint(0, 0), size()).marginsRemoved(_o.padding);
    const QSize px(qRound(box.width() * dpr), qRound(box.height() * dpr));
    // Asked for in device pixels, so the picture stays sharp: 18 at a ratio of 1.5 is 27.
    const ImageRequest request(shownImage(), px);
    QImage img = NetworkImageCache::instance().peek(request);
    if (img.isNull()) {
        // Given at once (an asset) or later (a picture of the disk or the network): then painted again.
        auto got = std::make_shared<QImage>();
        // Tells a callback that runs inside load(), whose picture is drawn below, from a later
        // one, which can only ask for a repaint. A later null picture asks for none, or a failing
        // load could paint and load over and over.
        auto painting = std::make_shared<bool>(true);
        QPointer<ZVCheckBox> self(this);
        NetworkImageCache::instance().load(request, this, [got, painting, self](const QImage& i) {
            if (*painting)
                *got = i;
            else if (self && !i.isNull())
                self->update();
        });
        *painting = false;
        img = *got;
    }
    if (!img.isNull()) p.drawImage(QRectF(box), img);
    if (hasFocus()) rowpaint::focusRing(p, QRectF(rect()), metrics::radius::s, {.width = metrics::space::hair / 2.0});
}
