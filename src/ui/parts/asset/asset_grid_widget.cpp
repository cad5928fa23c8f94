/*
 * Lays out the asset chooser as a column of sections, each holding a grid of tappable cells, with
 * a coloured band between them. The AssetGridWidget constructor builds everything in one pass from
 * its Options. A tapped cell hands its asset to onTap, or std::nullopt for the "none" choice,
 * while a section of kind Empty becomes an invitation that calls onAdd. With an arrow group in the
 * options, cells and empty views are registered there as they are created.
 */
#include "ui/parts/asset/asset_grid_widget.h"

#include "generated/s.h"
#include "ui/parts/asset/choose_asset_sheet_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/focus/arrow_focus_group.h"
#include "ui/widget/text/themed_label.h"
#include "utils/currency_helper.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace asset_grid_widget_impl {

constexpr int kIconSize = 32;
constexpr int kEmptyImage = 80;
constexpr int kGridSpacing = 2;
constexpr int kBand = metrics::space::s;

// The band between two sections, in the page colour.
QWidget* band() {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("assetGridBand"));
    w->setFixedHeight(kBand);
    // Needed for the Window colour to be painted; a plain child widget would let its parent show
    // through.
    w->setAutoFillBackground(true);
    AppTheme::watch(w, [w] {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, AppTheme::current().canvasColor);
        w->setPalette(pal);
    });
    return w;
}

} // namespace asset_grid_widget_impl

// Without an asset the cell stands for "no account": it takes the fixed text and picture and has
// no amount line, so _amount is not set here.
AssetGridItemWidget::AssetGridItemWidget(const std::optional<Asset>& asset, std::function<void()> onTap,
                                         QWidget* parent)
    : ZVTapRow(parent), _asset(asset) {
    setObjectName(QStringLiteral("assetGridCell"));
    // Never squeezed below its lines: the sheet scrolls instead.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setBackground(QColor(Qt::transparent));
    setCorners(RoundCorners{double(metrics::radius::m), double(metrics::radius::m), double(metrics::radius::m),
                            double(metrics::radius::m)});
    setOnTap(std::move(onTap));
    const QString name = asset ? asset->name : S::of().choose_asset_none();
    setAccessibleName(name);
    // The label below may cut a long name short; the tooltip still gives it in full.
    setToolTip(name);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::xs, metrics::space::s, metrics::space::xs, metrics::space::s);
    col->setSpacing(metrics::space::xs);
    const int icon = asset_grid_widget_impl::kIconSize;
    if (asset)
        col->addWidget(new AssetIconWidget(asset, icon), 0, Qt::AlignHCenter);
    else
        col->addWidget(new AssetPictureView(QStringLiteral("assets/icons/ic_asset_none.svg"), QSize(icon, icon)), 0,
                       Qt::AlignHCenter);
    auto* label = new ElidedLabel(name);
    label->setObjectName(QStringLiteral("assetGridName"));
    label->setAlignment(Qt::AlignCenter);
    bindText(label, textformat::bodySmall.in(TextColor::Main));
    col->addWidget(label);
    if (asset) {
        // A credit account shows the result of getMoneyWithInstalment; the other types show money
        // as stored. Either is formatted in the asset's own currency.
        const double money = asset->type == Asset::Credit ? asset->getMoneyWithInstalment() : asset->money;
        _amount = CurrencyHelper::getAssetMoneyFormat(money, asset->currency);
        QLabel* amount = fitLabel(_amount, textformat::caption);
        amount->setObjectName(QStringLiteral("assetGridAmount"));
        amount->setAlignment(Qt::AlignCenter);
        col->addWidget(amount);
    }
}

// The whole block is one tap target: picture, tip and the "add" line are plain content of the row,
// and a tap on the row runs onAdd. It is returned without a parent, and the constructor's layout
// takes it over.
QWidget* AssetGridWidget::buildEmptyView(std::function<void()> onAdd) {
    const S& s = S::of();
    auto* row = new ZVTapRow;
    row->setObjectName(QStringLiteral("chooseAssetEmpty"));
    row->setBackground(QColor(Qt::transparent));
    row->setAccessibleName(s.choose_asset_empty_tips());
    row->setOnTap(std::move(onAdd));
    auto* col = new QVBoxLayout(row);
    col->setContentsMargins(metrics::space::l, metrics::space::xl, metrics::space::l, metrics::space::xl);
    col->setSpacing(metrics::space::s);
    col->addWidget(
        new AssetPictureView(QStringLiteral("assets/guide/no_data.svg"),
                             QSize(asset_grid_widget_impl::kEmptyImage, asset_grid_widget_impl::kEmptyImage)),
        0, Qt::AlignHCenter);
    QLabel* tips = themedLabel(s.choose_asset_empty_tips(), textformat::bodySmall, true);
    tips->setAlignment(Qt::AlignCenter);
    col->addWidget(tips);
    QLabel* add = themedLabel(QStringLiteral("+ 添加新账户"), textformat::button, false);
    add->setObjectName(QStringLiteral("chooseAssetEmptyAdd"));
    add->setAlignment(Qt::AlignCenter);
    col->addWidget(add);
    return row;
}

AssetGridWidget::AssetGridWidget(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("assetGrid"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // At least 1, because the cell positions below divide by it.
    const int columns = std::max(1, _o.columns);
    // A copy for the cells to capture, so their callbacks do not reach back into this widget's
    // options.
    auto tap = _o.onTap;
    for (int si = 0; si < _o.sections.size(); ++si) {
        const ChooseAssetGridSection& sec = _o.sections[si];
        // Bands go between sections only: three sections get two, with none above the first or
        // below the last.
        if (si > 0) col->addWidget(asset_grid_widget_impl::band());
        if (sec.kind == ChooseAssetItem::Empty) {
            QWidget* empty = buildEmptyView(_o.onAdd);
            if (_o.arrows) _o.arrows->add(empty);
            col->addWidget(empty);
            continue;
        }
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("assetGridSection"));
        auto* bl = new QVBoxLayout(box);
        bl->setContentsMargins(metrics::space::m, metrics::space::s, metrics::space::m, metrics::space::s);
        bl->setSpacing(metrics::space::s);
        // A title shows only for a custom group that has one. _titles records just those, so it
        // can be shorter than the list of sections.
        if (sec.isCustomGroup && !sec.title.isEmpty()) {
            QLabel* title = themedLabel(sec.title, textformat::bodySmall.in(TextColor::Main).bold(), false);
            title->setObjectName(QStringLiteral("assetGridTitle"));
            bl->addWidget(title);
            _titles << sec.title;
        }
        QList<std::optional<Asset>> cells;
        // A None section has exactly one cell, the empty choice, and its assets are not read.
        // Other kinds get one cell for each asset.
        if (sec.kind == ChooseAssetItem::None) {
            cells << std::nullopt;
        } else {
            for (const Asset& a : sec.assets)
                cells << a;
        }
        // Reached by a section that is neither Empty nor None and has no assets. The box must
        // still be added to the column before continuing, or it would stay without a parent and
        // never be shown.
        if (cells.isEmpty()) {
            QLabel* error = themedLabel(QStringLiteral("Error"), textformat::body.in(TextColor::Error), false);
            bl->addWidget(error);
            col->addWidget(box);
            continue;
        }
        auto* grid = new QGridLayout;
        grid->setSpacing(asset_grid_widget_impl::kGridSpacing);
        // Equal stretch on every column, even those without a cell, keeps cell widths alike across
        // sections: two assets in a grid of four take about a quarter each instead of half.
        for (int c = 0; c < columns; ++c)
            grid->setColumnStretch(c, 1);
        for (int i = 0; i < cells.size(); ++i) {
            const std::optional<Asset> a = cells[i];
            // The callback holds its own copy of the asset, since cells is gone once the
            // constructor has finished.
            auto* cell = new AssetGridItemWidget(a, [tap, a] {
                if (tap) tap(a);
            });
            if (_o.arrows) _o.arrows->add(cell);
            // Fills row by row: with 4 columns, index 5 lands in row 1, column 1, both counted
            // from 0.
            grid->addWidget(cell, i / columns, i % columns);
        }
        bl->addLayout(grid);
        col->addWidget(box);
    }
}

// The cells are children of their section boxes and not of the grid itself, so this depends on
// findChildren searching recursively, which is its default.
QList<AssetGridItemWidget*> AssetGridWidget::cells() const { return findChildren<AssetGridItemWidget*>(); }
