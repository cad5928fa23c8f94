#pragma once

#include "ui/widget/button/pressable_widget.h"

#include <QtWidgets/QAbstractButton>
#include <functional>

// One button of the search page's filter row: its title on one line (cut to the room there is)
// and a drop-down arrow pointing up while its panel is open; both in the accent while open or
// while its filter narrows the search. A tap first takes the focus from any text field.
class SearchFilterButton : public PressableWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        bool isOpen = false;
        bool isActive = false;
        std::function<void()> onTap;
    };
    explicit SearchFilterButton(Options o, QWidget* parent = nullptr);

    void setState(const QString& title, bool isOpen, bool isActive);
    bool isOpen() const { return _open; }
    bool isActive() const { return _active; }
    bool tinted() const { return _open || _active; }
    QString arrowGlyph() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool _open = false;
    bool _active = false;
    std::function<void()> _onTap;
};
