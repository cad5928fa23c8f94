#pragma once

#include "bean/tag.h"
#include "ui/base/base_state.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <functional>
#include <memory>

class ElidedLabel;
class QLabel;
class QLineEdit;
class QTimer;
class QVBoxLayout;
class ActivityIndicator;
class SlidingSegmentedControl;
class TagSelectLogic;
class TagWidget;
class ZVTapRow;

// The search box of the chooser: edits search 200 ms after the last one; when allowed, a row
// offers to add the typed text as a new tag.
class TagSearchWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<void(const QString&)> onSearch;
        std::function<void(const QString&)> onSubmit; // the add row's tap
    };
    explicit TagSearchWidget(Options o, QWidget* parent = nullptr);
    QLineEdit* field() const { return _field; }
    ZVTapRow* addRow() const { return _addRow; }
    QString trimmedText() const;
    void setCanAdd(bool canAdd);
    void setSubmitting(bool submitting);
    // Clears the field and searches again 200 ms later.
    void clearAndSearch();
    void _startSearch();

private:
    void refreshAddRow();
    Options _o;
    QLineEdit* _field = nullptr;
    ActivityIndicator* _spinner = nullptr;
    ZVTapRow* _addRow = nullptr;
    ElidedLabel* _addText = nullptr;
    QTimer* _debounce = nullptr;
    QString _pending;
    bool _canAdd = true;
};

// One group block of the chooser: its title over its chips (filled when chosen).
class TagGroupForSelectWidget : public QWidget {
    Q_OBJECT
public:
    TagGroupForSelectWidget(const TagGroup& group, std::function<void(const Tag&)> onTap,
                            const QList<Tag>& selectedTags, QWidget* parent = nullptr);
    QList<TagWidget*> chips() const;
};

// The tag chooser of bill forms, the whole content of a dialog.
class BillTagsSelectWidget : public BasePage {
    Q_OBJECT
public:
    struct Options {
        QList<Tag> initTags;
        std::function<void()> onConfirm;
        std::function<void(const QList<Tag>&)> onChange;
        bool showStatus = false;
        // Where every change is also written (the bill entry's chosen tags).
        std::function<void(const QList<Tag>&)> writeSelection;
    };
    explicit BillTagsSelectWidget(Options o, QWidget* parent = nullptr);
    ~BillTagsSelectWidget() override;

    TagSelectLogic& logic() const { return *_logic; }
    TagSearchWidget* search() const { return _search; }
    QList<TagGroupForSelectWidget*> groupBlocks() const;
    // Opens the chooser in a dialog that a tap outside closes.
    static int open(const QWidget* context, Options o);

protected:
    void onStart() override;

private:
    void rebuildGroups();
    Options _o;
    TagSelectLogic* _logic = nullptr;
    TagSearchWidget* _search = nullptr;
    SlidingSegmentedControl* _status = nullptr;
    ActivityIndicator* _loading = nullptr;
    QWidget* _groupsBox = nullptr;
    QVBoxLayout* _groups = nullptr;
    std::shared_ptr<QObject> _counter;
};
