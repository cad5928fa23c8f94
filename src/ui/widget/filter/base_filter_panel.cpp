/*
 * Frames a filter panel and, when given a slide, fades it while the slide moves its host.
 * setOpen() shows the host at once on opening, but on closing the host must stay visible until
 * both the fade and the slide have ended. Each of the two calls settle() when it finishes, and the
 * later one hides the host.
 */
#include "ui/widget/filter/base_filter_panel.h"

#include "ui/base/decorations.h"
#include "ui/theme/animation_switch.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/animation_utils.h"

#include <QtCore/QPropertyAnimation>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QVBoxLayout>

BaseFilterPanel::BaseFilterPanel(OffsetAnimation* slide, QWidget* parent) : QWidget(parent), _slide(slide) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, metrics::space::s);
    col->setSpacing(0);
    if (_slide) {
        _host = new SlideTransition(_slide, this);
        _host->setObjectName(QStringLiteral("filterPanelHost"));
        _effect = new QGraphicsOpacityEffect(this);
        _effect->setOpacity(0);
        setGraphicsEffect(_effect);
        _host->hide();
        if (QVariantAnimation* c = _slide->controller())
            connect(c, &QAbstractAnimation::finished, this, [this] { settle(); });
    }
    AppTheme::watch(this, [this] { update(); });
}

BaseFilterPanel::~BaseFilterPanel() = default;

QWidget* BaseFilterPanel::host() { return _host ? static_cast<QWidget*>(_host) : this; }

// Kept out of the base constructor because buildContent() is pure virtual there: the subclass part
// must exist before it is called. A second call does nothing.
void BaseFilterPanel::build() {
    if (_content) return;
    _content = buildContent();
    if (_content) static_cast<QVBoxLayout*>(layout())->addWidget(_content);
}

void BaseFilterPanel::setOpen(bool open) {
    if (!_slide) {
        _open = open;
        return;
    }
    // Nothing to do when the wanted state is already reached or a fade towards it is running.
    if (open == _open && (_fade || (_host->isVisible() == open))) return;
    _open = open;
    if (open) {
        _host->show();
        _host->raise();
    }
    if (_fade) _fade->stop();
    auto* fade = new QPropertyAnimation(_effect, "opacity", this);
    fade->setDuration(kFadeMs);
    // Starting from the present opacity avoids a jump on reversal: closing at 0.4 fades from 0.4
    // to 0.
    fade->setStartValue(_effect->opacity());
    fade->setEndValue(open ? 1.0 : 0.0);
    connect(fade, &QAbstractAnimation::finished, this, [this] {
        // Cleared before settle(), which would otherwise take this fade as still running and leave
        // the host shown.
        _fade = nullptr;
        settle();
    });
    _fade = fade;
    kit::startAnimation(fade, QAbstractAnimation::DeleteWhenStopped);
}

void BaseFilterPanel::settle() {
    if (!_host || _open) return;
    const bool sliding = _slide && _slide->controller() && _slide->controller()->state() == QAbstractAnimation::Running;
    if (!sliding && !_fade) _host->hide();
}

void BaseFilterPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    buildCardBg(this, {.bgColor = AppTheme::current().cardColor, .onlyBottom = true}).paint(p, QRectF(rect()));
}
