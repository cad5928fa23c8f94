#pragma once

#include "ui/base/base_state.h"
#include "ui/parts/bill/batch/bill_batch_modify_logic.h"

#include <QtCore/QHash>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QWidget;
class ZVListTile;

// Changes book, category, remark, tags, time or flag of every selected bill at once. Every row
// starts "Unchanged"; a tap opens its picker, a long press clears it.
class BillBatchModifyPage : public BasePage, public IBillBatchModifyView {
    Q_OBJECT
public:
    enum class Field { Book, Category, Remark, Tags, Time, Flag };

    BillBatchModifyPage(int count, QList<Bill> bills, QWidget* parent = nullptr);
    ~BillBatchModifyPage() override;

    BillBatchModifyPresenter& presenter() { return *_presenter; }
    // Null for the tags row while tags are off.
    ZVListTile* row(Field f) const { return _rows.value(int(f)); }
    QLabel* valueLabel(Field f) const { return _values.value(int(f)); }
    QLineEdit* remarkField() const { return _remark; }

    void onChooseBook();
    void onChooseCategory();
    void onChooseTags();
    void onChooseTime();
    void onChooseFlag();
    // The row's long press: clears a chosen value with its toast; nothing when unchanged.
    void clearField(Field f);
    void refresh();

    void showCategoryRequired() override;
    void askCode(QString title, QString msgPrefix, std::function<void()> onConfirmed) override;
    void showLoading() override;
    void closeLoading() override;
    void closePage() override;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void onStart() override;

private:
    ZVListTile* buildRow(Field f, const QString& title, QWidget* value, std::function<void()> onTap);
    void clearAllFocus();
    void showMultipleTypes(const QString& message);

    std::unique_ptr<BillBatchModifyPresenter> _presenter;
    QHash<int, ZVListTile*> _rows;
    QHash<int, QLabel*> _values;
    QLineEdit* _remark = nullptr;
    QWidget* _tagChips = nullptr;
    std::function<void()> _closeLoading;
};
