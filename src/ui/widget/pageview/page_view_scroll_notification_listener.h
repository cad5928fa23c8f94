#pragma once

class QWidget;

// Wraps a page view so that its scrolling can be watched without being consumed: the wheel and
// scroll events it leaves unhandled travel on to the views above it, unchanged.
class PageViewScrollNotificationListener {
public:
    // Qt already passes events a view ignores to its parent, so the page view is returned as is.
    static QWidget* buildPageViewScrollListener(QWidget* pageView) { return pageView; }
};
