#pragma once

#include <QtWidgets/QWidget>
#include <functional>
#include <memory>

class ImageLoadLog;
class QAbstractButton;

// How one preview image loaded: the time it took, its host and every progress point, with a
// button that drops the image from the cache.
class ImageLoadLogWidget : public QWidget {
    Q_OBJECT
public:
    ImageLoadLogWidget(std::shared_ptr<ImageLoadLog> log, std::function<void()> onCacheCleared,
                       QWidget* parent = nullptr);
    QAbstractButton* clearButton() const { return _clear; }

private:
    QAbstractButton* _clear = nullptr;
};
