#pragma once

#include "bean/book.h"
#include "bean/category.h"
#include "ui/asset/submit/submit_asset_presenter.h"

#include <optional>

// The choice of a balance change: the difference as an income or spend bill in a category, with
// its flags and remark, or the balance alone.
class AssetDiffPresenter {
public:
    static constexpr const char* kGuideKey = "show_asset_diff_guidev2";
    static constexpr const char* kFlagKey = "last_billflag";
    static QString lastCategoryKey(int billType);

    AssetDiffPresenter(double oldMoney, double newMoney);

    Money difference() const { return _diff; }
    int billType() const; // 1 income above 0, else 0 spend
    bool flagsOffered() const { return _flagsOffered; }
    bool guideShown() const { return _guide; }
    int flags() const { return _flags; }
    QString defaultRemark() const;
    QString flagText() const; // empty: nothing chosen
    const std::optional<Category>& category() const { return _category; }
    const Book& book() const { return _book; }

    // The category after the first frame: the last one of this type while its book is still the
    // user's, else the default category of the (default) book.
    void loadInitData();
    void setCategory(const Category& c, const std::optional<Book>& book);
    void setFlags(bool on, int flags);
    void closeGuide();

    // "Generate": the options, and the category and flags kept for the next time.
    AssetDiffParams generate(const QString& remark);

private:
    double _old;
    double _new;
    Money _diff;
    bool _flagsOffered;
    bool _guide;
    int _flags;
    std::optional<Category> _category;
    Book _book;
};
