#pragma once

#include "bean/filter/base_filter.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>
#include <optional>

class Asset;
class Category;
class Tag;
class TagGroup;

// Chosen accounts, one entry per asset id; none chosen means all accounts.
class AssetsFilter : public BaseFilter<QString> {
public:
    QList<std::shared_ptr<const Asset>> assets;

    struct Options {
        std::shared_ptr<const Asset> asset;
        QList<std::shared_ptr<const Asset>> selects;
    };
    explicit AssetsFilter(Options opts = {});

    void add(std::shared_ptr<const Asset> asset); // ignored when that id is chosen already
    bool isAll() const { return assets.isEmpty(); }
    QSet<qint64> ids() const;
    std::shared_ptr<const Asset> getSingle() const { return assets.isEmpty() ? nullptr : assets.first(); }

    QString getKey() const override { return QStringLiteral("assets"); }
    QString getValue() const override; // the ids joined by ","
};

class CategoryFilter : public BaseFilter<QString> {
public:
    bool singleChoice = false;
    QList<std::shared_ptr<const Category>> categories;

    static CategoryFilter newSingle(std::shared_ptr<const Category> category);
    // The category becomes the only one chosen.
    void add(std::shared_ptr<const Category> category);
    std::shared_ptr<const Category> getSingle() const { return categories.isEmpty() ? nullptr : categories.first(); }

    QString getKey() const override { return QStringLiteral("cates"); }
    QString getValue() const override; // the category ids joined by ","
};

// Chosen tags, one entry per tag id.
class TagsFilter : public BaseFilter<QString> {
public:
    bool singleChoice = false;
    QList<Tag> tags;

    TagsFilter();
    ~TagsFilter() override;
    TagsFilter(const TagsFilter&);
    TagsFilter& operator=(const TagsFilter&);

    static TagsFilter newSingle(const Tag& tag);
    void add(const Tag& tag);
    // An empty list clears; a single-choice filter keeps the first tag only.
    void addAll(const QList<Tag>& list);
    QSet<QString> getTagIds() const;
    std::optional<Tag> getSingle() const;

    QString getKey() const override { return QStringLiteral("tags"); }
    QString getValue() const override; // the tag ids joined by ","
};

class TagGroupFilter : public BaseFilter<QString> {
public:
    std::shared_ptr<const TagGroup> group;

    explicit TagGroupFilter(std::shared_ptr<const TagGroup> g = nullptr) : group(std::move(g)) {}
    QString getKey() const override { return QStringLiteral("tag_group"); }
    QString getValue() const override; // the group's id
};
