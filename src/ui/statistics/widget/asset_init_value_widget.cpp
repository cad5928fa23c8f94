/*
 * Builds a fixed row that shows an account's opening amount, laid out once in the constructor and
 * not updated afterwards. The formatted amount is kept in a member, so the label and amountText()
 * give the same string.
 */
#include "ui/statistics/widget/asset_init_value_widget.h"

#include "bean/asset.h"
#include "generated/s.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/text/themed_label.h"
#include "utils/currency_helper.h"
#include "utils/date_utils.h"
#include "utils/zv_money_formatter.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

AssetInitValueWidget::AssetInitValueWidget(std::shared_ptr<const Asset> asset, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("assetInitValue"));
    // Each link may be missing: without an account, its extra data or the stored amount, the row
    // shows 0.
    const double init = asset && asset->extra && asset->extra->initmoney ? *asset->extra->initmoney : 0.0;
    _amount = date_utils::formatMoney(
        init, {.currencySign = CurrencyHelper::getAssetSign(asset != nullptr, asset ? asset->currency : std::nullopt)});
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::l, metrics::space::s);
    row->setSpacing(metrics::space::m);
    row->addWidget(new BillItemTypeDot(-1));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(metrics::space::hair);
    texts->addWidget(themedLabel(S::of().asset_init_value(), textformat::body));
    // Without an account the date line stays, with empty text.
    texts->addWidget(
        themedLabel(asset ? date_utils::time2ShortDate(asset->createtime) : QString(), textformat::bodySmall));
    // The stretch of 1 gives the texts the spare width, which pushes the amount to the far edge.
    row->addLayout(texts, 1);
    auto* amount = themedLabel(_amount, textformat::body.bold(), false);
    // The object names let the row and its amount be found from outside, for instance by a style
    // sheet or findChild.
    amount->setObjectName(QStringLiteral("assetInitAmount"));
    row->addWidget(amount);
}
