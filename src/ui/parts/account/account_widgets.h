#pragma once

#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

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

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void restyle();
    QLabel* _label = nullptr;
    QLineEdit* _edit = nullptr;
    QLabel* _error = nullptr;
};

// A flat text button in the secondary colour.
QPushButton* textButton(const QString& text, std::function<void()> onTap);
// A rounded card (the kit's card background in the card colour) around the content.
QWidget* card(QWidget* content);
// Fills the widget with the page's background colour, following the theme.
void paintCanvas(QWidget* w, bool card = false);
// Closes the route the page lies in.
void closePage(QWidget* page);
// The app bar's close action for the page: closes its route.
QWidget* closeAction(QWidget* page);

} // namespace account_widgets
