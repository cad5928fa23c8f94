/*
 * Holds the assets, category or tags a list is narrowed to and writes their ids as comma-joined
 * text, which is empty when nothing is picked. Each add method has its own rule: assets are unique
 * by id, a new category replaces the former one, and tags are unique by id or, with singleChoice
 * set, replaced.
 */
#include "bean/filter/record_filters.h"

#include "bean/asset.h"
#include "bean/category.h"
#include "bean/tag.h"

#include <QtCore/QStringList>

AssetsFilter::AssetsFilter(Options opts) {
    if (opts.asset) add(opts.asset);
    for (auto& a : opts.selects)
        add(a);
}

void AssetsFilter::add(std::shared_ptr<const Asset> asset) {
    // Dropping null here lets ids and getValue dereference what add stored without a check.
    if (!asset) return;
    for (const auto& a : assets)
        if (a->id == asset->id) return;
    assets.append(std::move(asset));
}

QSet<qint64> AssetsFilter::ids() const {
    QSet<qint64> out;
    for (const auto& a : assets)
        out.insert(a->id);
    return out;
}

QString AssetsFilter::getValue() const {
    QStringList parts;
    for (const auto& a : assets)
        parts << QString::number(a->id);
    return parts.join(QLatin1Char(','));
}

CategoryFilter CategoryFilter::newSingle(std::shared_ptr<const Category> category) {
    CategoryFilter f;
    f.singleChoice = true;
    f.add(std::move(category));
    return f;
}

void CategoryFilter::add(std::shared_ptr<const Category> category) {
    // Clearing first makes each call a replacement, and a null category just empties the filter.
    categories.clear();
    if (category) categories.append(std::move(category));
}

QString CategoryFilter::getValue() const {
    QStringList parts;
    // A category without an id is left out, so a filter that holds one can still give an empty
    // text.
    for (const auto& c : categories)
        if (c->id) parts << QString::number(*c->id);
    return parts.join(QLatin1Char(','));
}

// Defined here, where tag.h is included and Tag is a complete type, as copying or destroying a
// list of tags requires.
TagsFilter::TagsFilter() = default;
TagsFilter::~TagsFilter() = default;
TagsFilter::TagsFilter(const TagsFilter&) = default;
TagsFilter& TagsFilter::operator=(const TagsFilter&) = default;

TagsFilter TagsFilter::newSingle(const Tag& tag) {
    TagsFilter f;
    f.singleChoice = true;
    f.add(tag);
    return f;
}

void TagsFilter::add(const Tag& tag) {
    if (singleChoice) {
        tags = {tag};
        return;
    }
    for (const Tag& t : tags)
        if (t.id == tag.id) return;
    tags.append(tag);
}

void TagsFilter::addAll(const QList<Tag>& list) {
    // The new list replaces the earlier tags, so an empty list clears the filter.
    tags.clear();
    if (list.isEmpty()) return;
    if (singleChoice) {
        tags.append(list.first());
        return;
    }
    // Going through add drops repeated ids: a, b, a leaves a, b.
    for (const Tag& t : list)
        add(t);
}

QSet<QString> TagsFilter::getTagIds() const {
    QSet<QString> out;
    for (const Tag& t : tags)
        out.insert(t.id);
    return out;
}

std::optional<Tag> TagsFilter::getSingle() const {
    if (tags.isEmpty()) return std::nullopt;
    return tags.first();
}

QString TagsFilter::getValue() const {
    QStringList parts;
    for (const Tag& t : tags)
        parts << t.id;
    return parts.join(QLatin1Char(','));
}

// Without a group the value is an empty string.
QString TagGroupFilter::getValue() const { return group ? group->id : QString(); }
