#pragma once

#include "bean/filter/record_filters.h"
#include "bean/filter/value_filters.h"
#include "ui/search/search_page_logic.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>
#include <optional>

class Asset;
class Tag;

// The working values of the more-filter panel: edited freely, handed over only on Confirm, put
// back to their defaults (accounts and tags kept) by Reset.
class MoreFilterPanelLogic {
public:
    // The type chips in order; the last is the Loan Debt code.
    static QList<int> typeChips();
    static QString typeTitle(int code);
    static const QList<int>& imageChips();
    static const QList<int>& sourceChips();
    // The accounts row: signed in and the accounts feature on. The tags row: tags on.
    static bool showAccountsRow();
    static bool showTagsRow();

    const QString& minText() const { return _minText; }
    const QString& maxText() const { return _maxText; }
    const MoneyFilter& money() const { return _money; }
    int source() const { return _source.source; }
    int image() const { return _image.value; }
    const std::optional<AssetsFilter>& assets() const { return _assets; }
    const std::optional<TagsFilter>& tags() const { return _tags; }
    bool noAsset() const { return _noAsset; }
    bool includeSubCategory() const { return _includeSubCategory; }

    // A field's text: trimmed empty gives -1, else the amount read (0 when unreadable).
    void setMinText(const QString& text);
    void setMaxText(const QString& text);
    bool showClear() const { return _money.min >= 0 || _money.max > 0; }
    void clearAmounts();

    bool typeSelected(int code) const { return _types.contains(code); }
    void tapType(int code);
    void setImage(int value) { _image.value = value; }
    void setSource(int value) { _source.source = value; }
    void toggleNoAsset() { _noAsset = !_noAsset; }
    void toggleIncludeSubCategory() { _includeSubCategory = !_includeSubCategory; }

    // Empty for none, the name of one, "Assets(n)" for several.
    QString assetsText() const;
    QList<std::shared_ptr<const Asset>> chosenAssets() const;
    // The picker's selection on Confirm; none chosen means all accounts.
    void setAssets(const QList<std::shared_ptr<const Asset>>& assets);
    // The picked tags become the filter's (an empty pick clears them).
    void setTags(const QList<Tag>& tags);

    void reset();
    // Drops an inverted range (both fields emptied), then gives the values to hand over.
    search_page_logic::MoreFilterValues confirm();

private:
    QString _minText, _maxText;
    MoneyFilter _money;
    TypesFilter _types{true};
    SourceFilter _source;
    ImageFilter _image;
    std::optional<AssetsFilter> _assets;
    std::optional<TagsFilter> _tags;
    bool _noAsset = false;
    bool _includeSubCategory = true;
};
