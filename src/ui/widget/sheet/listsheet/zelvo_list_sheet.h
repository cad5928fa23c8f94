#pragma once

#include "ui/base/base_state.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "utils/crash/detach.h"

#include <QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <functional>
#include <optional>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QAbstractItemView;
class QScrollArea;
class QVBoxLayout;
class QLabel;
class RefreshListView;

namespace zelvo_list_sheet_impl {
class SheetRows;
}

// The non-typed part of every list sheet: title, list, empty state and loading indicator.
// Short sheets (a few dozen items) build a widget per row (buildRow); a sheet whose buildDelegate
// gives a delegate shows its items as the rows of a model painted by it (rowData), for lists of
// any length.
class AbsListSheetBase : public BasePage {
    Q_OBJECT
public:
    struct Common {
        std::optional<QString> title;
        std::optional<QString> subTitle;
        bool shrinkWrap = false;
        std::optional<QString> emptyHint;
    };

    bool loading() const { return _loading; }
    QWidget* emptyView() const { return _empty; }
    QWidget* loadingView() const { return _loadingView; }
    QWidget* titleView() const { return _title; }
    QScrollArea* scrollArea() const { return _scroll; }
    // The shown rows, without the bottom spacer; none when the rows are painted.
    QList<QWidget*> rowWidgets() const;
    // The painted rows: their model and view; null for widget rows.
    QAbstractItemModel* rowsModel() const;
    QAbstractItemView* rowsView() const;

    QSize sizeHint() const override;
    // The same at a given width (a dialog asks this): rows that wrap grow it.
    int heightForWidth(int w) const override;

protected:
    AbsListSheetBase(Common c, bool needLoad, QWidget* parent);

    virtual QList<ActionItem> buildActions() { return {}; }
    virtual QWidget* buildTitle(const QString& title, const std::optional<QString>& subTitle);
    virtual QWidget* buildEmptyPlaceHolder();
    virtual QWidget* buildLoading();
    virtual int itemCount() const = 0;
    virtual QWidget* buildRow(int index) = 0;
    // Painted rows: a delegate (the sheet owns it) turns the sheet to a model of its items; the
    // model answers rowData for them, and a click on a row calls rowClicked.
    virtual QAbstractItemDelegate* buildDelegate() { return nullptr; }
    virtual QVariant rowData(int index, int role) const;
    virtual void rowClicked(int index) { Q_UNUSED(index); }

    void setLoading(bool v);
    // Builds the rows again from the items.
    void rebuild();
    bool needLoad() const { return _needLoad; }
    void onStart() override;
    virtual void startLoading() = 0;

private:
    void buildFrame();
    QWidget* buildPaintedRows(QAbstractItemDelegate* delegate);
    Common _c;
    bool _needLoad;
    bool _loading = true;
    bool _framed = false;
    QWidget* _title = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _rowsBox = nullptr;
    QVBoxLayout* _rows = nullptr;
    QWidget* _empty = nullptr;
    QWidget* _loadingView = nullptr;
    zelvo_list_sheet_impl::SheetRows* _model = nullptr;
    RefreshListView* _list = nullptr;
};

// What a list sheet is opened with.
template <class Item>
struct AbsListSheetWidget {
    std::function<void(const Item&, int)> onSelect;
    std::optional<QString> title;
    std::optional<QString> subTitle;
    bool shrinkWrap = false;
    std::optional<QString> emptyHint;
    std::optional<QList<Item>> data; // preset rows: nothing is loaded
};

// Local rows first, then the server when needRefresh says so; results that come after the
// sheet closed are dropped.
template <class Item>
class AbsListSheetState : public AbsListSheetBase {
public:
    explicit AbsListSheetState(AbsListSheetWidget<Item> w, QWidget* parent = nullptr)
        : AbsListSheetBase({w.title, w.subTitle, w.shrinkWrap, w.emptyHint}, !w.data.has_value(), parent),
          _widget(std::move(w)) {}

    const AbsListSheetWidget<Item>& widget() const { return _widget; }
    const QList<Item>& items() const { return _items; }

    // Runs the loading order again.
    QCoro::Task<void> loadData() {
        QPointer<AbsListSheetBase> self(this);
        setLoading(true);
        std::optional<QList<Item>> local = co_await loadDataFromLocal();
        if (!self) co_return;
        const bool refresh = co_await needRefresh(local);
        if (!self) co_return;
        setLoading(refresh);
        if (!refresh) co_return;
        std::optional<QList<Item>> remote = co_await loadFromAPI();
        if (!self) co_return;
        setLoading(false);
        onGetData(remote);
    }

protected:
    virtual QCoro::Task<std::optional<QList<Item>>> loadFromDB() = 0;
    virtual QCoro::Task<bool> needRefresh(std::optional<QList<Item>> local) = 0;
    virtual QCoro::Task<std::optional<QList<Item>>> loadFromAPI() = 0;
    virtual QWidget* buildItem(const Item& item, int index) = 0;

    QCoro::Task<std::optional<QList<Item>>> loadDataFromLocal() {
        QPointer<AbsListSheetBase> self(this);
        std::optional<QList<Item>> local = co_await loadFromDB();
        if (self) onGetData(local);
        co_return local;
    }

    // Takes a loaded list (none is ignored); a sheet may filter it before handing it on.
    virtual void onGetData(const std::optional<QList<Item>>& list) {
        if (!list) return;
        _items = *list;
        rebuild();
    }

    int itemCount() const override { return int(_items.size()); }
    QWidget* buildRow(int index) override { return buildItem(_items.at(index), index); }

    void startLoading() override {
        if (needLoad()) {
            QPointer<AbsListSheetBase> self(this);
            QTimer::singleShot(0, this, [this, self] {
                if (self) detach(loadData(), "list sheet rows");
            });
        } else {
            _items = _widget.data.value_or(QList<Item>());
            setLoading(false);
            rebuild();
        }
    }

private:
    AbsListSheetWidget<Item> _widget;
    QList<Item> _items;
};

// A sheet of texts. Up to kWidgetRows options (and any with an itemBuilder) are widget rows;
// a longer list is painted rows of a model.
class SimpleOptionListSheet : public AbsListSheetState<QString> {
    Q_OBJECT
public:
    static constexpr int kWidgetRows = 40;
    enum Role { SubtitleRole = Qt::UserRole + 1, ImageRole, SelectedRole };

    struct Options {
        QStringList options;
        std::optional<QStringList> subtitles;
        std::optional<QStringList> images;
        std::function<QWidget*(int)> itemBuilder;
        int selectedIndex = -1;
        int imageSize = 32;
    };
    SimpleOptionListSheet(AbsListSheetWidget<QString> w, Options o, QWidget* parent = nullptr);

protected:
    QCoro::Task<std::optional<QList<QString>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<QString>>) override;
    QCoro::Task<std::optional<QList<QString>>> loadFromAPI() override;
    QWidget* buildItem(const QString& item, int index) override;
    QAbstractItemDelegate* buildDelegate() override;
    QVariant rowData(int index, int role) const override;
    void rowClicked(int index) override;

private:
    Options _o;
};
