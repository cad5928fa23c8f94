#pragma once

#include "bean/tag.h"
#include "ui/widget/button/pressable_widget.h"

#include <QtCore/QList>
#include <functional>
#include <optional>

class QLabel;
class QBoxLayout;
class ZVWrapLayout;

// The tags row of a form: its title, the chosen tags as chips, and the chooser on a tap.
class SelectTagsListTile : public PressableWidget {
    Q_OBJECT
public:
    struct Options {
        QList<Tag> tags;
        std::optional<QString> title;
        bool showArrow = true;
        std::function<void(const QList<Tag>&)> onChange;
        std::function<void()> onClick;
        bool showStatus = false;
    };
    explicit SelectTagsListTile(Options o, QWidget* parent = nullptr);
    const QList<Tag>& tags() const { return _tags; }
    void setTags(const QList<Tag>& tags);
    // Opens the chooser (what a tap does).
    void openChooser();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuildChips();
    Options _o;
    QList<Tag> _tags;
    QWidget* _chips = nullptr;
    ZVWrapLayout* _wrap = nullptr;
};
