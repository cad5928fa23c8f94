#pragma once

#include "assetrecord/data/balance_sheet_logic.h"
#include "logic/state/home_state_provider.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/listtile/zv_tap_row.h"

#include <QtWidgets/QWidget>
#include <memory>

class QLabel;

// The assets' share of a bar, the rest in the liabilities' colour.
class BalanceSheetShareBar : public QWidget {
    Q_OBJECT
public:
    explicit BalanceSheetShareBar(double share, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double _share;
};

// The change against the previous month: "12.3%" with an arrow, in the income or spend colour.
class BalanceSheetChangeLabelWidget : public QWidget {
    Q_OBJECT
public:
    BalanceSheetChangeLabelWidget(double ratio, bool isUp, QWidget* parent = nullptr);
    bool isUp() const { return _up; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _text;
    bool _up;
};

// The "Real-time" badge of the current month; a press explains where its values come from.
class BalanceSheetRealTimeLabel : public PressableWidget {
    Q_OBJECT
public:
    explicit BalanceSheetRealTimeLabel(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
};

// One month's card: net assets with the change, assets and liabilities, the share bar. A press
// opens the month's balance sheet.
class BalanceSheetWidgetContent : public ZVTapRow {
    Q_OBJECT
public:
    BalanceSheetWidgetContent(std::shared_ptr<BalanceSheet> sheet, bool isFirst, QWidget* parent = nullptr);

private:
    BalanceSheetChangeLabelWidget* _change = nullptr;
    BalanceSheetRealTimeLabel* _realtime = nullptr;
};

// A month on the trend's timeline: the month number in a circle, the lines above and below, and
// the card when the month has rows.
class BalanceSheetWidgetStyle1 : public QWidget {
    Q_OBJECT
public:
    BalanceSheetWidgetStyle1(std::shared_ptr<BalanceSheet> sheet, bool hasNext, bool isFirst,
                             QWidget* parent = nullptr);
    BalanceSheetWidgetContent* content() const { return _content; }
    const BalanceSheet& sheet() const { return *_sheet; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::shared_ptr<BalanceSheet> _sheet;
    bool _hasNext, _isFirst;
    BalanceSheetWidgetContent* _content = nullptr;
};

// The debt ratio bar of the asset analysis card, in the colour of the ratio's level.
class BalanceSheetEntryPercentWidget : public QWidget {
    Q_OBJECT
public:
    explicit BalanceSheetEntryPercentWidget(double ratio, QWidget* parent = nullptr);
    double filled() const;
    QRgb fillColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double _ratio;
};

// The "Asset Analysis" card of the asset list: the live sheet's debt ratio and counts; a press
// opens the net-worth trend, its menu hides the module. Takes no room while the module is off.
class AssetBalanceSheetWidget : public ZVTapRow {
    Q_OBJECT
public:
    explicit AssetBalanceSheetWidget(std::shared_ptr<BalanceSheet> sheet, QWidget* parent = nullptr);
    QString countsText() const;
    QString ratioText() const;
    BalanceSheetEntryPercentWidget* bar() const { return _bar; }
    // "Hide this module" confirmed.
    void hideModule();

private:
    void rebuild();
    void askHide();

    std::shared_ptr<BalanceSheet> _sheet;
    QLabel* _counts = nullptr;
    QLabel* _ratio = nullptr;
    BalanceSheetEntryPercentWidget* _bar = nullptr;
    QWidget* _menu = nullptr;
    std::shared_ptr<home_providers::BoolState> _switchWatch;
};
