#pragma once

#include <cmath>

#include "bean/i_bean.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <optional>

// A label that bills carry by id. Equal and hashed by id.
class Tag : public IBean {
public:
    QString id;
    std::optional<QString> groupid;
    QString name;
    int sort = 0;
    std::optional<qint64> bookid;
    QString userid;
    std::optional<QString> color; // "RRGGBB" or "AARRGGBB"
    qint64 createtime = 0;
    qint64 updatetime = 0;
    int status = 1; // 1 in use, 2 archived

    static constexpr QRgb kDefaultColor = 0xFF3792FA;

    // None for a null map, one without "id" or "name", or a malformed one (logged).
    static std::optional<Tag> fromJson(const Json& map);
    Json toJson() const override;

    // The colour of the colour text, parsed once; none without a readable text.
    std::optional<QColor> getTagColor();
    // Parses the tag's colour text (a 6-digit text becomes "FF" + text); none for a null or
    // empty argument or a text that is not hexadecimal.
    std::optional<QColor> parseColor(const std::optional<QString>& text);

    bool operator==(const Tag& o) const { return id == o.id; }

private:
    std::optional<QColor> _cachedColor;
};

inline size_t qHash(const Tag& t, size_t seed = 0) { return qHash(t.id, seed); }

// A named group of tags.
class TagGroup : public IBean {
public:
    QString id;
    std::optional<QString> name;
    std::optional<qint64> bookid;
    QString userid;
    int sort = 0;
    qint64 createtime = 0;
    std::optional<QList<Tag>> tags; // read from server answers only

    static std::optional<TagGroup> fromJson(const Json& map);
    Json toJson() const override;
};

// A currency with its price against the server's reference.
class Currency : public IBean {
public:
    // Prices outside this range are no price at all (read as 0, "no rate").
    static constexpr double kMinPrice = 1e-9;
    static constexpr double kMaxPrice = 1e9;
    static bool isSanePrice(double p) { return std::isfinite(p) && p >= kMinPrice && p <= kMaxPrice; }

    QString symbol;
    QString name;
    QString sign;
    int iscommon = 0; // 1 chosen, -1 removed by the user
    int type = 0;
    double baseprice = 0.0;
    std::optional<qint64> pricetime;
    std::optional<QString> logo;

    static std::optional<Currency> fromJson(const Json& map);
    Json toJson() const override;
    Json toDbJson() const override { return toJson(); }
    void setSelected(bool selected) { iscommon = selected ? 1 : -1; }
    QString toString() const { return json_utils::qstr(toJson().dump()); }
};

Q_DECLARE_METATYPE(Tag)
Q_DECLARE_METATYPE(TagGroup)
Q_DECLARE_METATYPE(Currency)
