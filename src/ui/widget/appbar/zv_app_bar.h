#pragma once

#include "ui/theme/app_theme.h"
#include "ui/widget/button/pressable_widget.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class ElidedLabel;

// An icon-only control of the bar: a 24 px glyph, or an asset picture, in a 40 px tap area. Its
// tooltip is its accessible name. The colour is read from the theme at paint.
class ZVBarIconButton : public PressableWidget {
    Q_OBJECT
public:
    struct Options {
        QString glyph;                                 // a glyph name, or
        QString asset;                                 // an asset picture name
        std::function<QColor(const ThemeData&)> color; // the bar's foreground when absent
        QString tooltip;
        std::function<void()> onTap;
        int size = 24;
    };
    explicit ZVBarIconButton(Options o, QWidget* parent = nullptr);

    QString glyph() const { return _o.glyph; }
    QString asset() const { return _o.asset; }
    int iconSize() const { return _o.size; }
    QColor shownColor() const;
    QSize sizeHint() const override { return {40, 40}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Options _o;
};

// A text action of the bar, in a text style read from the theme at paint.
class ZVBarTextButton : public PressableWidget {
    Q_OBJECT
public:
    ZVBarTextButton(const QString& text, std::function<TextStyle(const ThemeData&)> style, std::function<void()> onTap,
                    QWidget* parent = nullptr);
    TextStyle shownStyle() const { return _style(AppTheme::current()); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<TextStyle(const ThemeData&)> _style;
};

// Makes the whole bar react to a click that none of its controls takes.
class ZVClickableAppBar : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<void()> onTap;
        QWidget* appBar = nullptr;
    };
    explicit ZVClickableAppBar(Options o, QWidget* parent = nullptr);
    QWidget* appBar() const { return _o.appBar; }
    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    Options _o;
};

struct BarActionOptions {
    bool highLight = false;
    std::optional<QString> icon;      // a glyph name
    std::optional<QString> iconAsset; // an asset picture name
    std::optional<QColor> iconColor;
    std::optional<QString> title;
    std::optional<TextStyle> titleTextStyle;
    std::optional<QString> tooltips;
};

// The top bar of every page: 56 high, with the 0.5 px bottom line (never in a dark theme)
// inside that height. A close icon closes its route; with no leading view, a page that can be
// popped gets a back arrow. A click on the bar that no control takes runs onTap, after scrolling
// the page's primary scroll area to the top when tapScrollToTop is set.
class ZVAppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;
    // Object name of the scroll area a page wants scrolled to the top; else its first one.
    static constexpr const char* kPrimaryScrollName = "primaryScroll";

    struct Options {
        QWidget* leading = nullptr;
        std::optional<QString> closeIcon; // a glyph name ("close")
        bool automaticallyImplyLeading = true;
        std::optional<QString> title;
        QWidget* titleWidget = nullptr;
        QList<QWidget*> actions;
        std::optional<QColor> backgroundColor; // the theme's app-bar colour (the surface) when absent
        std::optional<QColor> iconColor;       // icons of the bar; its foreground when absent
        bool withDivider = true;
        bool centerTitle = false;
        bool tapScrollToTop = false;
        std::function<void()> onTap;
    };
    explicit ZVAppBar(Options o, QWidget* parent = nullptr);

    // The page's rebuilds.
    void setTitle(const QString& title);
    void setActions(QList<QWidget*> actions);
    void setOnTap(std::function<void()> onTap);
    // For bars whose title is centred on some widths only.
    void setCenterTitle(bool centre);
    bool centersTitle() const { return _o.centerTitle; }

    QWidget* leadingView() const { return _leading; }
    QWidget* titleView() const { return _title; }
    bool showsDivider() const;
    QColor shownBackground() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // One action of the bar: an icon button (icon before iconAsset), else a text button.
    static QWidget* buildSimpleBarAction(const QWidget* context, std::function<void()> onTap,
                                         const BarActionOptions& o = {});

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* e) override;

private:
    void buildLeading();
    void runTap();
    void relayout();
    Options _o;
    ZVClickableAppBar* _clickable = nullptr;
    QWidget* _toolbar = nullptr;
    QHBoxLayout* _row = nullptr;
    QWidget* _leading = nullptr;
    QWidget* _title = nullptr;
    ElidedLabel* _titleLabel = nullptr;
    QWidget* _actions = nullptr;
    bool _impliedBack = false;
};

// The bar's bottom line: 0.5 high, in the divider colour.
QWidget* buildAppBarBottomLine(const QWidget* context);
