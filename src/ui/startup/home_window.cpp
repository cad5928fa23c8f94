/*
 * Hosts one content widget in a top-level window and remembers the window's size between launches.
 * initWindow limits the stored size to the displays, centres the window and only then lets resizes
 * count. Each later resize restarts a single-shot timer, so a drag is stored through KV when it
 * pauses, not at every step. Brightness runs separately, from a callback to a property and a
 * signal.
 */
#include "ui/startup/home_window.h"

#include "utils/kv.h"

#include <QtGui/QResizeEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace home_window_impl {

const char* const kWidthKey = "window_last_w";
const char* const kHeightKey = "window_last_h";

// A stored side, or the default when absent or unusable.
int storedSide(const char* key, int def) {
    const auto v = KV::getSysDouble(key);
    // The bounds also keep the rounded value within int; a stored 0.5 or NaN gives the default.
    if (!v || !std::isfinite(*v) || *v < 1 || *v > 1e6) return def;
    return int(std::lround(*v));
}

} // namespace home_window_impl

using namespace home_window_impl;

HomeWindow::HomeWindow(DisplaySizes displays, QWidget* parent) : QWidget(parent), _displays(std::move(displays)) {
    setObjectName("homeWindow");
    setWindowTitle(QApplication::applicationDisplayName());
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    auto* placeholder = new QWidget(this);
    placeholder->setObjectName("homePlaceholder");
    setContent(placeholder);
    _resizeQuiet.setSingleShot(true);
    _resizeQuiet.setInterval(kResizeQuietMs);
    connect(&_resizeQuiet, &QTimer::timeout, this, &HomeWindow::storePendingSize);
}

HomeWindow::~HomeWindow() {
    // An active timer means the latest size is not stored yet; without this, closing right after a
    // resize would lose it.
    if (_resizeQuiet.isActive()) storePendingSize();
}

std::optional<QSize> HomeWindow::_getMonitorSize(const QList<QSize>& displays) {
    std::optional<QSize> limit;
    for (const QSize& d : displays) {
        if (!limit) {
            limit = d;
        } else {
            // Width and height shrink independently so that the result fits every display:
            // 1920x1080 and 1280x1440 give 1280x1080. An empty list gives no limit.
            limit = QSize(std::min(limit->width(), d.width()), std::min(limit->height(), d.height()));
        }
    }
    return limit;
}

QList<QSize> HomeWindow::platformDisplaySizes() {
    QList<QSize> sizes;
    for (QScreen* s : QGuiApplication::screens()) {
        const QSize visible = s->availableSize();
        sizes << (visible.isEmpty() ? s->size() : visible);
    }
    return sizes;
}

QSize HomeWindow::openingSize(const std::optional<QSize>& limit) {
    int w = storedSide(kWidthKey, kDefaultWidth);
    int h = storedSide(kHeightKey, kDefaultHeight);
    if (limit) {
        w = std::min(w, limit->width());
        h = std::min(h, limit->height());
    }
    return QSize(w, h);
}

void HomeWindow::initWindow() {
    const QSize size = openingSize(_getMonitorSize(_displays ? _displays() : platformDisplaySizes()));
    refreshWindowBrightness();

    setMinimumSize(kMinWidth, kMinHeight);
    resize(size);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // resize() respects the minimum set above, so the real size can exceed the requested one;
        // centring uses the real size.
        QRect area(QPoint(0, 0), this->size());
        area.moveCenter(screen->availableGeometry().center());
        setGeometry(area);
    }
    // Recorded before listening starts, so a resize event from show() with this same size writes
    // nothing to the settings.
    _lastSize = this->size();
    _listening = true;
    show();
    activateWindow();
}

void HomeWindow::setContent(QWidget* content) {
    // The window owns its content and deletes the old widget at once, so passing the current
    // widget again must return here or it would be deleted and then reused. Null leaves the window
    // empty.
    if (content == _content) return;
    if (_content) {
        _layout->removeWidget(_content);
        delete _content;
    }
    _content = content;
    if (_content) _layout->addWidget(_content);
}

void HomeWindow::setBrightnessSource(std::function<bool()> isDark) {
    _isDark = std::move(isDark);
    refreshWindowBrightness();
}

void HomeWindow::refreshWindowBrightness() {
    const bool dark = _isDark ? _isDark() : false;
    if (dark == _dark) return;
    _dark = dark;
    // The frame is drawn by the platform; it reads the window's own brightness from here.
    setProperty("zelvoDarkFrame", dark);
    Q_EMIT brightnessChanged(dark);
}

void HomeWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!_listening) return;
    _pendingSize = event->size();
    _resizeQuiet.start();
}

void HomeWindow::storePendingSize() {
    _resizeQuiet.stop();
    onWindowResized(_pendingSize);
}

void HomeWindow::onWindowResized(const QSize& size) {
    if (size == _lastSize) return;
    _lastSize = size;
    KV::saveSysDouble(kWidthKey, size.width());
    KV::saveSysDouble(kHeightKey, size.height());
}
