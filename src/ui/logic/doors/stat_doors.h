#pragma once

#include <functional>

class QWidget;
class Category;
class BookMember;

// The statistics of one category or one member, opened from the statistics sheets; empty (the
// sheets' "Statistics" action hidden) until that page is installed.
struct StatDoors {
    std::function<void(const QWidget* context, const Category& category)> category;
    std::function<void(const QWidget* context, const BookMember& member)> member;
};
StatDoors& statDoors();
