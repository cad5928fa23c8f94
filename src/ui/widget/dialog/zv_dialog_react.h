#pragma once

#include "ui/theme/metrics.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/sheet/sheets.h"

#include <QtCore/QMargins>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

class QPushButton;
class QLabel;

// The one question dialog: title, message, Cancel and Confirm, or a whole custom content.
// It does not open itself: open it with showZVDialog (or through showSheet).
class ZVDialogReact : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QWidget* content = nullptr;     // the whole body; title, message and buttons are then not built
        QWidget* titleWidget = nullptr; // replaces the title row
        std::optional<QString> title;   // "Tips" when absent
        QWidget* messageWidget = nullptr;
        std::optional<QString> message;
        std::optional<QString> confirmText;
        std::optional<QString> cancelText;
        std::optional<QColor> confirmColor; // the scheme's secondary colour when absent
        std::function<void()> onConfirm;
        std::function<void()> onCancel;
        std::optional<QMargins> contentPadding; // 24 by 20 when absent
        bool withCancel = false;
        bool withConfirm = false;
        std::optional<QMargins> insetPadding;
    };

    explicit ZVDialogReact(Options o, QWidget* parent = nullptr);

    // The outer inset: the given one, else 24 on every side on a small phone, else 40 by 24.
    QMargins effectiveInsetPadding(const QWidget* context) const;
    static QMargins defaultInsetPadding(const QWidget* context);

    QPushButton* confirmButton() const { return _confirm; }
    QPushButton* cancelButton() const { return _cancel; }
    QWidget* buttonRow() const { return _buttonRow; }
    QLabel* titleLabel() const { return _titleLabel; }
    QLabel* messageLabel() const { return _messageLabel; }
    QWidget* body() const { return _body; }

    // A button of the dialog family.
    static QPushButton* buildActionButton(const QString& text, const QColor& bg, const QColor& fg,
                                          std::function<void()> onTap, int padH = metrics::space::s);
    // Closes the nearest route, then runs onTap.
    static QPushButton* buildCancelButton(const QWidget* context, const std::optional<QString>& text = std::nullopt,
                                          std::function<void()> onTap = {});

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    // Enter and Return press the focused button, as Space does.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void applyLimits();
    Options _o;
    QWidget* _body = nullptr;
    QWidget* _buttonRow = nullptr;
    QPushButton* _confirm = nullptr;
    QPushButton* _cancel = nullptr;
    QLabel* _titleLabel = nullptr;
    QLabel* _messageLabel = nullptr;
};

// Opens a dialog in the plain dialog route; returns the route id (0 when there is no window).
struct DialogRouteOptions {
    bool barrierDismissible = true;
    bool escapeCloses = true;
    QString name;
    std::function<void()> onDismissed; // closed by the barrier or Escape
};
int showZVDialog(const QWidget* context, QWidget* dialog, const DialogRouteOptions& o = {});

// Option-list dialogs.
class ZVSimpleDialogTitle : public QWidget {
    Q_OBJECT
public:
    ZVSimpleDialogTitle(const QString& title, const std::optional<QString>& subTitle = std::nullopt,
                        QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* _sub = nullptr;
};

// A choice of an option dialog: reached by Tab, pressed by click, Enter or Space.
class ZVSimpleDialogOption : public PressableWidget {
    Q_OBJECT
public:
    struct Options {
        QString text;
        std::optional<QColor> textColor;
        std::function<void()> onTap;
        bool withDivider = true;
        bool selected = false;
    };
    explicit ZVSimpleDialogOption(Options o, QWidget* parent = nullptr);
    bool selected() const { return _o.selected; }

protected:
    void paintContent(QPainter& p) override;

private:
    Options _o;
};

class ZVSimpleDialogOptionCancel : public ZVSimpleDialogOption {
    Q_OBJECT
public:
    explicit ZVSimpleDialogOptionCancel(const std::optional<QString>& text = std::nullopt, QWidget* parent = nullptr);
};

// A dialog of choices: each choice closes the dialog first, then acts.
struct SimpleDialogChoice {
    QString text;
    std::function<void()> onTap;
    bool selected = false;
    std::optional<QColor> textColor; // the accent when absent
};
// The last row closes the dialog: "Cancel", or closeText when given.
int showSimpleOptionsDialog(const QWidget* context, const QString& title, const std::optional<QString>& subTitle,
                            const QList<SimpleDialogChoice>& choices,
                            const std::optional<QString>& closeText = std::nullopt);
