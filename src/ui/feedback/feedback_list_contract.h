#pragma once

#include <QtCore/QString>

// What the feedback list presenter asks of its page.
class IFeedbackListView {
public:
    virtual ~IFeedbackListView() = default;
    // Loading, has-more or the tab changed.
    virtual void redraw() = 0;
    // "加载失败：" and the failure's text, as a snack bar.
    virtual void showLoadError(const QString& text) = 0;
};
