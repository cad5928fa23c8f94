#pragma once

#include "bean/tag.h"

#include <QtCore/QList>

// What the tag list and archived-tags panes show of the presenter's loads.
class TagManageView {
public:
    virtual ~TagManageView() = default;
    virtual void onGetDataFromCache(const QList<TagGroup>& groups) = 0;
    virtual void onGetDataFromApi(const QList<TagGroup>& groups) = 0;
};
