#pragma once

#include "ui/widget/button/pressable_widget.h"

#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

class QScrollArea;

// One colour of the row: a filled circle, larger and ringed when chosen.
class ColorPickerEntry : public PressableWidget {
    Q_OBJECT
public:
    ColorPickerEntry(QColor color, QWidget* parent = nullptr);
    QColor color() const { return _color; }
    void setChosen(bool chosen);
    bool chosen() const { return _chosen; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor _color;
    bool _chosen = false;
};

// The sixteen colours of the icon picker in a horizontal row, 56 px high. A tap (or Enter or
// Space) chooses a colour and reports it; Left and Right move between the colours.
class ColorPickerWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;
    ColorPickerWidget(std::optional<QColor> initial, std::function<void(const QColor&)> onChange,
                      QWidget* parent = nullptr);

    // The index of the chosen colour in the palette; -1 when none is.
    int chosenIndex() const;
    const std::optional<QColor>& chosen() const { return _chosen; }
    QList<ColorPickerEntry*> entries() const { return _entries; }
    void tap(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::optional<QColor> _chosen;
    std::function<void(const QColor&)> _onChange;
    QScrollArea* _area = nullptr;
    QList<ColorPickerEntry*> _entries;
};
