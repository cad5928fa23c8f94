#pragma once

#include "bean/tag.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// What the currency manager shows of its presenter's loads.
class ICurrencyManageView {
public:
    virtual ~ICurrencyManageView() = default;
    virtual void onGetCurrencyList(const std::optional<QList<Currency>>& list, bool finished) = 0;
    virtual void onSearch(const QList<Currency>& list) = 0;
};

// The currency list: local rows, the download behind the 30-minute gate, search and the chosen
// flag. The sheets own one without a view.
class CurrencyManagePresenterImpl : public QObject {
    Q_OBJECT
public:
    explicit CurrencyManagePresenterImpl(ICurrencyManageView* view = nullptr, QObject* parent = nullptr);

    QList<Currency> loadFromDB() const;
    QList<Currency> listSelected() const;
    static QCoro::Task<std::optional<QList<Currency>>> loadFromAPI();
    static bool needRefreshData();
    bool needRefresh() const { return needRefreshData(); }
    // Chosen currencies first, then by code.
    static void sortList(QList<Currency>& list);

    QCoro::Task<void> startRefresh(bool force);
    // Lists the rows whose code or name contains the text; a repeat of the last text is ignored.
    QCoro::Task<void> search(QString text);
    // The field was cleared: the next text searches again, even a repeat.
    void clearSearch() { _lastSearch.reset(); }
    void setSelect(const Currency& currency) const;

private:
    ICurrencyManageView* _view;
    std::optional<QString> _lastSearch;
};
