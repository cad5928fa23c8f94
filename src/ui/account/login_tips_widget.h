#pragma once

#include <QtWidgets/QWidget>

// The welcome card that invites a signed-out user to sign in or to try the program.
class LoginTipsWidget : public QWidget {
    Q_OBJECT
public:
    explicit LoginTipsWidget(QWidget* parent = nullptr);
    static QWidget* _buildLoginTipItem(const QString& glyph, const QString& title, const QString& hint, bool small);
};

namespace login_pop {
// The one-line card: the note and an arrow; a tap opens the sign-in page.
QWidget* buildLoginTips(QWidget* context);
} // namespace login_pop
