#pragma once

#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtWidgets/QWidget>
#include <utility>

class QStackedLayout;

// Layout classes of the window. Every test reads the size of the whole window the widget sits
// in (never the widget's own size), so one window gives one answer everywhere.
class Responsive {
public:
    static constexpr int kDesktopMin = 1100;
    static constexpr int kTabletMin = 500;
    static constexpr int kSmallTabletEnd = 768;
    static constexpr int kMobileShortSide = 500;
    static constexpr int kSmallPhoneMax = 375;

    static QSize windowSize(const QWidget* context);

    static bool isDesktop(QSize s) { return s.width() >= kDesktopMin; }
    static bool isTablet(QSize s) { return s.width() >= kTabletMin && s.width() < kDesktopMin; }
    static bool isSmallTablet(QSize s) { return s.width() >= kTabletMin && s.width() < kSmallTabletEnd; }
    static bool isMobile(QSize s) { return std::min(s.width(), s.height()) < kMobileShortSide; }
    static bool isSmallPhone(QSize s) { return s.width() <= kSmallPhoneMax; }
    static bool isLandscape(QSize s) { return s.width() > s.height(); }

    static bool isDesktop(const QWidget* c) { return isDesktop(windowSize(c)); }
    static bool isTablet(const QWidget* c) { return isTablet(windowSize(c)); }
    static bool isSmallTablet(const QWidget* c) { return isSmallTablet(windowSize(c)); }
    static bool isMobile(const QWidget* c) { return isMobile(windowSize(c)); }
    static bool isSmallPhone(const QWidget* c) { return isSmallPhone(windowSize(c)); }
    static bool isLandscape(const QWidget* c) { return isLandscape(windowSize(c)); }

    // Read from the window on the first call and kept for the rest of the run.
    static double devicePixelRatio(const QWidget* context);

    static double getItemSlideRatio(const QWidget* c) { return isMobile(c) ? 0.7 : 0.5; }
    static double getAssetItemSlideRatio(const QWidget* c, bool hiddenAsset) {
        return !isMobile(c) ? 0.5 : (hiddenAsset ? 0.85 : 0.7);
    }
};

class ResponsiveExt {
public:
    // Columns and cell aspect ratio (width over height) of the grids.
    static std::pair<int, double> getGridItemColumnAndRatio(QSize s);
    static std::pair<int, double> getGridItemColumnAndRatio(const QWidget* c) {
        return getGridItemColumnAndRatio(Responsive::windowSize(c));
    }
    static double getChartRatio(QSize s);
    static double getChartRatio(const QWidget* c) { return getChartRatio(Responsive::windowSize(c)); }
};

// Aspect ratio of the other chart family.
double getChartRatio(QSize s);
double getChartRatio(const QWidget* c);

class Dimens {
public:
    static int getContentPaddingH();
};

// Shows one of three children by the window's form (desktop, else tablet, else mobile) and
// switches whenever the window is resized.
class ResponsiveView : public QWidget {
    Q_OBJECT
public:
    ResponsiveView(QWidget* desktop, QWidget* tablet, QWidget* mobile, QWidget* parent = nullptr);

    QWidget* current() const;
    void relayout();

protected:
    // Called after every layout decision.
    virtual void formChanged() {}
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void watchWindow();
    QStackedLayout* _stack;
    QWidget* _desktop;
    QWidget* _tablet;
    QWidget* _mobile;
    QPointer<QWidget> _watched;
};

// The two-way switch: small child on phones, large child on tablet and desktop.
class ResponsiveSimple : public ResponsiveView {
    Q_OBJECT
public:
    ResponsiveSimple(QWidget* small, QWidget* large, QWidget* parent = nullptr)
        : ResponsiveView(large, large, small, parent) {}
};

// Empty space after the last row of scrolling lists.
class ResponsiveListFooter : public ResponsiveSimple {
    Q_OBJECT
public:
    explicit ResponsiveListFooter(bool tall = false, QWidget* parent = nullptr);

protected:
    void formChanged() override;

private:
    bool _tall;
};
