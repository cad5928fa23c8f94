#pragma once

#include "ui/bill/submit/calculate_panel_logic.h"
#include "ui/theme/text_format.h"
#include "ui/widget/button/pressable_widget.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>

class QGridLayout;
class QKeyEvent;

// One keypad cell: a card-styled flat button with a text or a glyph.
class CalculateCell : public PressableWidget {
    Q_OBJECT
public:
    struct Look {
        QString text;
        QString glyph;
        TextFormat format = textformat::headline.withWeight(400);
        std::function<QColor()> color; // the body text colour when absent
    };
    CalculateCell(int index, Look look, QWidget* parent = nullptr);
    void setOnLongPress(std::function<void()> f) { _onLongPress = std::move(f); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int _index;
    Look _look;
    std::function<void()> _onLongPress;
    qint64 _pressedAt = 0;
};

// The amount keypad of the bill entry: four by four cells over CalculatePanelLogic. Keys reach it
// through onKeyboardInput; it shows no amount of its own.
class CalculatePanel : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<bool(bool, double)> save;
        std::function<void(double, const QString&)> change;
        bool addAnotherEnabled = true;
        double initialValue = 0;
        // The colour of the Save cell (the current bill type's).
        std::function<QColor()> saveColor;
    };
    explicit CalculatePanel(Options o, QWidget* parent = nullptr);

    // Writes a text without a change action.
    void updateValue(const QString& text) { _logic.setText(text); }
    bool onKeyboardInput(QKeyEvent* e);
    // Whether the key is one of the keypad's (a digit, the separator, +, -, Backspace, Enter).
    static bool takesKey(const QKeyEvent* e);
    void setAddAnotherEnabled(bool enabled);
    // The margin of the layout class, for the rows beside the keypad.
    static int getButtonMargin(const QWidget* context);
    CalculateCell* cell(int index) const { return _cells.value(index); }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void relayout();
    CalculatePanelLogic _logic;
    QGridLayout* _grid = nullptr;
    QList<CalculateCell*> _cells;
};
