#pragma once

#include "utils/state/state.h"

#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

class QLabel;
class QStackedLayout;
class ZVPushButtonBase;
class EmptyListHintWidget;

// The four faces of a load: the kit's spinner while loading, the screen's empty text when the
// answer holds nothing, the error with a Retry button, or the content. Bound once to an
// AsyncProvider of a presenter, it follows every change by itself; a failed or refused load
// always leaves the spinner.
class AsyncView : public QWidget {
    Q_OBJECT
public:
    enum class Face { Loading, Empty, Error, Content };

    struct Options {
        std::optional<QString> emptyTitle;
        std::optional<QString> emptyHint; // "No data" when neither is given
        bool emptyImage = false;
        std::function<void()> onRetry; // no Retry button without it
    };
    // Takes the content widget over.
    AsyncView(QWidget* content, Options o, QWidget* parent = nullptr);

    // Follows the provider from now on; isEmpty tells an answer with nothing to show (the empty
    // face) from one with rows. The provider must outlive the view or be destroyed with it.
    template <class T>
    void bind(AsyncProvider<T>& provider, std::function<bool(const T&)> isEmpty = {}) {
        auto apply = [this, &provider, isEmpty] {
            const AsyncValue<T>& v = provider.value();
            if (v.isLoading())
                showLoading();
            else if (v.hasError())
                showError(v.error);
            else if (isEmpty && v.data && isEmpty(*v.data))
                showEmpty();
            else
                showContent();
        };
        QObject::connect(&provider, &StateNode::changed, this, apply);
        apply();
    }

    void showLoading();
    void showEmpty();
    void showError(const QString& message);
    void showContent();

    Face face() const { return _face; }
    QLabel* errorLabel() const { return _errorText; }
    ZVPushButtonBase* retryButton() const { return _retry; }
    EmptyListHintWidget* emptyHint() const { return _empty; }

private:
    void show(Face f);

    Options _o;
    QStackedLayout* _stack = nullptr;
    QWidget* _content = nullptr;
    EmptyListHintWidget* _empty = nullptr;
    QLabel* _errorText = nullptr;
    ZVPushButtonBase* _retry = nullptr;
    Face _face = Face::Loading;
};
