/*
 * Writes a JSON picture of the visible windows to a file whenever it differs from the last one
 * written. A repeating timer on the application object calls snapshot(), which walks each
 * top-level window with collect(). The timer belongs to qApp, so the application object must exist
 * before arming.
 */
#include "ui/startup/ui_probe.h"

#include "ui/base/accessibility.h"
#include "utils/log_categories.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSaveFile>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <nlohmann/json.hpp>

namespace ui_probe_impl {

constexpr int kIntervalMs = 200;

using Json = nlohmann::ordered_json;

// An array of x, y, width and height, with the corner in screen coordinates.
Json rectOf(const QWidget* w) {
    const QPoint p = w->mapToGlobal(QPoint(0, 0));
    return Json{p.x(), p.y(), w->width(), w->height()};
}

// The shown controls of one window that a driver can find by a name.
void collect(const QWidget* w, const QString& path, Json& out) {
    for (const QObject* o : w->children()) {
        const auto* c = qobject_cast<const QWidget*>(o);
        // Child windows such as dialogs are skipped because snapshot() reaches them as top-level
        // widgets; otherwise they would be listed twice.
        if (!c || !c->isVisible() || c->isWindow()) continue;
        const QString name = c->objectName();
        // A nameless widget adds nothing to the path: "ok" inside a nameless panel of "main"
        // becomes "main/ok".
        const QString here = name.isEmpty() ? path : path + QLatin1Char('/') + name;
        // The focused control is listed even when it has no name, so the focus can be found.
        if (!name.isEmpty() || !c->accessibleName().isEmpty() || c->hasFocus()) {
            Json item{{"class", c->metaObject()->className()},
                      {"name", name.toStdString()},
                      {"text", c->accessibleName().toStdString()},
                      {"path", here.toStdString()},
                      {"rect", rectOf(c)},
                      {"focus", c->hasFocus()}};
            if (const QVariant id = c->property("zvCategoryId"); id.isValid()) item["categoryId"] = id.toLongLong();
            if (kit::accessibleSelected(c)) item["selected"] = true;
            out.push_back(std::move(item));
        }
        // Runs even when the widget itself was not listed, so named controls inside nameless
        // containers are found.
        collect(c, here, out);
    }
}

QByteArray snapshot() {
    Json windows = Json::array();
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        Json controls = Json::array();
        collect(w, w->objectName(), controls);
        windows.push_back(Json{{"class", w->metaObject()->className()},
                               {"name", w->objectName().toStdString()},
                               {"title", w->windowTitle().toStdString()},
                               {"active", w->isActiveWindow()},
                               {"modal", w->isModal()},
                               {"rect", rectOf(w)},
                               {"controls", std::move(controls)}});
    }
    return QByteArray::fromStdString(Json{{"windows", std::move(windows)}}.dump()) + '\n';
}

} // namespace ui_probe_impl

namespace ui_probe {

void armFromEnvironment() {
    const QString path = qEnvironmentVariable("ZELVO_UI_PROBE");
    if (path.isEmpty()) return;
    qCInfo(lcUi) << "ui probe writes to" << path;
    auto* timer = new QTimer(qApp);
    // Shared with the timer's lambda, which outlives this function. It starts empty and a snapshot
    // ends in a newline, so the first tick tries to write.
    auto last = std::make_shared<QByteArray>();
    QObject::connect(timer, &QTimer::timeout, qApp, [path, last] {
        const QByteArray now = ui_probe_impl::snapshot();
        if (now == *last) return;
        // QSaveFile replaces the target only on commit(), so a reader does not see a half-written
        // picture.
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(now) != now.size() || !f.commit()) {
            qCWarning(lcUi) << "ui probe: cannot write" << path;
            // Leaves the last picture unchanged, so the next tick tries again.
            return;
        }
        *last = now;
    });
    // A timer, not a nested loop: it also runs while a modal dialog's loop runs.
    timer->start(ui_probe_impl::kIntervalMs);
}

} // namespace ui_probe
