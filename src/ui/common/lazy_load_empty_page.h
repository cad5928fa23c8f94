#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <optional>

// What a page shows while its data or the signed-in user is not ready: an empty page, with the
// theme's app bar when it has a title, else without any bar.
class LazyLoadEmptyPage : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> title;
        bool centerTitle = false;
        std::optional<QColor> backgroundColor;
        QWidget* leading = nullptr;
    };
    LazyLoadEmptyPage();
    explicit LazyLoadEmptyPage(Options o, QWidget* parent = nullptr);
    // The app bar; null without a title.
    QWidget* appBar() const { return _bar; }
    QColor background() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Options _o;
    QWidget* _bar = nullptr;
};
