#include "ui/home_page/home_widgets.h"

#include "ui/widget/avatar_widget.h"
#include "ui/widget/elided_label.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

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

QLabel* label(const QString& text, StyleOf style, bool elide) {
    QLabel* l = elide ? new ElidedLabel(text) : new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    auto restyle = [l, style = std::move(style)] {
        const TextStyle t = style(AppTheme::current());
        l->setFont(t.font());
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, t.color);
        l->setPalette(pal);
    };
    restyle();
    AppTheme::watch(l, restyle);
    return l;
}

QWidget* avatar(int size) { return new home_widgets_impl::AvatarDisc(size); }

} // namespace home_widgets
