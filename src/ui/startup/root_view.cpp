#include "ui/startup/root_view.h"

#include "core/l10n/language_provider.h"
#include "ui/base/navigator.h"
#include "ui/parts/bill/batch/bill_batch_route_observer.h"
#include "ui/settings/labs_logic.h"
#include "ui/startup/root_state_logic.h"
#include "ui/theme/animation_switch.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "utils/app_locale.h"
#include "utils/kv.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace root_view_impl {

RootView::LockPageFactory& factory() {
    static RootView::LockPageFactory f;
    return f;
}

// Lies over everything while locked: opaque, keeps the focus, ignores Escape.
class LockCover : public QWidget {
public:
    explicit LockCover(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("rootLockCover"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAutoFillBackground(true);
        setFocusPolicy(Qt::StrongFocus);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        restyle();
    }
    // The theme's page colour under the theme's text colour, inherited by the lock page.
    void restyle() {
        const ThemeData& t = AppTheme::current();
        QPalette p = palette();
        p.setColor(QPalette::Window, t.canvasColor);
        p.setColor(QPalette::WindowText, t.bodyMedium.color);
        p.setColor(QPalette::Text, t.bodyMedium.color);
        p.setColor(QPalette::ButtonText, t.bodyMedium.color);
        setPalette(p);
        update();
    }

protected:
    // Painted here, so no style sheet of an ancestor can leave it unfilled.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::current().canvasColor);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) {
            e->accept();
            return;
        }
        QWidget::keyPressEvent(e);
    }
};

// Frames drawn per second of the window, counted from the window's repaints (every one draws a
// frame, whichever widgets it repaints).
class FpsOverlay : public QLabel {
public:
    explicit FpsOverlay(QWidget* parent) : QLabel(parent) {
        setObjectName(QStringLiteral("rootFpsOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setText(QStringLiteral("-- fps"));
        setContentsMargins(metrics::space::xsPlus, metrics::space::hair, metrics::space::xsPlus, metrics::space::hair);
        bindText(this, textformat::caption.in(TextColor::OnAccent));
        _clock.start();
        auto* t = new QTimer(this);
        connect(t, &QTimer::timeout, this, [this] {
            const qint64 ms = _clock.restart();
            setText(QString::number(ms > 0 ? _frames * 1000.0 / double(ms) : 0, 'f', 0) + QStringLiteral(" fps"));
            adjustSize();
            place();
            _frames = 0;
        });
        t->start(1000);
        adjustSize();
    }
    void countFrame() { ++_frames; }
    // The middle of the top edge, over the bars' titles and none of their controls (back arrows
    // and actions sit at the ends); mouse presses go through it.
    void place() {
        if (parentWidget()) move((parentWidget()->width() - width()) / 2, metrics::space::xs);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.fillRect(rect(), AppTheme::color(ColorRole::ToastBackground));
        p.end();
        QLabel::paintEvent(e);
    }

private:
    QElapsedTimer _clock;
    int _frames = 0;
};

} // namespace root_view_impl

void RootView::setLockPageFactory(LockPageFactory factory) { root_view_impl::factory() = std::move(factory); }

RootView::RootView(RootStateLogic* state, QWidget* parent) : QWidget(parent), _state(state) {
    setObjectName(QStringLiteral("rootView"));
    _navigator = new Navigator(new QWidget, this);
    bill_batch_route_observer::attach(_navigator);
    // Read at start; the labs switch then turns the overlay on and off while the program runs.
    labs_tools::fpsEnabledProvider().set(KV::getSysInt(QString::fromLatin1(labs_tools::kFpsKey)).value_or(0) == 1);
    applyFps();
    connect(&labs_tools::fpsEnabledProvider(), &StateNode::changed, this, [this] { applyFps(); });
    if (_state) connect(_state, &RootStateLogic::rebuildRequested, this, &RootView::rebuild);
    // Numbers and dates of every page follow the chosen locale (none: the platform's).
    applyLocale();
    connect(&languageProvider(), &LanguageProvider::changed, this, [this] { applyLocale(); });
    QPointer<RootView> self(this);
    AppTheme::watch(this, [self] {
        if (self) self->fadeTheme();
    });
    rebuild();
}

RootView::~RootView() = default;

QWidget* RootView::fpsOverlay() const { return _fps; }

void RootView::applyFps() {
    const bool on = labs_tools::fpsEnabledProvider().value();
    if (on == (_fps != nullptr)) return;
    if (!on) {
        if (_fpsWindow) _fpsWindow->removeEventFilter(this);
        _fpsWindow = nullptr;
        _fps->hide();
        _fps->deleteLater();
        _fps = nullptr;
        return;
    }
    _fps = new root_view_impl::FpsOverlay(this);
    placeFps();
    _fps->show();
    _fps->raise();
}

void RootView::applyLocale() {
    const std::optional<l10n::AppLocale> applied = languageProvider().appliedLocale();
    setLocale(applied ? QLocale(applied->name()) : QLocale::system());
}

void RootView::setHomePage(QWidget* page) { _navigator->setRootPage(page); }

void RootView::rebuild() {
    if (_state && _state->shouldShowLock())
        showLock();
    else
        hideLock();
}

void RootView::showLock() {
    if (_cover) return;
    auto* cover = new root_view_impl::LockCover(this);
    _cover = cover;
    QPointer<RootView> self(this);
    if (const auto& make = root_view_impl::factory()) {
        QWidget* page = make([self](bool success) {
            if (!self || !self->_state) return;
            // Leave the callback before the page goes.
            QTimer::singleShot(0, self, [self, success] {
                if (self && self->_state) self->_state->onAuthFinished(success);
            });
        });
        if (page) {
            cover->layout()->addWidget(page);
            // The keys go to the lock page, never to the routes below.
            cover->setFocusProxy(page);
        }
    }
    _navigator->setEnabled(false);
    cover->setGeometry(rect());
    cover->show();
    cover->raise();
    if (_fps) _fps->raise();
    cover->setFocus(Qt::OtherFocusReason);
    if (QWidget* w = cover->focusWidget(); w && w != cover) w->setFocus(Qt::OtherFocusReason);
    qApp->installEventFilter(this);
}

void RootView::hideLock() {
    if (!_cover) return;
    qApp->removeEventFilter(this);
    _cover->deleteLater();
    _cover->hide();
    _cover = nullptr;
    _navigator->setEnabled(true);
}

bool RootView::eventFilter(QObject* watched, QEvent* event) {
    if (_fps && watched == _fpsWindow && event->type() == QEvent::UpdateRequest)
        static_cast<root_view_impl::FpsOverlay*>(_fps)->countFrame();
    if (_cover && event->type() == QEvent::FocusIn) {
        // The focus stays on the lock while it is shown.
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == window() && w != _cover && !_cover->isAncestorOf(w)) {
            QTimer::singleShot(0, _cover, [c = QPointer<QWidget>(_cover)] {
                if (c) c->setFocus(Qt::OtherFocusReason);
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RootView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    _navigator->setGeometry(rect());
    if (_cover) _cover->setGeometry(rect());
    placeFps();
}

// Also follows the window the view went into (it is made before it has one).
void RootView::placeFps() {
    if (!_fps) return;
    if (_fpsWindow != window()) {
        if (_fpsWindow) _fpsWindow->removeEventFilter(this);
        _fpsWindow = window();
        _fpsWindow->installEventFilter(this);
    }
    static_cast<root_view_impl::FpsOverlay*>(_fps)->place();
}

void RootView::fadeTheme() {
    if (_cover) static_cast<root_view_impl::LockCover*>(_cover)->restyle();
    const QColor now = AppTheme::current().canvasColor;
    const QColor before = _lastCanvas;
    _lastCanvas = now;
    if (!before.isValid() || before == now || !isVisible() || width() <= 0 || height() <= 0) return;
    // The old colours, laid over the new look and faded out.
    auto* veil = new QWidget(this);
    veil->setObjectName(QStringLiteral("rootThemeFade"));
    veil->setAttribute(Qt::WA_TransparentForMouseEvents);
    veil->setAutoFillBackground(true);
    QPalette p = veil->palette();
    p.setColor(QPalette::Window, before);
    veil->setPalette(p);
    veil->setGeometry(rect());
    veil->show();
    veil->raise();
    auto* effect = new QGraphicsOpacityEffect(veil);
    veil->setGraphicsEffect(effect);
    auto* anim = new QPropertyAnimation(effect, "opacity", veil);
    anim->setDuration(kThemeFadeMs);
    anim->setStartValue(1.0);
    anim->setEndValue(0.0);
    connect(anim, &QPropertyAnimation::finished, veil, &QObject::deleteLater);
    kit::startAnimation(anim);
}
