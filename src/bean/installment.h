#pragma once

#include "bean/category.h"
#include "bean/i_bean.h"
#include "bean/tag.h"

#include <QtCore/QMetaType>
#include <QtCore/QStringList>
#include <memory>
#include <optional>

// The template of an installment plan's bills and the plan's rules.
struct InstallmentData {
    std::optional<qint64> cateid;
    std::optional<QString> remark;
    std::optional<QStringList> images;
    std::optional<QString> feetype;  // "ave", "first", "last"
    std::optional<QString> lefttype; // "first", "last", "rndf", "rnd", "intf", "intl"
    std::shared_ptr<const Category> category;
    std::optional<QString> asset;
    int billflag = 0;
    std::optional<QStringList> tags;
    std::optional<QList<Tag>> tagList; // transient
    std::optional<qint64> prepay;      // seconds
    std::optional<int> feeincount;

    // Throws BeanError for a malformed map; none for null.
    static std::optional<InstallmentData> fromJson(const Json& map);
    Json toJson() const;
    void setIsFeeInCount(bool flag) { feeincount = flag ? std::optional<int>(1) : std::nullopt; }
};

// An installment plan: a purchase paid off over a number of periods, with an optional fee.
class Installment : public IBean {
public:
    enum Status { InProgress = 1, Completed = -1, Error = -3 };

    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> userid;
    std::optional<qint64> assetid;
    std::optional<int> type = 1;
    std::optional<qint64> starttime = 0;
    std::optional<qint64> createtime = 0;
    std::optional<qint64> updatetime = 0;
    std::optional<int> totalcount = 0;
    std::optional<int> count = 0;
    double totalmoney = 0.0;
    double totalfee = 0.0;
    double money = 0.0;
    double fee = 0.0;
    int status = 1;
    std::optional<qint64> packid;
    std::optional<int> incount = 1;
    std::optional<InstallmentData> data;

    // None for a null map; a malformed map is refused with a log line.
    static std::optional<Installment> fromJson(const Json& map);
    static std::optional<Installment> fromJsonOrThrow(const Json& map);
    Json toJson() const override { return write(false); }
    Json toDbJson() const override { return write(true); }

    static Installment newInstance();
    bool isFeeInCount() const { return data && data->feeincount == 1; }
    // What the plan still adds to its account.
    double getMoneyWithFee() const;

private:
    Json write(bool dataAsText) const;
};

Q_DECLARE_METATYPE(InstallmentData)
Q_DECLARE_METATYPE(Installment)
