#pragma once

#include "ui/base/decorations.h"
#include "ui/widget/button/pressable_widget.h"

#include <functional>
#include <optional>

// The surface the kit's rows share: a background (card colour unless given) in an optional
// rounded shape, an optional 0.5 px bottom line in the divider colour, and, with a tap action,
// Tab focus with a ring, a pressed wash, and Space or Enter to run it. Colours are read at paint.
class ZVTapRow : public PressableWidget {
    Q_OBJECT
public:
    explicit ZVTapRow(QWidget* parent = nullptr);

    void setOnTap(std::function<void()> onTap);
    bool isTappable() const { return bool(_onTap); }
    void setCorners(const RoundCorners& c);
    const RoundCorners& corners() const { return _corners; }
    bool hasBottomLine() const { return _bottomLine; }
    void setBackground(std::optional<QColor> c) {
        _bg = std::move(c);
        update();
    }
    void setBottomLine(bool on) {
        _bottomLine = on;
        update();
    }
    QColor shownBackground() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void()> _onTap;
    RoundCorners _corners;
    std::optional<QColor> _bg;
    bool _bottomLine = false;
};

// Half the theme's list-row side padding (left + right, halved), used on each side.
int halfListTilePadding();
