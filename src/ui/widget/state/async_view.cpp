/*
 * Switches one area between a loading spinner, an empty hint, an error text and the caller's
 * content. All four pages are built up front and stay in a stack, so a switch only changes the
 * visible page and the content widget keeps its state. Loading is the page shown first.
 */
#include "ui/widget/state/async_view.h"

#include "generated/s.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/button/zv_button_secondary.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/text/themed_label.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

AsyncView::AsyncView(QWidget* content, Options o, QWidget* parent)
    : QWidget(parent), _o(std::move(o)), _content(content) {
    setObjectName(QStringLiteral("asyncView"));
    _stack = new QStackedLayout(this);

    auto* loading = new QWidget;
    loading->setObjectName(QStringLiteral("asyncLoading"));
    auto* ll = new QVBoxLayout(loading);
    ll->addWidget(new ActivityIndicator(metrics::size::spinner), 0, Qt::AlignCenter);
    _stack->addWidget(loading);

    _empty = new EmptyListHintWidget({.title = _o.emptyTitle, .hint = _o.emptyHint, .showImage = _o.emptyImage});
    _stack->addWidget(_empty);

    auto* error = new QWidget;
    error->setObjectName(QStringLiteral("asyncError"));
    auto* el = new QVBoxLayout(error);
    el->setContentsMargins(metrics::space::xl, metrics::space::xxl, metrics::space::xl, metrics::space::xxl);
    el->setSpacing(metrics::space::l);
    // This stretch and the one after the button keep the text and button centred vertically.
    el->addStretch(1);
    _errorText = themedLabel(QString(), textformat::body.in(TextColor::Hint));
    _errorText->setObjectName(QStringLiteral("asyncErrorText"));
    _errorText->setAlignment(Qt::AlignCenter);
    el->addWidget(_errorText);
    if (_o.onRetry) {
        _retry = new ZVSecondaryButton(S::of().common_retry(), [this] {
            if (_o.onRetry) _o.onRetry();
        });
        _retry->setObjectName(QStringLiteral("asyncRetry"));
        _retry->setAccessibleName(S::of().common_retry());
        el->addWidget(_retry, 0, Qt::AlignHCenter);
    }
    el->addStretch(1);
    _stack->addWidget(error);

    // A blank widget stands in for missing content, so the fourth page exists in any case.
    if (!_content) _content = new QWidget;
    _stack->addWidget(_content);
    _stack->setCurrentIndex(0);
}

// The face's number is used as the page index, so the order of its values must match the order in
// which the constructor adds the pages: loading, empty, error, content.
void AsyncView::show(Face f) {
    _face = f;
    _stack->setCurrentIndex(int(f));
}

void AsyncView::showLoading() { show(Face::Loading); }

void AsyncView::showEmpty() { show(Face::Empty); }

void AsyncView::showError(const QString& message) {
    // An empty message falls back to the general network error text, so the error page is not left
    // blank.
    _errorText->setText(message.isEmpty() ? S::of().network_error_retry() : message);
    show(Face::Error);
}

void AsyncView::showContent() { show(Face::Content); }
