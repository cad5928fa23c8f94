#pragma once

#include "core/network/parser/abs_parser.h"

#include "bean/api_results.h"
#include "bean/asset.h"
#include "bean/asset_type.h"
#include "bean/bill.h"
#include "bean/category.h"
#include "bean/home_records.h"
#include "bean/import_pack.h"
#include "bean/saving_plan.h"
#include "bean/tag.h"
#include "bean/user_budget.h"

#include <QtCore/QVariantList>

// A list parser that reads each object of "list" with the record's own reader and drops what it
// cannot read.
template <class T>
class RecordListParser : public AbsListParser<T> {
public:
    using Json = nlohmann::ordered_json;
    std::optional<T> parseItem(const Json& item) override {
        if (!item.is_object()) return std::nullopt;
        return T::fromJson(item);
    }
};

using AssetListParser = RecordListParser<Asset>;
using AssetTypeWrapperListParser = RecordListParser<AssetTypeWrapper>;
using BankListParser = RecordListParser<Bank>;
using CateListParser = RecordListParser<Category>;
using CateIconListParser = RecordListParser<CategoryIcon>;
using TagGroupListParser = RecordListParser<TagGroup>;
using CurrencyListParser = RecordListParser<Currency>;
using BudgetListParser = RecordListParser<UserBudget>;
using BillListParser = RecordListParser<Bill>;
using ImportPackListParser = RecordListParser<ImportPack>;
using ImportPlatformListParser = RecordListParser<ImportPlatform>;
using SavingPlanListParser = RecordListParser<SavingPlan>;

// data through Tag's reader; an unreadable tag is a failure.
class TagParser : public AbsParser<Tag> {
public:
    std::optional<Tag> parse(const Json* data) override;
};

class TagGroupParser : public AbsParser<TagGroup> {
public:
    std::optional<TagGroup> parse(const Json* data) override;
};

class CategoryParser : public AbsParser<Category> {
public:
    std::optional<Category> parse(const Json* data) override;
};

// "list" (assets) and "groups": a QVariantList of QList<Asset> and QList<AssetGroup>, each empty
// when its key is missing; none when data is null.
class AssetParser : public AbsParser<QVariantList> {
public:
    std::optional<QVariantList> parse(const Json* data) override;
};

// "asset" and, when present, "bill".
class SubmitAssetParser : public AbsParser<SubmitAssetWrapper> {
public:
    std::optional<SubmitAssetWrapper> parse(const Json* data) override;
};

class AssetDeleteCheckParser : public AbsParser<AssetDeleteCheck> {
public:
    std::optional<AssetDeleteCheck> parse(const Json* data) override;
};

// An empty activity (start and end 0) when data is null.
class HomeActivityParser : public AbsParser<HomeActivity> {
public:
    std::optional<HomeActivity> parse(const Json* data) override;
};

// "pack", which must be readable.
class ImportPackParser : public AbsParser<ImportPack> {
public:
    std::optional<ImportPack> parse(const Json* data) override;
};

// "cates": every non-empty map with "id".
class ImportResultParser : public AbsParser<ImportResult> {
public:
    std::optional<ImportResult> parse(const Json* data) override;
};

// "asset" when present and "bills"; none when data is null.
class BaoxiaoResultParser : public AbsParser<BaoxiaoResult> {
public:
    std::optional<BaoxiaoResult> parse(const Json* data) override;
};

class DeleteCategoryCheckResultParser : public AbsParser<DeleteCategoryCheckResult> {
public:
    std::optional<DeleteCategoryCheckResult> parse(const Json* data) override;
};

class SavingPlanParser : public AbsParser<SavingPlan> {
public:
    std::optional<SavingPlan> parse(const Json* data) override;
};

// "transaction" (required) and "bill" when present; none without "transaction".
class SavingPlanDepositParser : public AbsParser<SavingPlanDepositResult> {
public:
    std::optional<SavingPlanDepositResult> parse(const Json* data) override;
};

class ShortcutsInitResultParser : public AbsParser<ShortcutsInitResult> {
public:
    std::optional<ShortcutsInitResult> parse(const Json* data) override;
};

// The bills under key through Bill's reader, unreadable ones dropped; none when the key is
// missing or null.
std::optional<QList<Bill>> readBillList(const nlohmann::ordered_json& data, const char* key);

// The object that a parser reads; a failure when the answer has none.
const nlohmann::ordered_json& requireData(const nlohmann::ordered_json* data);
