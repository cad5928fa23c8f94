/*
 * Builds the rows of a tips list and the sheet that frames them. A row is either numbered, with a
 * badge beside a text or any widget, or a tile with an optional image and subtitle. The sheet
 * receives its rows ready made, puts them with the buttons into one scrolling body and keeps the
 * header above it. Colours and text styles come from theme watchers, so the widgets are built once
 * and restyled in place.
 */
#include "ui/widget/tipssheet/tips_list_sheet.h"
#include "ui/theme/metrics.h"

#include "ui/base/decorations.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/tipssheet/tips_sheet_frame.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace tips_list_sheet_impl {

// The number of a tip on a filled circle.
class NumberBadge : public QLabel {
public:
    explicit NumberBadge(int number) : QLabel(QString::number(number)) {
        setObjectName(QStringLiteral("tipsNumber"));
        setFixedSize(24, 24);
        setAlignment(Qt::AlignCenter);
        AppTheme::watch(this, [this] {
            const ThemeData& t = AppTheme::current();
            applyTextStyle(this, t.bodySmall.with(t.scheme.onSecondary));
            // paintEvent() reads the circle's colour from the theme, so a new theme needs a
            // repaint as well as a new text style.
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::current().bodySmall.color);
        p.drawEllipse(QRectF(rect()));
        // Qt allows one active painter on a widget at a time, so this one ends before QLabel opens
        // its own. The label paints second, which puts the number on top of the circle.
        p.end();
        QLabel::paintEvent(e);
    }
};

QHBoxLayout* listRow(QWidget* row) {
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::l, metrics::space::s);
    l->setSpacing(metrics::space::m);
    return l;
}

} // namespace tips_list_sheet_impl

using namespace tips_list_sheet_impl;

ListItemWidget::ListItemWidget(int index, QWidget* content, QWidget* parent) : QWidget(parent), _index(index) {
    // A null content is replaced by an empty widget, so the layout has something to stretch and
    // content() is not null.
    build(content ? content : new QWidget);
}

ListItemWidget::ListItemWidget(int index, const QString& text, QWidget* parent) : QWidget(parent), _index(index) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setObjectName(QStringLiteral("tipsText"));
    l->setWordWrap(true);
    AppTheme::watch(l, [l] { applyTextStyle(l, AppTheme::current().bodyMedium); });
    build(l);
}

// The common end of both constructors. The badge keeps its fixed size and the content takes the
// rest of the width.
void ListItemWidget::build(QWidget* content) {
    setObjectName(QStringLiteral("tipsListItem"));
    auto* row = listRow(this);
    // Indexes count from 0 and badges from 1: index 0 shows "1", and numberText() returns that
    // text.
    _number = new NumberBadge(_index + 1);
    row->addWidget(_number, 0, Qt::AlignVCenter);
    _content = content;
    row->addWidget(content, 1);
}

QString ListItemWidget::numberText() const { return _number->text(); }

TileTipsItemWidget::TileTipsItemWidget(const TileItem& item, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tipsTile"));
    auto* row = listRow(this);
    // Without an image nothing is reserved for it, so the titles of such tiles start at the row's
    // left margin.
    if (item.image) {
        _image = buildSheetImage(*item.image, 32);
        row->addWidget(_image, 0, Qt::AlignVCenter);
    }
    auto* col = new QVBoxLayout;
    col->setSpacing(metrics::space::hair);
    _title = new QLabel(item.title);
    _title->setTextFormat(Qt::PlainText);
    _title->setObjectName(QStringLiteral("tipsTileTitle"));
    _title->setWordWrap(true);
    col->addWidget(_title);
    if (item.subtitle) {
        _subtitle = new QLabel(*item.subtitle);
        _subtitle->setTextFormat(Qt::PlainText);
        _subtitle->setObjectName(QStringLiteral("tipsTileSubtitle"));
        _subtitle->setWordWrap(true);
        col->addWidget(_subtitle);
    }
    row->addLayout(col, 1);
    // One watcher on the row styles both labels. _subtitle is null for an item without one, hence
    // the check.
    AppTheme::watch(this, [this] {
        const ThemeData& t = AppTheme::current();
        applyTextStyle(_title, t.bodyMedium.with(std::nullopt, std::nullopt, 500));
        if (_subtitle) applyTextStyle(_subtitle, t.bodySmall);
    });
}

// Tiles carry no number, so the index is ignored. As a plain function this overload wins over the
// template in the header when the item is a TileItem.
QWidget* buildTipsRow(int, const TileItem& item) { return new TileTipsItemWidget(item); }

// The rows arrive without a parent; adding them to the body's layout hands them to the widget
// tree, and _rows only keeps pointers for rows().
TipsListSheetBase::TipsListSheetBase(Frame f, QList<QWidget*> rows, QWidget* parent)
    : QWidget(parent), _rows(std::move(rows)) {
    setObjectName(QStringLiteral("tipsListSheet"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The header goes into the outer column and not into the scrolling body, so it stays in place
    // while the rows move.
    _header = buildSimpleSheetHeaderWidget(f.title);
    col->addWidget(_header);
    col->addSpacing(metrics::space::m);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("tipsListBody"));
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (QWidget* r : _rows)
        list->addWidget(r);
    list->addSpacing(metrics::space::m);
    // An empty text leaves this button out, while the confirm button below appears for any text
    // that is set, even an empty one.
    if (f.secondText && !f.secondText->isEmpty()) {
        _second = buildSimpleSheetConfirmButtonWidget(*f.secondText, f.onSecond,
                                                      [] { return AppTheme::current().hintColor; });
        _second->setObjectName(QStringLiteral("sheetConfirm"));
        // The tipsRole property, "second" here and "confirm" below, tells the two buttons apart.
        _second->setProperty("tipsRole", QStringLiteral("second"));
        list->addWidget(_second);
    }
    if (f.confirmText) {
        std::function<void()> confirm;
        // The confirm action is given the sheet so that it can close it; onSecond above is passed
        // on as it is and gets no argument.
        if (f.onConfirm) confirm = [this, on = f.onConfirm] { on(this); };
        _confirm = buildSimpleSheetConfirmButtonWidget(*f.confirmText, confirm);
        _confirm->setProperty("tipsRole", QStringLiteral("confirm"));
        // The gap separates two buttons; a lone confirm button already has the spacing after the
        // rows.
        if (_second) list->addSpacing(metrics::space::m);
        list->addWidget(_confirm);
    }
    list->addWidget(buildSafeAreaEmpty());
    _list = new ShrinkScrollArea(body);
    col->addWidget(_list);
}

QSize TipsListSheetBase::sizeHint() const {
    QSize s = QWidget::sizeHint();
    s.setWidth(std::max(s.width(), kTipsSheetPreferredWidth));
    return s;
}
