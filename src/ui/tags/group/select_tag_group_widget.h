#pragma once

#include "bean/tag.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"

#include <QtCore/QSet>
#include <functional>

// The groups a tag can move to: the user's stored groups in their order, without the excluded
// ones; nothing is asked of the server.
class SelectTagGroupWidget : public AbsListSheetState<TagGroup> {
    Q_OBJECT
public:
    SelectTagGroupWidget(QSet<QString> excludeGroupIds, std::function<void(const TagGroup&)> onSelect,
                         QWidget* parent = nullptr);
    // Opens it as a sheet; picking a group closes the sheet, then calls onSelect.
    static void open(const QWidget* context, QSet<QString> excludeGroupIds,
                     std::function<void(const TagGroup&)> onSelect);

protected:
    QCoro::Task<std::optional<QList<TagGroup>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<TagGroup>>) override;
    QCoro::Task<std::optional<QList<TagGroup>>> loadFromAPI() override;
    QWidget* buildItem(const TagGroup& item, int index) override;

private:
    QSet<QString> _exclude;
};
