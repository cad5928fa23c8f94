#pragma once

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

// The program's one window. It opens at the size last left (system settings "window_last_w"
// and "window_last_h", 1200 by 700 when absent), each side limited to the smallest display,
// centred, never smaller than 400 by 500. After opening, the size is stored once a resize has
// ended (no further resize for a short quiet period, or the window closing); the position is not
// stored. Its central area holds an empty placeholder until setContent().
class HomeWindow : public QWidget {
    Q_OBJECT
public:
    // The available sizes of the displays; the platform's screens when empty.
    using DisplaySizes = std::function<QList<QSize>()>;

    static constexpr int kDefaultWidth = 1200;
    static constexpr int kDefaultHeight = 700;
    static constexpr int kMinWidth = 400;
    static constexpr int kMinHeight = 500;

    // The quiet period after the last resize event before the size is stored.
    static constexpr int kResizeQuietMs = 300;

    explicit HomeWindow(DisplaySizes displays = {}, QWidget* parent = nullptr);
    ~HomeWindow() override;

    // Sizes, centres and shows the window; from now on resizes are stored.
    void initWindow();

    // The smallest width and the smallest height over all displays (they may come from
    // different displays); none when there is no display.
    static std::optional<QSize> _getMonitorSize(const QList<QSize>& displays);
    static QList<QSize> platformDisplaySizes();
    // The size the window opens at, from the stored size and the display limit.
    static QSize openingSize(const std::optional<QSize>& limit);

    // Puts a widget in the central area; the window owns it and deletes the previous one.
    void setContent(QWidget* content);
    QWidget* content() const { return _content; }

    // Window brightness follows the theme: the theme code installs a source telling whether the
    // current theme is dark and calls refreshWindowBrightness() whenever the theme changes.
    void setBrightnessSource(std::function<bool()> isDark);
    void refreshWindowBrightness();
    bool isDark() const { return _dark; }

Q_SIGNALS:
    void brightnessChanged(bool dark);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onWindowResized(const QSize& size);
    void storePendingSize();

    DisplaySizes _displays;
    QVBoxLayout* _layout = nullptr;
    QWidget* _content = nullptr;
    std::function<bool()> _isDark;
    bool _dark = false;
    bool _listening = false;
    QSize _lastSize;    // the size last stored or opened at
    QSize _pendingSize; // the size to store when the resize has ended
    QTimer _resizeQuiet;
};
