#pragma once

#include "bean/asset.h"
#include "bean/book.h"
#include "bean/category.h"
#include "bean/stat/stat_rows.h"
#include "ui/parts/bill/bill_list_by_filter_sheet.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"

#include <memory>
#include <optional>

class QVBoxLayout;

// The statistics sheets' title: the opener's title with the count once there are enough bills,
// the sort action (amount or time) from five bills on, and the sheet's own actions.
class StatBillListSheet : public AbsBillListByFilterState {
    Q_OBJECT
public:
    bool byAmount() const { return _byAmount; }
    // Turns between amount and time order, in place.
    void toggleSort();
    // The title as shown now.
    QString shownTitle() const;

protected:
    StatBillListSheet(AbsBillListByFilterSheet s, int countFrom, bool sortable, QWidget* parent);

    QWidget* buildTitle(const QString& title, const std::optional<QString>& subTitle) override;
    void onGetData(const std::optional<QList<Bill>>& list) override;
    void onItemsChanged() override;
    void onStart() override;
    // The actions after the sort action.
    virtual QList<ActionItem> ownActions() { return {}; }
    virtual std::optional<QString> subTitleNow() const { return _openerSub; }
    // What goes under the title row (segments, the opening amount).
    virtual QWidget* buildBelowTitle() { return nullptr; }
    // The "Statistics" action for a door, none while it is empty.
    static std::optional<ActionItem> statisticsAction(std::function<void()> open);

    void refreshTitle();

private:
    void applyOrder();

    int _countFrom;
    bool _sortable;
    bool _byAmount = false;
    QString _openerTitle;
    std::optional<QString> _openerSub;
    QWidget* _titleHost = nullptr;
    QVBoxLayout* _titleCol = nullptr;
};

// The bills behind a category row: that category of its own book in the period.
class BillListByCategorySheet : public StatBillListSheet {
    Q_OBJECT
public:
    BillListByCategorySheet(AbsBillListByFilterSheet s, std::optional<BookConfig> config, Category category,
                            bool includeSub, QWidget* parent = nullptr);
    const Category& category() const { return _category; }

protected:
    QCoro::Task<std::optional<QList<Bill>>> loadFromDB() override;
    QList<ActionItem> ownActions() override;

private:
    std::optional<BookConfig> _config;
    Category _category;
    bool _includeSub;
};

// Every bill of the period and books.
class BillListByDate : public StatBillListSheet {
    Q_OBJECT
public:
    explicit BillListByDate(AbsBillListByFilterSheet s, QWidget* parent = nullptr);

protected:
    QCoro::Task<std::optional<QList<Bill>>> loadFromDB() override;
};

// The bills one member entered: of a kind 0 (expense), 1 (income) or -1 (every other type),
// switched by the segments under the title.
class BillListByMemberSheet : public StatBillListSheet {
    Q_OBJECT
public:
    BillListByMemberSheet(AbsBillListByFilterSheet s, BookMember member, int kind, QWidget* parent = nullptr);
    int kind() const { return _kind; }
    void setKind(int kind);

protected:
    QCoro::Task<std::optional<QList<Bill>>> loadFromDB() override;
    QList<ActionItem> ownActions() override;
    QWidget* buildBelowTitle() override;

private:
    BookMember _member;
    int _kind;
};

// An account's bills in the period, with what flowed in and out; with the opening amount shown
// under the title and counted in the flows.
class BillListByAsset : public StatBillListSheet {
    Q_OBJECT
public:
    BillListByAsset(AbsBillListByFilterSheet s, std::shared_ptr<const Asset> asset, bool showInitialAmount,
                    QWidget* parent = nullptr);

protected:
    QCoro::Task<std::optional<QList<Bill>>> loadFromDB() override;
    std::optional<QString> subTitleNow() const override;
    QWidget* buildBelowTitle() override;

private:
    std::shared_ptr<const Asset> _asset;
    bool _showInitial;
};

// One row of the sub-category sheet: a category's share of its parent, pressable.
class CategoryStatWidget : public PressableWidget {
    Q_OBJECT
public:
    struct Options {
        CategoryStat stat;
        int side = 0;
        int colorIndex = 0;
        double value = 0;
        double total = 0;
        QString sign;
        bool first = false;
        bool last = false;
    };
    explicit CategoryStatWidget(Options o, QWidget* parent = nullptr);
    const Options& options() const { return _o; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Options _o;
};

// A parent category's own amount and its sub-categories, largest first; a row opens its bills.
class SubCateStatListSheet : public AbsListSheetState<CategoryStat> {
    Q_OBJECT
public:
    using RowAction = std::function<void(const CategoryStat&, int)>;
    SubCateStatListSheet(CategoryStat parentStat, int colorOffset, RowAction action, std::optional<QString> currency,
                         QWidget* parent = nullptr);

protected:
    QCoro::Task<std::optional<QList<CategoryStat>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<CategoryStat>>) override;
    QCoro::Task<std::optional<QList<CategoryStat>>> loadFromAPI() override;
    QWidget* buildItem(const CategoryStat& item, int index) override;
    QList<ActionItem> buildActions() override;
    void onStart() override;

private:
    CategoryStat _parent;
    int _colorOffset;
    RowAction _action;
    std::optional<QString> _currency;
    QList<double> _amounts;
};

namespace stat_bill_sheets {
// The statistics page's period, books, members and currency as they stand now, for a sheet.
bill_list_filter::Filters currentFilters();
// Opens a sheet titled `title` over the current filters.
void open(const QWidget* context, std::function<QWidget*(AbsBillListByFilterSheet)> build, const QString& title);

// Whether a member sheet of the kind lists a bill of this type.
bool memberKindKeeps(int kind, int billType);
} // namespace stat_bill_sheets
