#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"
#include "ui/theme/metrics.h"

#include "generated/s.h"
#include "ui/assets/icon_view.h"
#include "ui/base/decorations.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/widget/image/cached_network_image.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

AbsListSheetBase::AbsListSheetBase(Common c, bool needLoad, QWidget* parent)
    : BasePage(parent), _c(std::move(c)), _needLoad(needLoad) {
    setObjectName(QStringLiteral("listSheet"));
}

void AbsListSheetBase::buildFrame() {
    if (_framed) return;
    _framed = true;
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget;
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (_c.title) {
        _title = buildTitle(*_c.title, _c.subTitle);
        col->addWidget(_title);
    }
    _scroll = new QScrollArea;
    _scroll->setObjectName(QStringLiteral("listSheetList"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _rowsBox = new QWidget;
    _rows = new QVBoxLayout(_rowsBox);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(0);
    _scroll->setWidget(_rowsBox);
    _rowsBox->setAutoFillBackground(false); // setWidget turns it on; the sheet's colour shows through
    _scroll->viewport()->setAutoFillBackground(false);
    col->addWidget(_scroll, 1);
    grid->addWidget(column, 0, 0);
    _empty = buildEmptyPlaceHolder();
    grid->addWidget(_empty, 0, 0, Qt::AlignCenter);
    _loadingView = buildLoading();
    grid->addWidget(_loadingView, 0, 0, Qt::AlignCenter);
}

QWidget* AbsListSheetBase::buildTitle(const QString& title, const std::optional<QString>& subTitle) {
    return new SheetTitleWidget({title, subTitle, nullptr, buildActions()});
}

QWidget* AbsListSheetBase::buildEmptyPlaceHolder() {
    auto* empty = new EmptyListHintWidget({.hint = _c.emptyHint, .showImage = true});
    empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    return empty;
}

QWidget* AbsListSheetBase::buildLoading() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("listSheetLoading"));
    box->setFixedSize(32, 32);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new ActivityIndicator(10), 0, Qt::AlignCenter);
    return box;
}

void AbsListSheetBase::onStart() {
    buildFrame();
    rebuild();
    startLoading();
}

void AbsListSheetBase::setLoading(bool v) {
    _loading = v;
    if (_loadingView) _loadingView->setVisible(_needLoad && _loading);
}

QList<QWidget*> AbsListSheetBase::rowWidgets() const {
    QList<QWidget*> l;
    if (!_rows) return l;
    for (int i = 0; i < _rows->count() - 1; ++i)
        if (QWidget* w = _rows->itemAt(i)->widget()) l << w;
    return l;
}

void AbsListSheetBase::rebuild() {
    buildFrame();
    while (QLayoutItem* it = _rows->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete it;
    }
    const int n = itemCount();
    for (int i = 0; i < n; ++i)
        if (QWidget* w = buildRow(i)) _rows->addWidget(w);
    auto* spacer = new QWidget; // the bottom safe area
    spacer->setObjectName(QStringLiteral("safeAreaSpacer"));
    spacer->setFixedHeight(0);
    _rows->addWidget(spacer);
    if (!_c.shrinkWrap) _rows->addStretch(1);
    _empty->setVisible(n == 0);
    _loadingView->setVisible(_needLoad && _loading);
    updateGeometry();
}

QSize AbsListSheetBase::sizeHint() const {
    QSize s = BasePage::sizeHint();
    if (_c.shrinkWrap && _rowsBox) {
        const int titleH = _title ? _title->sizeHint().height() : 0;
        s.setHeight(titleH + _rowsBox->sizeHint().height());
    }
    return s.expandedTo(QSize(320, 120));
}

SimpleOptionListSheet::SimpleOptionListSheet(AbsListSheetWidget<QString> w, Options o, QWidget* parent)
    : AbsListSheetState<QString>(std::move(w), parent), _o(std::move(o)) {}

QCoro::Task<std::optional<QList<QString>>> SimpleOptionListSheet::loadFromDB() { co_return _o.options; }

QCoro::Task<bool> SimpleOptionListSheet::needRefresh(std::optional<QList<QString>>) { co_return false; }

QCoro::Task<std::optional<QList<QString>>> SimpleOptionListSheet::loadFromAPI() { co_return std::nullopt; }

namespace {

class OptionRow : public QWidget {
public:
    OptionRow(std::function<void()> onTap) : _onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("optionRow"));
        setCursor(Qt::PointingHandCursor);
        AppTheme::watch(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(AppTheme::current().dividerColor, 0.5));
        p.drawLine(QPointF(0, 0.25), QPointF(width(), 0.25));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (rect().contains(e->position().toPoint()) && _onTap) _onTap();
    }

private:
    std::function<void()> _onTap;
};

} // namespace

QWidget* SimpleOptionListSheet::buildItem(const QString& item, int index) {
    if (_o.itemBuilder) return _o.itemBuilder(index);
    auto select = widget().onSelect;
    auto* row = new OptionRow([select, item, index] {
        if (select) select(item, index);
    });
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(metrics::space::l, metrics::space::rowVertical, metrics::space::l,
                          metrics::space::rowVertical);
    l->setSpacing(metrics::space::m);
    if (_o.images && !_o.images->isEmpty()) {
        auto* img = new CachedNetworkImage(_o.images->value(index), {.box = QSize(_o.imageSize, _o.imageSize)});
        img->setObjectName(QStringLiteral("optionImage"));
        img->setFixedSize(_o.imageSize, _o.imageSize);
        l->addWidget(img);
    }
    auto* col = new QVBoxLayout;
    col->setSpacing(metrics::space::hair);
    auto* text = new QLabel(item);
    text->setObjectName(QStringLiteral("optionText"));
    col->addWidget(text);
    QLabel* sub = nullptr;
    if (_o.subtitles && index < _o.subtitles->size()) {
        sub = new QLabel(_o.subtitles->at(index));
        sub->setObjectName(QStringLiteral("optionSubtitle"));
        col->addWidget(sub);
    }
    l->addLayout(col, 1);
    if (index == _o.selectedIndex) {
        auto* check = new IconView({.glyph = QStringLiteral("check_circle"),
                                    .size = metrics::size::icon,
                                    .role = QStringLiteral("secondary")});
        check->setObjectName(QStringLiteral("optionCheck"));
        l->addWidget(check);
    }
    AppTheme::watch(row, [text, sub] {
        const ThemeData& t = AppTheme::current();
        applyTextStyle(text, t.bodyMedium.with(std::nullopt, 14));
        if (sub) applyTextStyle(sub, t.bodySmall);
    });
    return row;
}
