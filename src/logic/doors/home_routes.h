#pragma once

#include "bean/filter/date_filter.h"
#include "core/global/root_hooks.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <optional>

class QWidget;
namespace QCoro {
template <typename T>
class Task;
}

// The screens the home page reaches, registered by their own areas from installScreenParts():
// the pages of the menu keys (shown in the right pane, or opened over the home on phones), the
// slots the home lists fill, and the openers of single screens. Whatever is not registered is
// left out of the home page (never shown disabled).
namespace home_routes {

// ---- Pages by menu key ("assets", "budgets", "baoxiao", "search", "cards", "install_repeat",
// "saving_plan", "feedback", "settings", "stats").
struct PageArgs {
    std::optional<DateFilter> period; // the drawer's budgets take the home period
    bool inPager = false;             // the phone frame's tab page: the frame owns its bar
};
using PageFactory = std::function<QWidget*(const PageArgs&)>;
void registerPage(const QString& key, PageFactory factory);
bool hasPage(const QString& key);
// A new page of the key, or nullptr when none is registered.
QWidget* buildPage(const QString& key, const PageArgs& args = {});
// Opens the page of the key over the home page; false when none is registered (or no pusher is).
bool openPage(QWidget* context, const QString& key, const PageArgs& args = {});
// How openPage pushes a page over its context: the navigator's push, installed by the wiring
// point. Kept by resetForTest, which empties only the routes.
using PagePusher = std::function<void(QWidget* context, QWidget* page)>;
void setPagePusher(PagePusher pusher);

// ---- Slots of the home lists: "pc_dashboard", "pc_bill_list", "mobile_bill_list".
// What the home frames ask of the bill list in a slot (found on the slot's widget).
class HomeBillList {
public:
    virtual ~HomeBillList() = default;
    virtual bool isEmpty() const = 0;
    virtual QCoro::Task<void> refreshDataAndStartSync(bool forceSync) = 0;
    virtual void scrollToTop() = 0;
};
// What the phone frame asks of the asset page on its tab.
class HomeAssetList {
public:
    virtual ~HomeAssetList() = default;
    virtual QCoro::Task<void> doRefresh(bool force) = 0;
};
using SlotFactory = std::function<QWidget*()>;
void registerSlot(const QString& slot, SlotFactory factory);
QWidget* buildSlot(const QString& slot); // nullptr when none is registered
// Header cards of the home lists by their row code (the budget card, 19).
void registerCard(int code, SlotFactory factory);
QWidget* buildCard(int code); // nullptr when none is registered

// ---- Openers of single screens.
struct BillEntryOptions {
    int initType = 0;
    std::optional<qint64> billTime;          // seconds
    std::optional<qint64> initAssetId;       // the account the new bill starts on
    std::optional<qint64> transferInAssetId; // a transfer's receiving account
};
using BillEntryOpener = std::function<void(QWidget* context, const BillEntryOptions&)>;
// The bill entry; without an opener of its own it is RootHooks::openBillEntry.
void setBillEntryOpener(BillEntryOpener opener);
bool hasBillEntry();
// False when no opener is set; the caller then goes to the root view's door.
bool openBillEntryHere(QWidget* context, const BillEntryOptions& options);
// A template so that the context reaches the root view's door as the QObject it is, in the
// caller, which knows its widget type.
template <class Context>
void openBillEntry(Context* context, const BillEntryOptions& options = {}) {
    if (!openBillEntryHere(context, options)) RootHooks::openBillEntry(context, options.initType);
}

using StatisticsOpener = std::function<void(QWidget* context, const std::optional<DateFilter>& period)>;
// The statistics page; without an opener of its own it is RootHooks::openBillStat.
void setStatisticsOpener(StatisticsOpener opener);
bool hasStatistics();
// False when no opener is set; the caller then goes to the root view's door.
bool openStatisticsHere(QWidget* context, const std::optional<DateFilter>& period);
template <class Context>
void openStatistics(Context* context, const std::optional<DateFilter>& period) {
    if (!openStatisticsHere(context, period)) RootHooks::openBillStat(context);
}

using CalendarOpener = std::function<void(QWidget* context, int year, int month)>;
void setCalendarOpener(CalendarOpener opener);
bool hasCalendar();
void openCalendar(QWidget* context, int year, int month);

// Screens opened without arguments: "book_list", "login", "profile", "asset_add",
// "hidden_assets", "asset_groups".
using Opener = std::function<void(QWidget* context)>;
void registerOpener(const QString& key, Opener opener);
bool hasOpener(const QString& key);
bool open(QWidget* context, const QString& key);

// ---- The keys the screens ask for, each filled by the program's wiring.
struct Keys {
    QStringList pages;
    QStringList slotKeys;
    QList<int> cards;
    QStringList openers;
};
const Keys& keys();
// Every expected key and single opener by name ("page:stats", "billEntry", ...), with whether it
// is filled; the single openers without the root view's doors.
void forEachSlot(const std::function<void(const QString& name, bool filled)>& fn);

void resetForTest();

} // namespace home_routes
