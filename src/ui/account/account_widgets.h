#pragma once

#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class ActivityIndicator;

// Parts shared by the account pages.
namespace account_widgets {

// A labelled text field with an error line under it.
class AccountField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString label;
        QString hint;
        bool obscured = false;
        int maxLength = 0; // 0: no limit
        bool digits = false;
        // Above this many characters (a paste) the message shows at once; nothing is cut.
        int warnAbove = 0;
        QString warnMessage;
    };
    explicit AccountField(Options o, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& t);
    QLineEdit* edit() const { return _edit; }
    // Shows the message under the field (none hides it); a message takes the focus when asked.
    void setError(const std::optional<QString>& message, bool focus = false);
    QString error() const;

private:
    void restyle();
    QLabel* _label = nullptr;
    QLineEdit* _edit = nullptr;
    QLabel* _error = nullptr;
};

// The page's main button with its busy state: while busy it shows a spinner and ignores taps.
class BusyButton : public QWidget {
    Q_OBJECT
public:
    BusyButton(const QString& text, std::function<void()> onTap, bool danger = false, QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return _busy; }
    void setEnabledState(bool enabled);
    QPushButton* button() const { return _button; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void restyle();
    QPushButton* _button = nullptr;
    ActivityIndicator* _spinner = nullptr;
    bool _busy = false;
    bool _danger = false;
    std::function<void()> _onTap;
};

// The row at the top of an account page: a close button and the title.
QWidget* pageBar(QWidget* page, const QString& title, std::function<void()> onClose, QWidget* action = nullptr);
// A flat text button in the secondary colour.
QPushButton* textButton(const QString& text, std::function<void()> onTap);
// A rounded card that holds the given layout's widgets.
QWidget* card(QWidget* content);
// Fills the widget with the page's background colour, following the theme.
void paintCanvas(QWidget* w, bool card = false);

} // namespace account_widgets
