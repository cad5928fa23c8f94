#pragma once

#include <QtCore/QStringList>
#include <functional>

class Asset;
class Bill;
class Book;
class Tag;
class QWidget;

// Pages of other areas that the bill rows and the detail sheet open. Each stays empty until its
// area installs it; a row or action whose door is empty shows no arrow and takes no tap (the
// editors say "Not Supported" instead).
struct BillDoors {
    std::function<void(const QWidget*, const Bill& bill, bool isCopy)> submitBill; // the bill entry page
    std::function<void(const QWidget*, const Bill&)> newRefund;
    std::function<void(const QWidget*, const Bill&)> editRefund;
    std::function<void(const QWidget*, const Bill&)> appendDebt;
    std::function<void(const QWidget*, const Bill&)> packPage; // a reimbursement pack (type 22)
    std::function<void(const QWidget*)> bxManage;              // the reimbursement management page
    std::function<void(const QWidget*, const Bill&)> categoryStat;
    std::function<void(const QWidget*, const Bill&)> memberStat;
    std::function<void(const QWidget*, const Tag&)> tagStat;
    std::function<void(const QWidget*, int tab)> repeatTasks; // 0 installments, 1 recurring
    std::function<void(const QWidget*, const Asset&)> assetDetails;
    std::function<void(const QWidget*, const QStringList& keys, int index)> imagePreview;
    // The single-choice book picker: its title, the book shown selected (-2: none) and what a
    // tapped book does (the sheet is there to close).
    std::function<void(const QWidget*, const QString& title, qint64 selectedId,
                       std::function<void(const Book&, QWidget* sheet)> onSelect)>
        chooseBook;

    // Each member by name, with whether it is filled (the doors test walks them all).
    template <class F>
    void forEachSlot(F&& f) const {
        f("submitBill", bool(submitBill));
        f("newRefund", bool(newRefund));
        f("editRefund", bool(editRefund));
        f("appendDebt", bool(appendDebt));
        f("packPage", bool(packPage));
        f("bxManage", bool(bxManage));
        f("categoryStat", bool(categoryStat));
        f("memberStat", bool(memberStat));
        f("tagStat", bool(tagStat));
        f("repeatTasks", bool(repeatTasks));
        f("assetDetails", bool(assetDetails));
        f("imagePreview", bool(imagePreview));
        f("chooseBook", bool(chooseBook));
    }
};

BillDoors& billDoors();
