#pragma once

#include "bean/category.h"
#include "bean/i_bean.h"
#include "bean/tag.h"

#include <QtCore/QMetaType>
#include <QtCore/QStringList>
#include <memory>
#include <optional>

// The repeat rule: "day", "week", "month", "year" or "bystep" with its parameters as texts.
struct RepeatConfig {
    QString type;
    QStringList value;

    static RepeatConfig fromJson(const Json& map); // throws BeanError without a text "type"
    Json toJson() const;
};

// When a task ends: after `count` executions, else on `date`.
struct RepeatEnd {
    std::optional<QString> date;
    int count = 0;

    static std::optional<RepeatEnd> fromJson(const Json& map);
    Json toJson() const;
    bool byDate() const { return date && !date->isEmpty(); }
};

// The template of a repeat task's bills and its rule.
struct RepeatTaskData {
    std::optional<QString> start;
    std::optional<RepeatEnd> end;
    RepeatConfig repeat;
    std::optional<qint64> cateid;
    std::optional<qint64> fromid;
    std::optional<qint64> targetid;
    std::optional<QString> remark;
    std::optional<QStringList> images;
    std::optional<qint64> bookid;
    std::optional<double> money;
    std::optional<double> fee;
    std::optional<QString> time; // "HH:mm"
    std::shared_ptr<const Category> category;
    int billflag = 0;
    std::optional<QStringList> tags;
    std::optional<QList<Tag>> tagList; // transient
    std::optional<QString> currency;

    static std::optional<RepeatTaskData> fromJson(const Json& map); // throws BeanError when malformed
    Json toJson() const;
};

// A recurring bill.
class RepeatTask : public IBean {
public:
    enum Status { InProgress = 1, Suspended = 0, Completed = -1, Error = -3 };

    std::optional<qint64> id;
    std::optional<QString> userid;
    std::optional<qint64> createtime;
    std::optional<qint64> updatetime;
    int type = 0;
    std::optional<int> count;
    std::optional<int> status;
    std::optional<qint64> packid;
    std::optional<RepeatTaskData> data;

    static std::optional<RepeatTask> fromJson(const Json& map);
    Json toJson() const override { return write(false); }
    Json toDbJson() const override { return write(true); }

private:
    Json write(bool dataAsText) const;
};

Q_DECLARE_METATYPE(RepeatTask)
