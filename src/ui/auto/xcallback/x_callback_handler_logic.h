#pragma once

#include "bean/bill.h"
#include "core/global/root_hooks.h"

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QObject;

// Links of the program's own host (configuration "links.app_link_host"): "/auto/addbill" opens
// the bill entry filled from its query, "/appstore/iae?id=auto_record" the automatic-recording page.
class XCallbackHandler {
public:
    using Json = nlohmann::ordered_json;

    // What a link opens; tests replace them. The entry's bill, and the log call for each save.
    struct Openers {
        std::function<void(QObject* context, const Bill& bill, std::function<void(const Bill&)> afterSave)> addBill;
        std::function<void(QObject* context)> autoRecordPage;
    };
    static Openers& openers();

    // The argument of "handleZelvoURL" ({"url": text}); true only when the entry was opened.
    static bool process(QObject* context, const Json& argument);
    static AutoResult gotoAddPage(QObject* context, const QUrl& url);
    static bool processIAE(QObject* context, const QUrl& url);

    // The bill of an "/auto/addbill" query and its parameter map, or the refusal.
    struct AddBill {
        std::optional<Bill> bill;
        Json params = Json::object();
        AutoResult result;
    };
    static AddBill billOf(const QUrl& url);

    // The "remark" entry trimmed; none when empty.
    static std::optional<QString> getRemark(const std::optional<QString>& remark);
    // One more percent-decoding ("+" stays); the text unchanged when an escape is broken.
    static std::optional<QString> decodeTextFromUrlParameter(const std::optional<QString>& text);

    // Fills the root view's link door and the default openers.
    static void install();
};
