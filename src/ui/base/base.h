#pragma once

#include "ui/base/navigator.h"

#include <QCoroTask>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <functional>
#include <optional>

class QAbstractScrollArea;

// Opening pages, sheets and dialogs; amount colours; scrolling to the top.

// Pushes a full-size page on the context's navigator; does not wait.
void gotoPage(const QWidget* context, QWidget* page, const QString& routeName = {});
// Pushes the batch-modify page under the route name "batch_modify_page".
void gotoPageWithRouteName(const QWidget* context, QWidget* batchModifyPage);
inline constexpr auto kBatchModifyRouteName = "batch_modify_page";
// The widget a link target opens its page from: the context when it is a widget, else the active
// window, else the first visible window with a navigator; nullptr when there is none.
const QWidget* linkContext(QObject* context);

// Completes with what the page passed when it was popped; nothing when it closed without one.
QCoro::Task<std::optional<QVariant>> gotoPage4Variant(const QWidget* context, QWidget* page, QString routeName = {});

template <class T>
QCoro::Task<std::optional<T>> gotoPage4Result(const QWidget* context, QWidget* page, QString routeName = {}) {
    std::optional<QVariant> v = co_await gotoPage4Variant(context, page, std::move(routeName));
    if (!v || !v->isValid() || !v->template canConvert<T>()) co_return std::nullopt;
    co_return v->template value<T>();
}

struct BillColorOptions {
    bool isDark = false;
};
// Colours an amount by bill type; the per-user "moneycolor" switch swaps the spending and income
// colours.
QColor getBillColor(const QWidget* context, int billType, const BillColorOptions& o = {});
// Where getBillColor reads the "moneycolor" switch (the user's settings, set at the wiring
// point); on while none is set.
void setMoneyColorSwitch(std::function<bool()> isOn);

// The right chevron at 20 px, in the colour or the hint colour.
QWidget* buildArrowIndicator(const QWidget* context, std::optional<QColor> color = std::nullopt);

// Animates the list back to offset 0; does nothing for a list that is not built.
void commonScrollToTop(QAbstractScrollArea* area);
