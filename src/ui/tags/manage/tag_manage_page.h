#pragma once

#include "bean/tag.h"
#include "logic/tags/tag_manage_contract.h"
#include "ui/base/base_state.h"

#include <QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class ActivityIndicator;
class EmptyListHintWidget;
class SlidingSegmentedControl;
class TagManagePresenterImpl;
class TagWidget;
class ZVRefreshAppBarButton;
class ZVRefreshIndicator;
class ZVTapRow;

// A card of one group: its title (with the options button), its tags and the add chip.
class TagGroupWithListWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        TagGroup group;
        std::function<void(const TagGroup&)> onAdd;
        std::function<void(const Tag&)> onTagTap;
        std::function<void(const TagGroup&)> onGroupOption;
    };
    explicit TagGroupWithListWidget(Options o, QWidget* parent = nullptr);
    const TagGroup& group() const { return _o.group; }
    QList<TagWidget*> chips() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Options _o;
    ZVTapRow* _add = nullptr;
    QWidget* _more = nullptr;
};

// The two buttons under the tag list: add a tag, add a group (each a spinner while busy).
class TagListBottomButtons : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool groupLoading = false;
        bool tagLoading = false;
        std::function<void()> onAddTag;
        std::function<void()> onAddGroup;
    };
    explicit TagListBottomButtons(Options o, QWidget* parent = nullptr);
    void setLoading(bool groupLoading, bool tagLoading);
    bool tagSpinnerShown() const;

private:
    ZVTapRow* _tag = nullptr;
    ZVTapRow* _group = nullptr;
    ActivityIndicator* _tagSpin = nullptr;
    ActivityIndicator* _groupSpin = nullptr;
    QWidget* _tagFace = nullptr;
    QWidget* _groupFace = nullptr;
};

// The normal tags pane: the groups with their normal tags and every change of groups and tags.
class TagListState : public BasePage, public TagManageView {
    Q_OBJECT
public:
    explicit TagListState(QWidget* parent = nullptr);
    ~TagListState() override;

    const QList<TagGroup>& groups() const { return _groups; }
    QList<TagGroupWithListWidget*> cards() const;
    TagListBottomButtons* bottomButtons() const { return _bottom; }

    void onGetDataFromCache(const QList<TagGroup>& groups) override;
    void onGetDataFromApi(const QList<TagGroup>& groups) override;
    QCoro::Task<void> refreshForce();

    // The actions, public for the screen's own tests.
    void _onSubmitGroup(const std::optional<TagGroup>& group);
    QCoro::Task<void> _doAddNewGroup(std::optional<TagGroup> group, QString text);
    void _onDeleteGroup(const TagGroup& group);
    void _addNewTag(const std::optional<TagGroup>& group);
    QCoro::Task<void> _doAddNewTag(std::optional<QString> groupId, QString name, std::optional<QString> color,
                                   std::optional<Tag> editTag, bool showLoadingDialog);
    void _showGroupOption(const TagGroup& group);
    void _showTagOption(const Tag& tag);

protected:
    void onStart() override;

private:
    void rebuild();
    QList<TagGroup> _groups;
    TagManagePresenterImpl* _presenter = nullptr;
    bool _groupBusy = false;
    bool _tagBusy = false;
    QScrollArea* _scroll = nullptr;
    ZVRefreshIndicator* _refresh = nullptr;
    QWidget* _content = nullptr;
    EmptyListHintWidget* _empty = nullptr;
    TagListBottomButtons* _bottom = nullptr;
    std::shared_ptr<QObject> _counter;
};

// The archived tags pane: local rows only.
class ArchiveTagPage : public BasePage, public TagManageView {
    Q_OBJECT
public:
    explicit ArchiveTagPage(QWidget* parent = nullptr);
    ~ArchiveTagPage() override;
    QList<TagGroupWithListWidget*> cards() const;
    void onGetDataFromCache(const QList<TagGroup>& groups) override;
    void onGetDataFromApi(const QList<TagGroup>&) override {}
    void _showArchivedOption(const Tag& tag);

protected:
    void onStart() override;

private:
    void rebuild();
    QList<TagGroup> _groups;
    bool _isEmpty = true;
    TagManagePresenterImpl* _presenter = nullptr;
    QVBoxLayout* _col = nullptr;
    QWidget* _content = nullptr;
    std::shared_ptr<QObject> _counter;
};

// The tag manager: Normal and Archived panes under a segmented control in the bar.
class TagManagePage : public BasePage {
    Q_OBJECT
public:
    explicit TagManagePage(QWidget* parent = nullptr);
    static void show(const QWidget* context);

    void setPane(int pane);
    TagListState* normalPane() const { return _normal; }
    ArchiveTagPage* archivePane() const { return _archive; }
    QCoro::Task<void> refresh();

private:
    int _pane = 0;
    SlidingSegmentedControl* _segments = nullptr;
    QStackedWidget* _stack = nullptr;
    QPointer<TagListState> _normal;
    QPointer<ArchiveTagPage> _archive;
    ZVRefreshAppBarButton* _refreshButton = nullptr;
};

// Tag screens shared by the manager and its options.
namespace tag_screens {
// A sort page as a sheet with a close button on desktop widths, else a pushed page.
void openGroupSort(const QWidget* context);
void openTagSort(const QWidget* context, const std::optional<QString>& groupId);
// The delete-tag questions (dialog, then the code); onConfirmed runs after both.
void askDeleteTag(const QWidget* context, std::function<void()> onConfirmed);
// The edit dialog for a tag; on confirm it closes and hands over the name and the colour as hex.
void editTag(QWidget* context, const Tag& tag, std::function<void(const QString& name, const QString& hex)> onConfirm);
// The statistics of a tag or a group, once that page is installed ("Not Supported" until then).
void openStatOfTag(const QWidget* context, const Tag& tag);
void openStatOfGroup(const QWidget* context, const TagGroup& group);
} // namespace tag_screens
