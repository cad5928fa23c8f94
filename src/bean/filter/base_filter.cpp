/*
 * Writes a list of text filters as one JSON object, skipping null entries and keeping keys in
 * insertion order.
 */
#include "bean/filter/base_filter.h"

#include <nlohmann/json.hpp>

QString buildTextFilterParams(const QList<const BaseFilter<QString>*>& filters) {
    nlohmann::ordered_json obj = nlohmann::ordered_json::object();
    for (const BaseFilter<QString>* f : filters) {
        if (!f) continue;
        obj[f->getKey().toStdString()] = f->getValue().toStdString();
    }
    return QString::fromStdString(obj.dump());
}
