/*
 * Builds list badges from a text and a function that returns a colour. The base constructor makes
 * just an empty layout; each subclass then calls buildContent(), which stores both and registers
 * rebuild() with the theme. rebuild() calls the colour function, derives the text and background
 * colours and puts a new ColoredLabel in the layout.
 */
#include "ui/widget/label/list_label_widget.h"

#include "generated/s.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/palette.h"
#include "ui/widget/label/colored_label.h"

#include <QtWidgets/QHBoxLayout>

namespace list_label_widget_impl {
constexpr double kLightShade = 0.12, kDarkShade = 0.35;
} // namespace list_label_widget_impl

BaseListLabelWidget::Colors BaseListLabelWidget::colorsOf(const QColor& color, bool solid, bool dark) {
    // A solid badge looks the same in light and dark themes; the dark flag matters only for the
    // tinted kind.
    if (solid) return {QColor(Qt::white), color};
    QColor background = color;
    // This replaces the alpha of the given colour and does not multiply it, so a half-transparent
    // colour gets the same shade strength as an opaque one.
    background.setAlphaF(float(dark ? list_label_widget_impl::kDarkShade : list_label_widget_impl::kLightShade));
    return {color, background};
}

BaseListLabelWidget::BaseListLabelWidget(Options o, QWidget* parent) : QWidget(parent), _o(o) {
    setObjectName(QStringLiteral("listLabel"));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* l = new QHBoxLayout(this);
    // This spacing lies outside the label, which adds its own hair margin left and right in
    // rebuild().
    l->setContentsMargins(_o.spacing);
    l->setSpacing(0);
}

void BaseListLabelWidget::buildContent(const QString& text, std::function<QColor()> color) {
    _text = text;
    _color = std::move(color);
    setAccessibleName(text);
    // rebuild() is reached only through this watch, so text and colour must be stored before it.
    AppTheme::watch(this, [this] { rebuild(); });
}

void BaseListLabelWidget::rebuild() {
    const ThemeData& t = AppTheme::current();
    const Colors c = colorsOf(color(), _o.solid, t.isDark());
    TextStyle style = t.bodySmall;
    style.color = c.text;
    // ColoredLabel has no way to change its colours once made, so a new one takes its place. A
    // pointer got from label() is therefore good only until the next rebuild.
    auto* next = new ColoredLabel({.text = _text,
                                   .backgroundColor = c.background,
                                   .margin = QMargins(metrics::space::hair, 0, metrics::space::hair, 0),
                                   .textStyle = style});
    if (_label) {
        layout()->replaceWidget(_label, next);
        delete _label;
    } else {
        layout()->addWidget(next);
    }
    _label = next;
    updateGeometry();
}

AssetFinishedLabel::AssetFinishedLabel(Options o, QWidget* parent) : BaseListLabelWidget(o, parent) {
    // The colour is passed as a function because a stored hintColor would stay that of the old
    // theme. The text is read once, here.
    buildContent(S::of().title_debtloan_finish_status(), [] { return AppTheme::current().hintColor; });
}

AssetHiddenLabel::AssetHiddenLabel(Options o, QWidget* parent) : BaseListLabelWidget(o, parent) {
    buildContent(S::of().common_hidden(), [] { return palette::badgeHidden(); });
}

AssetNotInCountLabel::AssetNotInCountLabel(Options o, QWidget* parent) : BaseListLabelWidget(o, parent) {
    buildContent(S::of().asset_not_count(), [] { return AppTheme::current().hintColor; });
}

AssetSharedLimitLabel::AssetSharedLimitLabel(Options o, QWidget* parent) : BaseListLabelWidget(o, parent) {
    buildContent(S::of().credit_limit_share_short(), [] { return palette::badgeShared(); });
}

BookOwnerHidden::BookOwnerHidden(Options o, QWidget* parent) : BaseListLabelWidget(o, parent) {
    buildContent(S::of().book_member_role_owner(), [] { return palette::badgeCreator(); });
}
