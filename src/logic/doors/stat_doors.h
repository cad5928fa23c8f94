#pragma once

#include <QtCore/QString>
#include <functional>

class Asset;
class BookMember;
class Category;
class DateFilter;
class QWidget;
class Tag;
class TagGroup;

// The statistics of one category, member, tag or tag group, opened from the statistics sheets
// and the tag manager, and an account's bills of a period; empty (the action hidden, or "Not
// Supported") until the statistics screens install them.
struct StatDoors {
    std::function<void(const QWidget* context, const Category& category)> category;
    std::function<void(const QWidget* context, const BookMember& member)> member;
    std::function<void(const QWidget* context, const Tag& tag)> tag;
    std::function<void(const QWidget* context, const TagGroup& group)> tagGroup;
    // The sheet of an account's bills in the period under the title, with what flowed in and out
    // (and the opening amount when showInitialAmount).
    std::function<void(const QWidget* context, const Asset& asset, const DateFilter& period, bool showInitialAmount,
                       const QString& title)>
        assetBills;

    // Each member by name, with whether it is filled (the doors test walks them all).
    template <class F>
    void forEachSlot(F&& f) const {
        f("category", bool(category));
        f("member", bool(member));
        f("tag", bool(tag));
        f("tagGroup", bool(tagGroup));
        f("assetBills", bool(assetBills));
    }
};
StatDoors& statDoors();
