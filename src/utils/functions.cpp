#include "utils/functions.h"

#include "core/goto_handler.h"

#include "core/clock.h"
#include "core/kv.h"
#include "utils/log_categories.h"
#include "utils/package_utils.h"
#include "utils/ui_hooks.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDebug>
#include <QtCore/QMutex>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

#include <exception>

namespace functions {

void recordExpire(const QString& key, const GateOptions& o) {
    const qint64 now = Clock::nowMs();
    if (o.userKV)
        KV::saveUserInt(key, now);
    else
        KV::_setInt(key, now);
}

bool isExpired(const QString& key, qint64 intervalMs, const GateOptions& o) {
    const std::optional<qint64> stored = o.userKV ? KV::getUserInt(key) : KV::getSysInt(key);
    if (!stored) return true;
    return Clock::nowMs() - *stored > intervalMs;
}

qint64 generateId() {
    // Random tails already handed out in the current millisecond, so no id repeats there.
    static QMutex mutex;
    static qint64 currentMs = -1;
    static QSet<int> used;
    QMutexLocker lock(&mutex);
    qint64 ms = Clock::nowMs();
    if (ms == currentMs && used.size() >= 100000) ms = currentMs + 1; // this millisecond is full
    if (ms != currentMs) {
        currentMs = ms;
        used.clear();
    }
    int tail;
    do {
        tail = QRandomGenerator::global()->bounded(100000);
    } while (used.contains(tail));
    used.insert(tail);
    return ms * 1000000 + 100000 + tail;
}

QString _generateUploadFileKey(const QString& prefix) {
    return prefix + QUuid::createUuid().toString(QUuid::Id128).toLower();
}

QString md5_encode(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

void toast(const QVariant& message, const ToastOptions& o) {
    UiHooks::host().showToast(
        {.message = message.toString(), .durationMs = o.durationInMillSec, .gravity = o.gravity, .error = false});
}

void toastError(const QString& message) {
    UiHooks::host().showToast({.message = message, .durationMs = 2000, .gravity = std::nullopt, .error = true});
}

namespace functions_impl {
bool isOpenableLink(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
    return scheme == QLatin1String("zvgoto");
}
} // namespace functions_impl

using namespace functions_impl;

bool openUrl(const QString& url, const OpenUrlOptions& o) {
    // The program's own links never reach the system opener.
    if (QUrl(url).scheme().compare(QLatin1String("zvgoto"), Qt::CaseInsensitive) == 0)
        return GotoHandler::instance().open(nullptr, url);
    const QString target = o.beautyUrl ? PackageUtils::beautyWebUrl(url) : url;
    const QUrl u(target, QUrl::StrictMode);
    if (!isOpenableLink(u)) {
        qCWarning(lcUi) << "refusing to open a link that is not http, https or zvgoto:" << url.left(200);
        return false;
    }
    try {
        IUiHost& host = UiHooks::host();
        if (!host.canOpenUrl(u)) return false;
        return host.openUrl(u);
    } catch (const std::exception& e) {
        qCCritical(lcUi) << "openUrl failed:" << url << e.what();
        UiHooks::reportError(QStringLiteral("openUrl failed: url=") + url + QStringLiteral(" ex=") +
                             QString::fromUtf8(e.what()));
    } catch (...) {
        qCCritical(lcUi) << "openUrl failed:" << url;
        UiHooks::reportError(QStringLiteral("openUrl failed: url=") + url + QStringLiteral(" ex=unknown"));
    }
    return false;
}

void copyToClipboard(const std::optional<QString>& text, const CopyOptions& o) {
    if (!text || text->isEmpty()) return;
    UiHooks::host().setClipboardText(*text);
    toast(o.toastMsg.value_or(QStringLiteral("已复制")));
}

QString getFileName(const QString& path) {
    const qsizetype i = path.lastIndexOf(QLatin1Char('/'));
    return i < 0 ? path : path.mid(i + 1);
}

bool textIsEmpty(const std::optional<QString>& text) { return !text || text->trimmed().isEmpty(); }

bool strEquals(const std::optional<QString>& a, const std::optional<QString>& b) {
    if (!a || !b) return false;
    return *a == *b;
}

QString getCategoryFirstChar(const std::optional<QString>& name) {
    if (!name || name->isEmpty()) return QStringLiteral("-");
    const QString& n = *name;
    if (n.size() >= 2 && n[0].isHighSurrogate() && n[1].isLowSurrogate()) return n.left(2);
    return n.left(1);
}

} // namespace functions

namespace form_utils {

std::optional<QString> validateInput(const std::optional<QString>& value, const QString& emptyMessage,
                                     const QString& tooLongMessage, int maxLength) {
    const QString t = value ? value->trimmed() : QString();
    if (t.isEmpty()) return emptyMessage;
    if (t.size() > maxLength) return tooLongMessage;
    return std::nullopt;
}

} // namespace form_utils
