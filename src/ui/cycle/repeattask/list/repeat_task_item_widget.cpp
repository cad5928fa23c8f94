#include "ui/cycle/repeattask/list/repeat_task_item_widget.h"

#include "generated/s.h"
#include "ui/cycle/repeattask/list/repeat_task_list_presenter.h"
#include "ui/parts/category/category_views.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/divider_line.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/status_badge_widget.h"
#include "ui/widget/text/themed_label.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace repeat_task_item_widget_impl {

constexpr int kTaskIcon = 34;

// A transfer or a repayment: a glyph white on the hint colour.
class TaskGlyphDisc : public QWidget {
public:
    explicit TaskGlyphDisc(QString glyph) : _glyph(std::move(glyph)) { setFixedSize(kTaskIcon, kTaskIcon); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        rowpaint::iconDisc(p, QRectF(rect()), _glyph, AppTheme::current().hintColor);
    }

private:
    QString _glyph;
};

QWidget* taskIconOf(const RepeatTask& task) {
    if (task.type == 2) return new TaskGlyphDisc(QStringLiteral("swap_horiz"));
    if (task.type == 3) return new TaskGlyphDisc(QStringLiteral("credit_card"));
    const Category* c = task.data && task.data->category ? task.data->category.get() : nullptr;
    const QString icon = c && c->icon && !c->icon->isEmpty() ? *c->icon : QStringLiteral("cateic_other.png");
    return new CategoryIconView(c ? c->name.value_or(QString()) : QString(), icon, {.size = kTaskIcon});
}

constexpr TextFormat kTaskAmount = textformat::headline.bold();

// The amount in the bill type's colour, its fee or coupon part in the spend or income colour.
class TaskAmountView : public QWidget {
public:
    TaskAmountView(repeat_task_texts::Amount amount, int billType) : _a(std::move(amount)), _type(billType) {
        setAccessibleName(_a.total + _a.part);
        AppTheme::watch(this, [this] {
            updateGeometry();
            update();
        });
    }
    QSize sizeHint() const override {
        return {textWidth(kTaskAmount, _a.total) + textWidth(kTaskAmount, _a.part) + 2,
                QFontMetrics(fontOf(kTaskAmount)).height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const int w = paintTextInColor(p, rect(), _a.total, kTaskAmount, rowpaint::amountColor(_type),
                                       Qt::AlignLeft | Qt::AlignVCenter);
        if (!_a.part.isEmpty())
            paintTextInColor(p, rect().adjusted(w, 0, 0, 0), _a.part, kTaskAmount,
                             rowpaint::amountColor(_a.coupon ? 1 : 0), Qt::AlignLeft | Qt::AlignVCenter);
    }

private:
    repeat_task_texts::Amount _a;
    int _type;
};

QWidget* taskLabelOver(const QString& label, QWidget* value, Qt::Alignment align) {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(metrics::space::hair);
    col->addWidget(themedLabel(label, textformat::caption, false), 0, align);
    col->addWidget(value, 0, align);
    return box;
}

} // namespace repeat_task_item_widget_impl

using namespace repeat_task_item_widget_impl;

RepeatTaskItemWidget::RepeatTaskItemWidget(const RepeatTask& task, std::function<void()> onTap,
                                           std::function<void()> onMenu, QWidget* parent)
    : PressableWidget(parent), _task(task) {
    setObjectName(QStringLiteral("repeatTaskCard"));
    setRing({.radius = double(metrics::radius::m)});
    connect(this, &QAbstractButton::clicked, this, [tap = std::move(onTap)] {
        if (tap) tap();
    });
    const S& s = S::of();
    const QString title = repeat_task_texts::titleOf(task);
    setAccessibleName(title);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    col->setSpacing(metrics::space::s);

    auto* head = new QHBoxLayout;
    head->setSpacing(metrics::space::m);
    head->addWidget(taskIconOf(task), 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(metrics::space::hair);
    names->addWidget(themedLabel(title, textformat::title.bold(), false));
    const QString remark = task.data ? task.data->remark.value_or(QString()) : QString();
    if (!remark.isEmpty()) names->addWidget(themedLabel(remark, textformat::caption, false));
    head->addLayout(names, 1);
    const auto badge = repeat_task_texts::badgeOf(task.status);
    head->addWidget(new StatusBadgeWidget({.text = badge.text, .color = QColor::fromRgba(badge.argb)}), 0,
                    Qt::AlignTop);
    col->addLayout(head);

    auto* money = new TaskAmountView(repeat_task_texts::amountOf(task), task.type);
    money->setObjectName(QStringLiteral("repeatTaskAmount"));
    auto* moneyLine = new QHBoxLayout;
    moneyLine->addWidget(taskLabelOver(s.repeattask_money(), money, Qt::AlignLeft), 1);
    QLabel* count = themedLabel(QString::number(task.count.value_or(0)), textformat::headline.bold(), false);
    count->setObjectName(QStringLiteral("repeatTaskCount"));
    moneyLine->addWidget(taskLabelOver(s.repeattask_count(), count, Qt::AlignRight));
    col->addLayout(moneyLine);

    col->addWidget(new DividerLine(QStringLiteral("repeatTaskCardDivider")));

    auto* ruleRow = new QHBoxLayout;
    ruleRow->setSpacing(metrics::space::s);
    auto* rules = new QVBoxLayout;
    rules->setSpacing(metrics::space::hair);
    QLabel* rule = themedLabel(repeat_task_texts::ruleLineOf(task), textformat::caption.in(TextColor::Subtitle));
    rule->setObjectName(QStringLiteral("repeatTaskRule"));
    rules->addWidget(rule);
    if (const auto next = repeat_task_texts::nextRunLineOf(task)) {
        QLabel* line = themedLabel(*next, textformat::caption);
        line->setObjectName(QStringLiteral("repeatTaskNextRun"));
        rules->addWidget(line);
    }
    ruleRow->addLayout(rules, 1);
    _menu = ZVAppBar::buildSimpleBarAction(
        this, std::move(onMenu), {.icon = QStringLiteral("list_alt"), .tooltips = s.repeattask_bill_record2()});
    _menu->setObjectName(QStringLiteral("repeatTaskMenu"));
    ruleRow->addWidget(_menu, 0, Qt::AlignVCenter);
    col->addLayout(ruleRow);
}

QStringList RepeatTaskItemWidget::texts() const {
    QStringList out;
    for (QWidget* w : findChildren<QWidget*>()) {
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) out << l->text();
        if (w->objectName() == QLatin1String("repeatTaskAmount")) out << w->accessibleName();
    }
    return out;
}

void RepeatTaskItemWidget::paintContent(QPainter& p) {
    const double r = metrics::radius::m;
    rowpaint::card(p, QRectF(rect()), {r, r, r, r});
    PressableWidget::paintContent(p);
}
