#pragma once

#include "ui/base/base_state.h"
#include "ui/category/category_submit_logic.h"

#include <QCoroTask>
#include <memory>

class CategoryIconView;
class IconListPage;
class QLineEdit;
class QVBoxLayout;
class ZVSwitchWidget;

// The category form: adds a first-level category or a sub-category (one, or one per icon in
// multiple mode) or edits one, with an icon from the library.
class CategorySubmitPage : public BasePage {
    Q_OBJECT
public:
    using Options = CategorySubmitLogic::Options;
    explicit CategorySubmitPage(Options o, QWidget* parent = nullptr);

    CategorySubmitLogic& logic() { return _logic; }
    QLineEdit* nameField() const { return _field; }
    IconListPage* library() const { return _library; }

    // A tap on a library icon by its address (single mode).
    void onPickIcon(const QString& icon);
    // A tap on a library icon in multiple mode: it joins or leaves the selection.
    void tapInMultiple(const CategoryIcon& icon);
    // The multiple row: a tap toggles without the tips; the switch shows them the first time.
    void toggleMultiple(bool bySwitch, bool on);
    QCoro::Task<void> onSubmit();
    // The sheet of the categories that existed already.
    void showRepeats(const QList<CategoryIcon>& repeats);

private:
    void rebuild();
    QCoro::Task<void> submitNow();
    CategorySubmitLogic _logic;
    QVBoxLayout* _top = nullptr;
    QWidget* _form = nullptr;
    QWidget* _multipleRow = nullptr;
    ZVSwitchWidget* _switch = nullptr;
    QLineEdit* _field = nullptr;
    CategoryIconView* _chosen = nullptr;
    IconListPage* _library = nullptr;
};
