#pragma once

#include "ui/theme/app_theme.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/button/pressable_widget.h"

#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QAbstractButton;

// One button of a sheet's title row.
struct ActionItem {
    std::optional<QString> text;
    std::optional<TextStyle> textStyle;
    std::optional<QIcon> icon;
    std::function<void()> onPressed;
    std::optional<QString> semanticLabel;
    bool iconAfterText = false;
    bool highlighted = false;
    bool noBorder = false;
    QWidget* view = nullptr; // a ready view used instead of a button
};

QWidget* buildListSheetActionButton(const ActionItem& action);

// Title, subtitle and the action buttons, with a divider along the bottom.
class SheetTitleWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        std::optional<QString> subTitle;
        QWidget* titleWidget = nullptr;
        QList<ActionItem> actions;
    };
    explicit SheetTitleWidget(Options o, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return _title; }
    QLabel* subTitleLabel() const { return _sub; }
    QWidget* actionRow() const { return _actions; }

private:
    QLabel* _title = nullptr;
    QLabel* _sub = nullptr;
    QWidget* _actions = nullptr;
};

// A close button: runs onTap when given, else closes the sheet it sits in.
class BottomSheetCloseButton : public PressableWidget {
    Q_OBJECT
public:
    explicit BottomSheetCloseButton(std::function<void()> onTap = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void()> _onTap;
};

// A sheet title with a close button (after an optional extra action).
QWidget* buildSimpleSheetHeaderWidget(const QString& title, const std::optional<QString>& subTitle = std::nullopt,
                                      std::optional<ActionItem> action = std::nullopt);

// The full-width sheet button.
QPushButton* buildSimpleSheetConfirmButtonWidget(const QString& text, std::function<void()> onPressed,
                                                 std::optional<QColor> color = std::nullopt);
// The same with a background (and a text colour, else the on-accent one) read again on every
// theme change.
QPushButton* buildSimpleSheetConfirmButtonWidget(const QString& text, std::function<void()> onPressed,
                                                 std::function<QColor()> colorOf,
                                                 std::function<QColor()> textColorOf = {});

// The image of an address in a box of size by size px (the image view loads and shows it).
QWidget* buildSheetImage(const QString& imageUrl, int size);

struct SheetOptionColoredItemOptions {
    QString imageUrl;
    std::optional<QIcon> icon;
    QString title;
    QString subtitle;
    QColor color;
    std::function<void()> onTap;
    bool bottomMargin = false;
    bool selected = false;
    bool showArrow = false;
    std::optional<TextStyle> subtitleStyle;
};
QWidget* buildSheetOptionColoredItemWidget(const SheetOptionColoredItemOptions& o);

// The pill button of the newer sheets.
QPushButton* buildSheetBtn(const QString& text, std::function<void()> onTap, bool plain = false);

// Closes the sheet or dialog the widget sits in.
bool closeSheetOf(const QWidget* w);
