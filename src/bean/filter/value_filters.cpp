/*
 * Builds the key and value texts and the display titles of the bill filters that hold plain
 * values. TypesFilter::add keeps -1 apart from real types, SortFilter::parse reads back what
 * SortFilter::getValue writes, and MoneyFilter sends both its bounds through doubleToShortText.
 */
#include "bean/filter/value_filters.h"

#include "generated/s.h"

#include <QtCore/QStringList>

#include <charconv>
#include <cmath>

void TypesFilter::add(int type) {
    if (singleChoice || type == -1) {
        types = {type};
        return;
    }
    // The -1 must leave before a real type joins, because isAll looks just for -1. On a new
    // filter, add(2) and add(5) give {2, 5}, and add(-1) then gives {-1} again.
    types.removeAll(-1);
    if (!types.contains(type)) types.append(type);
}

void TypesFilter::copy(const TypesFilter* other) { types = other ? other->types : QList<int>{}; }

QString TypesFilter::getKey() const { return singleChoice ? QStringLiteral("type") : QStringLiteral("types"); }

QString TypesFilter::getValue() const {
    QStringList parts;
    parts.reserve(types.size());
    for (int t : types)
        parts << QString::number(t);
    return parts.join(QLatin1Char(','));
}

QString ImageFilter::getTitle(int value) {
    switch (value) {
    case 1: return S::of().bill_image_has();
    case 0: return S::of().bill_image_none();
    default: return S::of().all();
    }
}

QString doubleToShortText(double v) {
    if (!std::isfinite(v)) return QString::number(v);
    // Fixed notation writes a large value out in full, so one near 1e308 needs more than 300
    // characters.
    char buf[400];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (ec != std::errc()) return QString::number(v, 'f', 1);
    QString s = QString::fromLatin1(buf, int(ptr - buf));
    if (!s.contains(QLatin1Char('.'))) s += QStringLiteral(".0");
    return s;
}

QString MoneyFilter::getValue() const { return doubleToShortText(min) + QLatin1Char(',') + doubleToShortText(max); }

SortFilter SortFilter::parse(const QString& text) {
    SortFilter f;
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    bool ok = false;
    const int col = (comma < 0 ? text : text.left(comma)).trimmed().toInt(&ok);
    if (ok) f.column = col;
    if (comma >= 0) {
        bool ascOk = false;
        const int asc = text.mid(comma + 1).trimmed().toInt(&ascOk);
        // Just the number 1 means ascending: "3,1" gives column 3 ascending, while "3,0", "3,2"
        // and a bare "3" give it descending.
        f.ascending = ascOk && asc == 1;
    }
    return f;
}

QString SortFilter::getValue() const {
    return QString::number(column) + QLatin1Char(',') + (ascending ? QLatin1Char('1') : QLatin1Char('0'));
}

QString SourceFilter::getTitle(int code) {
    switch (code) {
    case 0: return S::of().bill_source_by_hand();
    case 1: return S::of().bill_source_import();
    case 120: return S::of().repeattask_list_title();
    case 121: return S::of().installment_list_title();
    default: return S::of().all();
    }
}
