/*
 * Draws a disc in the theme's divider colour behind an avatar, both filling the same area because
 * the disc has no margins and takes the avatar's size hint as its fixed size.
 */
#include "ui/home_page/home_widgets.h"

#include "ui/parts/account/avatar_widget.h"
#include "ui/theme/app_theme.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

namespace home_widgets {

namespace home_widgets_impl {

class AvatarDisc : public QWidget {
public:
    explicit AvatarDisc(int size) {
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        auto* a = new AvatarWidget(size);
        l->addWidget(a);
        setFixedSize(a->sizeHint());
        // The brush colour is read at each paint, so a theme change needs only a repaint.
        AppTheme::watch(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::current().dividerColor);
        p.drawEllipse(QRectF(rect()));
    }
};

} // namespace home_widgets_impl

QWidget* avatar(int size) { return new home_widgets_impl::AvatarDisc(size); }

} // namespace home_widgets
