#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// Root of every filter: the key under which it travels in the "flts" request parameter.
class FilterBase {
public:
    virtual ~FilterBase() = default;
    virtual QString getKey() const = 0;
};

template <typename V>
class BaseFilter;

// A filter whose value is of type V (text for most, an integer for the source and image filters).
template <typename V>
class BaseFilter : public FilterBase {
public:
    virtual V getValue() const = 0;

    // The "flts" object as JSON text: key -> value for each filter present, in list order; a later
    // filter with the same key replaces the earlier value. An empty list gives "{}".
    static QString buildFilterParams(const QList<const BaseFilter<QString>*>& filters);
};

QString buildTextFilterParams(const QList<const BaseFilter<QString>*>& filters);

template <typename V>
QString BaseFilter<V>::buildFilterParams(const QList<const BaseFilter<QString>*>& filters) {
    return buildTextFilterParams(filters);
}
