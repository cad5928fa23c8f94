#pragma once

#include "bean/book.h"
#include "bean/category.h"
#include "ui/bill/list/bill_list_by_filter_sheet.h"

#include <optional>

// The bills behind a category row: that category of its own book in the period.
class BillListByCategorySheet : public AbsBillListByFilterState {
    Q_OBJECT
public:
    BillListByCategorySheet(AbsBillListByFilterSheet s, std::optional<BookConfig> config, Category category,
                            bool includeSub, QWidget* parent = nullptr);
    const Category& category() const { return _category; }

protected:
    QCoro::Task<std::optional<QList<Bill>>> loadFromDB() override;
    void onStart() override;

private:
    std::optional<BookConfig> _config;
    Category _category;
    bool _includeSub;
};

// Every bill of the period and books.
class BillListByDate : public AbsBillListByFilterState {
    Q_OBJECT
public:
    explicit BillListByDate(AbsBillListByFilterSheet s, QWidget* parent = nullptr);

protected:
    QCoro::Task<std::optional<QList<Bill>>> loadFromDB() override;
    void onStart() override;
};

// The bills one member entered: of a kind 0 (expense), 1 (income) or -1 (every other type).
class BillListByMemberSheet : public AbsBillListByFilterState {
    Q_OBJECT
public:
    BillListByMemberSheet(AbsBillListByFilterSheet s, BookMember member, int kind, QWidget* parent = nullptr);
    int kind() const { return _kind; }

protected:
    QCoro::Task<std::optional<QList<Bill>>> loadFromDB() override;
    void onStart() override;

private:
    BookMember _member;
    int _kind;
};

namespace stat_bill_sheets {
// The statistics page's period, books, members and currency as they stand now, for a sheet.
bill_list_filter::Filters currentFilters();
// Opens a sheet titled `title` over the current filters.
void open(const QWidget* context, std::function<QWidget*(AbsBillListByFilterSheet)> build, const QString& title);

// Whether a member sheet of the kind lists a bill of this type.
bool memberKindKeeps(int kind, int billType);
} // namespace stat_bill_sheets
