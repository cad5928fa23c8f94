#pragma once

#include "bean/asset.h"
#include "logic/asset/asset_stat_logic.h"

#include <QtCore/QObject>
#include <QtCore/QString>

namespace QCoro {
template <typename T>
class Task;
}

// What the debt and loan list asks of its page.
class DebtLoanHomeView {
public:
    virtual ~DebtLoanHomeView() = default;
    virtual void _updateList(const QList<Asset>& list) = 0;
    virtual bool isPageShown() const = 0;
};

// The header figures of the open list.
struct DebtLoanHeaderFigures {
    Money left;                  // still to pay or to receive
    Money total;                 // the principals
    double share;                // repaid share, 0 to 1
    int items;                   // every row, counted or not
    QString percentText() const; // "37.50%"
};

// The debts (51) or loans (52) of one status, local first; the server when the list is empty,
// its gate expired, or the user pulled.
class DebtLoanHomePresenterImpl : public QObject {
    Q_OBJECT
public:
    DebtLoanHomePresenterImpl(DebtLoanHomeView* view, int stype, int status, QObject* parent = nullptr);

    QCoro::Task<void> loadList(bool byUser);

    // The model the page shows, and its header.
    static void fill(AssetStat& stat, const QList<Asset>& list, bool finished);
    static DebtLoanHeaderFigures header(const AssetStat& stat, bool debt);

private:
    QList<Asset> _loadFromDB() const;
    QString _getRefreshTimeKey() const;

    DebtLoanHomeView* _view;
    int _stype;
    int _status;
};
