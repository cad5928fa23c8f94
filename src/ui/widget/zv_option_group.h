#pragma once

#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

struct OptionGroupOptions {
    std::optional<QString> title;
    std::function<QWidget*(const QWidget*)> titleBuilder;
    std::function<QWidget*(const QWidget*)> trailingBuilder;
    double topMargin = 12;
};

// The header of a group of rows: the title in bold (or the built view) and an optional
// trailing view, on the card with only its top corners rounded, topMargin below the view
// before it. Hidden from the accessibility tree: no focus, no name.
class OptionGroup : public QWidget {
    Q_OBJECT
public:
    using Options = OptionGroupOptions;
    explicit OptionGroup(Options o, QWidget* parent = nullptr);

    QWidget* titleView() const { return _title; }
    int topMargin() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Options _o;
    QWidget* _title = nullptr;
};
