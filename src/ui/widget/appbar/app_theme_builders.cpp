/*
 * Builds the standard app bar and list row from small option structs. The bar builder copies its
 * options into those of ZVAppBar and leaves all behaviour to it. The row builder returns a private
 * pressable widget that lays out a title and a trailing part, and takes its padding and text
 * styles from the theme.
 */
#include "ui/widget/appbar/app_theme_builders.h"

#include "ui/base/decorations.h"
#include "ui/theme/metrics.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/elided_label.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace app_theme_builders_impl {

class ListTitleRow : public PressableWidget {
public:
    ListTitleRow(const QString& title, const std::optional<QString>& value, const app_theme::ListTitleOptions& o)
        : _onTap(o.onTap) {
        setObjectName(QStringLiteral("listTitle"));
        setAccessibleName(title);
        setMinimumHeight(metrics::size::row);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The row can be pressed only when a tap callback was given; the click handler checks the
        // same callback again.
        setPressable(bool(_onTap));
        setRing({.radius = double(metrics::radius::s)});
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (_onTap) _onTap();
        });
        auto* row = new QHBoxLayout(this);
        row->setSpacing(metrics::space::l);
        auto* t = new ElidedLabel(title);
        t->setObjectName(QStringLiteral("listTitleText"));
        // Stretch 1 gives the title all the spare width, which pushes the trailing part to the far
        // edge.
        row->addWidget(t, 1);
        QLabel* v = nullptr;
        // A trailing widget wins over the value, which is then not shown. In that case v stays
        // null, and the theme callback below tests for it.
        if (o.trailingWidget) {
            row->addWidget(o.trailingWidget, 0, Qt::AlignVCenter);
        } else {
            v = new QLabel(value.value_or(QString()));
            // Plain text keeps a value that contains markup from being rendered as rich text.
            v->setTextFormat(Qt::PlainText);
            v->setObjectName(QStringLiteral("listTitleValue"));
            row->addWidget(v, 0, Qt::AlignVCenter);
        }
        // Margins and text styles are set only here, so they follow the theme.
        AppTheme::watch(this, [this, row, t, v] {
            const ThemeData& th = AppTheme::current();
            row->setContentsMargins(th.listTilePadding);
            applyTextStyle(t, th.bodyLarge);
            if (v) applyTextStyle(v, th.bodyMedium.with(std::nullopt, metrics::font::body));
            update();
        });
    }
    // A floor on the height only: the width hint stays the layout's own.
    QSize sizeHint() const override { return QWidget::sizeHint().expandedTo(QSize(0, metrics::size::row)); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!hasFocus()) return;
        QPainter p(this);
        paintFocusRing(p);
    }

private:
    std::function<void()> _onTap;
};

} // namespace app_theme_builders_impl

namespace app_theme {

ZVAppBar* buildAppBar(const QString& title, const AppBarOptions& o) {
    ZVAppBar::Options b;
    b.title = title;
    b.titleWidget = o.titleWidget;
    b.actions = o.actions;
    b.backgroundColor = o.backgroundColor;
    b.centerTitle = o.centerTitle;
    b.leading = o.leading;
    b.onTap = o.onTap;
    b.tapScrollToTop = o.tapScrollToTop;
    b.withDivider = o.withDivider;
    b.automaticallyImplyLeading = true;
    return new ZVAppBar(std::move(b));
}

QWidget* buildListTitle(const QString& title, const std::optional<QString>& value, const ListTitleOptions& o) {
    return new app_theme_builders_impl::ListTitleRow(title, value, o);
}

} // namespace app_theme
