#pragma once

#include "bean/filter/date_filter.h"
#include "ui/parts/date/month_slider_logic.h"
#include "ui/widget/button/pressable_widget.h"
#include "utils/state/state.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>
#include <memory>
#include <optional>

class QPropertyAnimation;
class QScrollArea;

// One period chip of the strip: filled with the accent colour and a white bold label when it
// shows the page's period, else the canvas colour and a plain label.
class MonthSliderChip : public PressableWidget {
    Q_OBJECT
public:
    MonthSliderChip(const DateFilter& period, QWidget* parent = nullptr);
    const DateFilter& period() const { return _period; }
    bool selected() const { return _selected; }
    void setSelected(bool s);
    void setKeyCursor(bool on);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DateFilter _period;
    bool _selected = false;
    bool _keyCursor = false;
};

// A horizontal strip of period chips for the last twelve years, on a page that holds its period
// in categoryDateProvider: a tap on a chip sets that period, and a change of the period from
// anywhere marks its chip and scrolls it to the strip's start. One Tab stop: left and right
// arrows (Home, End) move a key cursor over the chips, Enter or Space taps it.
class MonthSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 48;
    static constexpr int kScrollMs = 300;

    struct Options {
        int initialYear = -1;
        int initialMonth = -1; // below 1: the whole year
    };
    MonthSlider(std::shared_ptr<StateProvider<DateFilter>> categoryDateProvider, Options o, QWidget* parent = nullptr);

    // Animates the strip to the chip of a year (month below 1) or of a month; nothing without one.
    void scrollToYearMonth(int year, int month);

    const QList<MonthSliderChip*>& chips() const { return _chips; }
    QScrollArea* strip() const { return _scroll; }
    int keyCursor() const { return _cursor; }
    // Whether a scroll animation is running.
    bool isScrolling() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void build();
    void tap(int index);
    void scrollToIndex(int index);
    void moveCursor(int index);
    std::shared_ptr<StateProvider<DateFilter>> _provider;
    Options _o;
    MonthSliderLogic _logic;
    QList<MonthSliderChip*> _chips;
    QScrollArea* _scroll = nullptr;
    QPropertyAnimation* _anim = nullptr;
    std::optional<int> _pendingIndex; // a scroll asked for before the strip was laid out
    int _cursor = 0;
};
