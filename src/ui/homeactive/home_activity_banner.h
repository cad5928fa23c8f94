#pragma once

#include "bean/home_records.h"

#include <QtWidgets/QWidget>

class QLabel;
class QVBoxLayout;

// What both banner looks share: following the link and closing.
class HomeActiveWidgetBase : public QWidget {
    Q_OBJECT
public:
    explicit HomeActiveWidgetBase(HomeActivity activity, QWidget* parent = nullptr);
    // Stores the close time and hides every banner for the run.
    void onClose();
    // Opens the link, then closes.
    virtual void startGoto();

protected:
    void paintEvent(QPaintEvent*) override;
    QString buttonText() const;
    HomeActivity _activity;
};

// The generic banner: the title, a small "View" button and a close cross. A tap on the tile or
// the button follows the link.
class HomeActiveWidgetCommon : public HomeActiveWidgetBase {
    Q_OBJECT
public:
    explicit HomeActiveWidgetCommon(HomeActivity activity, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return _title; }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QLabel* _title = nullptr;
};

// The rating invitation ("appstore_score"): a round close control, the starred title, the
// description and a full-width button.
class HomeActiveWidgetScore : public HomeActiveWidgetBase {
    Q_OBJECT
public:
    explicit HomeActiveWidgetScore(HomeActivity activity, QWidget* parent = nullptr);
    void startGoto() override;
    void closeEntry();
    QLabel* titleLabel() const { return _title; }
    QLabel* descLabel() const { return _desc; }
    // The gap above the button: 4 on small phones, else 8.
    int gap() const { return _gap; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void updateGap();
    QLabel* _title = nullptr;
    QLabel* _desc = nullptr;
    QWidget* _spacer = nullptr;
    int _gap = 8;
};

// The home list's banner row: the server's announcement in its look, or nothing (no height).
class HomeActivityBanner : public QWidget {
    Q_OBJECT
public:
    explicit HomeActivityBanner(QWidget* parent = nullptr);
    HomeActiveWidgetBase* content() const { return _content; }

private:
    void rebuild();
    QVBoxLayout* _layout = nullptr;
    HomeActiveWidgetBase* _content = nullptr;
};
