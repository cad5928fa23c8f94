#pragma once

#include "bean/book.h"
#include "bean/filter/date_filter.h"
#include "ui/parts/date/zv_year_month_picker_logic.h"
#include "ui/widget/button/pressable_widget.h"

#include <QtCore/QDate>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>

class QScrollArea;
class QVBoxLayout;

// A month cell: the label centred, accent and bold when selected. Told to assistive technology
// as a button with its selected state.
class ZVDatePickerItemMonthWidget : public PressableWidget {
    Q_OBJECT
public:
    ZVDatePickerItemMonthWidget(bool selected, const QString& label, std::function<void()> onTap,
                                QWidget* parent = nullptr);
    bool selected() const { return isChecked(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

// A year cell: selected on an accent tint with an accent border; disabled cells take no tap and
// are hidden from assistive technology.
class ZVDatePickerItemYearWidget : public PressableWidget {
    Q_OBJECT
public:
    ZVDatePickerItemYearWidget(bool selected, bool disabled, const QString& label, std::function<void()> onTap,
                               QWidget* parent = nullptr);
    bool selected() const { return isChecked(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

// The month face: the years (maxYear first) beside the twelve months.
class ZVMonthPicker : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int minYear = 1990;
        int maxYear = 2036;
        int initialYear = -1;
        int initialMonth = -1;
        std::function<void(const DateFilter&)> onSelected;
        const QWidget* context = nullptr; // sizes follow its window; else the picker's
    };
    explicit ZVMonthPicker(Options o, QWidget* parent = nullptr);

    int columns() const { return _columns; }
    QList<ZVDatePickerItemYearWidget*> yearItems() const { return _yearItems; }
    QList<ZVDatePickerItemMonthWidget*> monthItems() const { return _monthItems; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void rebuildMonths();
    void _onSelected(int month);
    Options _o;
    int _year;
    int _month;
    int _columns = 2;
    bool _scrolled = false;
    QScrollArea* _years = nullptr;
    QWidget* _grid = nullptr;
    QList<ZVDatePickerItemYearWidget*> _yearItems;
    QList<ZVDatePickerItemMonthWidget*> _monthItems;
};

// The year face: a grid of years, the last year first, three to a row.
class ZVYearPicker : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QDate firstDate;
        QDate lastDate;
        QDate selectedDate;
        QDate currentDate; // the selected date when invalid
        std::function<void(const QDate&)> onChanged;
        const QWidget* context = nullptr;
    };
    explicit ZVYearPicker(Options o, QWidget* parent = nullptr);

    QList<ZVDatePickerItemYearWidget*> items() const { return _items; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    Options _o;
    int _rowHeight = 48;
    bool _scrolled = false;
    QScrollArea* _scroll = nullptr;
    QList<ZVDatePickerItemYearWidget*> _items;
};

// The display-mode rows: the book's period rule and, for a monthly rule, its month start day.
class MonthPickerRangeLayout : public QWidget {
    Q_OBJECT
public:
    explicit MonthPickerRangeLayout(std::function<void(const BookConfig&)> onChanged, QWidget* parent = nullptr);

    // Opens the book form of the current book ("Month Start Date") over the context's window;
    // installed by the book form. A tap closes the picker first; with none installed the row does
    // nothing.
    static void setOpenBookForm(std::function<void(const QWidget* context)> open);
    static bool hasOpenBookForm();
    QString modeText() const;

private:
    void rebuild();
    MonthPickerRangeLogic _logic;
    std::function<void(const BookConfig&)> _onChanged;
    QVBoxLayout* _rows = nullptr;
};

// The month and year picker: the display-mode rows when asked, then the month, year or all-time
// face. A pick reports, then saves a rule chosen through the rows.
class ZVYearMonthPicker : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool showRangeConfig = false;
        DateFilter initial;
        std::function<void(const DateFilter&)> onChange;
        int minYear = 1990;
        int maxYear = 2036;
        const QWidget* context = nullptr; // the window it opens over
    };
    explicit ZVYearMonthPicker(Options o, QWidget* parent = nullptr);

    ZVMonthPicker* monthPicker() const;
    ZVYearPicker* yearPicker() const;
    MonthPickerRangeLayout* rangeLayout() const { return _range; }

private:
    void rebuildFace();
    QWidget* _buildAllTimeTips();
    Options _o;
    std::unique_ptr<YearMonthPickerLogic> _logic;
    MonthPickerRangeLayout* _range = nullptr;
    QWidget* _face = nullptr;
    QVBoxLayout* _column = nullptr;
};
