#pragma once

#include "bean/asset_type.h"
#include "ui/widget/reorder/sort_page.h"

#include <QtCore/QHash>

// Every card of the user in the wallet's order, sorted by drag. Save sends the order, stores it
// and tells the wallet; a refused order keeps the page on the user's order with Save.
class CardSortPage : public SortPage {
    Q_OBJECT
public:
    explicit CardSortPage(bool asDialog, QWidget* parent = nullptr);
    // A dialog with a close button on desktop windows, else a pushed page.
    static void open(const QWidget* context);
    QList<Card> cards() const;

protected:
    QStringList loadKeys() override;
    QWidget* buildRow(const QString& key) override;
    QCoro::Task<bool> send(QStringList order) override;

private:
    QHash<QString, Card> _byKey;
};
