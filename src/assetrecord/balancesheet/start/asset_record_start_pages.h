#pragma once

#include "ui/base/base_state.h"

#include <QtWidgets/QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QStackedWidget;
class QLabel;
class ProcessButton;
class DotPageIndicator;

// Three guide pages before asset records are first used: Close, the dots, and "Next step" or, on
// the last page, "Get Started", which opens the initialisation page.
class AssetRecordSettingPage : public BasePage {
    Q_OBJECT
public:
    explicit AssetRecordSettingPage(std::function<void()> onStarted, QWidget* parent = nullptr);

    int currentIndex() const { return _index; }
    QWidget* nextButton() const;
    QString nextText() const;
    DotPageIndicator* indicator() const { return _dots; }
    void gotoNextPage();
    // Moves the pager to `index`, sliding over `slideMs` (none when 0).
    void gotoPageAt(int index, int slideMs = 0);
    static constexpr int kDotSlideMs = 200;
    static constexpr int kNextSlideMs = 400;

protected:
    void onStart() override;

private:
    void _onPageChanged(int index);
    void _onStart();

    std::function<void()> _onStarted;
    QStackedWidget* _pages = nullptr;
    DotPageIndicator* _dots = nullptr;
    QWidget* _next = nullptr;
    QLabel* _nextLabel = nullptr;
    int _index = 0;
};

// Asks the server to prepare the asset records; on success stores the start time, turns the
// module on, closes and runs the callback. A refusal offers Retry and a way back.
class AssetRecordInitPage : public BasePage {
    Q_OBJECT
public:
    explicit AssetRecordInitPage(std::function<void()> onStarted, QWidget* parent = nullptr);

    bool failed() const { return _failed; }
    QCoro::Task<bool> _checkInit();

protected:
    void onStart() override;

private:
    void showState();

    std::function<void()> _onStarted;
    bool _failed = false;
    bool _running = false;
    QWidget* _busy = nullptr;
    QWidget* _retryBox = nullptr;
};
