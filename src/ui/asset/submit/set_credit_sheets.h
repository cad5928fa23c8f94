#pragma once

#include "bean/asset.h"
#include "ui/base/base_state.h"

#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

class DayGridWidget;
class QLabel;
class SlidingSegmentedControl;

// What the limit row of a credit card shows: its own limit, or the card whose limit it shares
// with that card's limit, or "Not set"; then an arrow.
class SetCreditLimitWidget : public QWidget {
    Q_OBJECT
public:
    SetCreditLimitWidget(std::optional<double> limit, std::optional<Asset> sharedCard, QWidget* parent = nullptr);
    // The shown texts, left to right.
    QStringList texts() const { return _texts; }

private:
    QStringList _texts;
};

// The repayment day: a fixed day of the month ("N") or a number of days after the statement day
// ("Nd"). A tap on a day closes the sheet and reports the text.
class SetCreditPayDateSheet : public BasePage {
    Q_OBJECT
public:
    struct Start {
        int mode = 0; // 0 a fixed day, 1 days after the statement day
        int day = 0;  // 0: none highlighted
    };
    static Start startOf(const std::optional<QString>& payDate);

    SetCreditPayDateSheet(const std::optional<QString>& payDate, std::function<void(const QString&)> onChoose,
                          QWidget* parent = nullptr);
    static void open(const QWidget* context, const std::optional<QString>& payDate,
                     std::function<void(const QString&)> onChoose);

    int mode() const { return _mode; }
    int highlighted() const;
    SlidingSegmentedControl* segments() const { return _segments; }
    DayGridWidget* grid() const { return _grid; }

protected:
    void onStart() override;

private:
    void choose(int day);

    int _mode;
    std::function<void(const QString&)> _onChoose;
    SlidingSegmentedControl* _segments = nullptr;
    DayGridWidget* _grid = nullptr;
};
