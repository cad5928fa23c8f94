#pragma once

#include "ui/auto/shortcuts/shortcuts_settings_presenter.h"
#include "ui/base/base_state.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/guide/zv_page_guide_widget.h"

#include <QtCore/QList>
#include <functional>
#include <memory>

class ProcessButton;
class ZVListTile;
class ZVSwitchWidget;
class ZVAppBar;

// One box of the process-mode choice: the text centred on the canvas colour, with the accent
// border and bold text when chosen.
class SubItemWidget : public PressableWidget {
    Q_OBJECT
public:
    SubItemWidget(const QString& text, bool selected, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool selected() const { return _selected; }
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& p) override;

private:
    QString _text;
    bool _selected = false;
};

// The process-mode switch: the shortcut's pop-up (0) or the bookkeeping screen (1).
class ShortcutsModeWidget : public QWidget {
    Q_OBJECT
public:
    ShortcutsModeWidget(int initialMode, std::function<void(bool)> onChanged, QWidget* parent = nullptr);
    SubItemWidget* box(int mode) const { return _boxes.value(mode); }

private:
    void onChanged(int value);

    int _mode = 0;
    std::function<void(bool)> _onChange;
    QList<SubItemWidget*> _boxes;
};

// How to install the shortcut. This desktop has no action button: the back-tap lines, then the
// desktop's own hand-over command; "Add Shortcut" and "Video Tutorial" under them.
class ShortcutsGuideWidget : public ZVPageGuideWidget {
    Q_OBJECT
public:
    static const QString kHandOverCommand;
    ShortcutsGuideWidget(std::function<void()> onAdd, std::function<void()> onVideo, QWidget* parent = nullptr);
    // The spinner of "Add Shortcut" while the install address loads; presses do nothing then.
    void setAdding(bool adding);
    ProcessButton* addButton() const { return _add; }

private:
    ShortcutsGuideWidget(ProcessButton* add, std::function<void()> onVideo, QWidget* parent);
    ProcessButton* _add = nullptr;
};

// What automatic recording is, how to install it (on this desktop: the hand-over command), the
// process mode, the image and notification switches, the log and feedback.
class ShortcutsSettingsPage : public BasePage {
    Q_OBJECT
public:
    explicit ShortcutsSettingsPage(QWidget* parent = nullptr);
    static void open(const QWidget* context);

    ShortcutsGuideWidget* guide() const { return _guide; }
    ShortcutsModeWidget* modeWidget() const { return _mode; }
    ZVSwitchWidget* imageSwitch() const { return _imageSwitch; }
    ZVSwitchWidget* notifySwitch() const { return _notifySwitch; }
    ZVListTile* logRow() const { return _logRow; }
    ZVListTile* feedbackRow() const { return _feedbackRow; }

private:
    void refresh();

    std::unique_ptr<ShortcutsSettingsPresenter> _p;
    ZVAppBar* _bar = nullptr;
    ShortcutsGuideWidget* _guide = nullptr;
    ShortcutsModeWidget* _mode = nullptr;
    ZVSwitchWidget* _imageSwitch = nullptr;
    ZVSwitchWidget* _notifySwitch = nullptr;
    ZVListTile* _imageRow = nullptr;
    ZVListTile* _notifyRow = nullptr;
    ZVListTile* _logRow = nullptr;
    ZVListTile* _feedbackRow = nullptr;
};
