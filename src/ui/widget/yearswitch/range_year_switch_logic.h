#pragma once

#include <QtCore/QString>
#include <functional>
#include <utility>

// A window of five years moved by two arrows, kept inside an optional minimum and maximum year
// (0 or less: no bound). Reports the new window only after an arrow, never at the start.
class RangeYearSwitchLogic {
public:
    struct Options {
        int minYear = -1;
        int maxYear = -1;
        std::function<void(std::pair<int, int>)> onChange; // (first year, last year)
    };
    // The window opens on the five years up to the current one, then kept in bounds.
    RangeYearSwitchLogic(int currentYear, Options o);

    int firstYear() const { return _firstYear; }
    int lastYear() const { return _lastYear; }
    bool canGoLeft() const;
    bool canGoRight() const;

    void _goLeft();
    void _goRight();
    // Both years as the locale's year joined by "-", or the first alone when they are equal.
    QString _getTitle() const;

private:
    void _ensureRange();
    void onCallback();
    Options _o;
    int _firstYear;
    int _lastYear;
};
