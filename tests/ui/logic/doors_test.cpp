/*
 * Checks that the UI's registries of callbacks are complete: the wiring leaves no slot empty, the
 * walk over the slots names a gap, and the key and member lists which those checks rest on miss
 * nothing. The registries outlive a single test, so the fixture installs the services first and
 * the test that empties slots fills them again. Member lists are compared with a count taken from
 * the type at compile time, which catches a member added to a struct but not to its walk.
 */
#include "logic/doors/asset_doors.h"
#include "logic/doors/bill_doors.h"
#include "logic/doors/bill_entry_parts.h"
#include "logic/doors/bill_sheet_doors.h"
#include "logic/doors/book_doors.h"
#include "logic/doors/budget_openers.h"
#include "logic/doors/doors.h"
#include "logic/doors/feedback_doors.h"
#include "logic/doors/home_parts.h"
#include "logic/doors/home_routes.h"
#include "logic/doors/picker_doors.h"
#include "logic/doors/settings_doors.h"
#include "logic/doors/stat_doors.h"
#include "logic/doors/stat_parts.h"
#include "ui/home_page/leftside/left_side_logic.h"
#include "ui/services.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace doors_test_impl {

// The slots the walk finds empty, by name.
QStringList emptySlots() {
    QStringList out;
    doors::forEachSlot([&](const QString& name, bool filled) {
        if (!filled) out << name;
    });
    return out;
}

// The number of members of an aggregate: the most values it can be brace-initialised with.
struct AnyField {
    // Has no body because it is named only inside a requires expression, which is never evaluated.
    // It lets one placeholder stand for a member of whatever type.
    template <class T>
    operator T() const;
};
template <class T, class... Fields>
constexpr std::size_t fieldCount() {
    // Offers one more initialiser per step and stops at the first number the type rejects. With
    // two members, one and two placeholders compile and three do not, so the step holding two
    // returns 2.
    if constexpr (requires { T{Fields{}..., AnyField{}}; })
        return fieldCount<T, Fields..., AnyField>();
    else
        return sizeof...(Fields);
}

template <class Door>
std::size_t listed(const Door& door) {
    // Counts filled and empty slots alike, so the result does not depend on what has been wired.
    std::size_t n = 0;
    door.forEachSlot([&](const char*, bool) { ++n; });
    return n;
}

} // namespace doors_test_impl

using namespace doors_test_impl;

// The program's wiring as main() runs it.
class DoorsTest : public ::testing::Test {
protected:
    void SetUp() override { installServices(); }
};

TEST_F(DoorsTest, TheProgramsWiringFillsEverySlot) {
    // A non-fatal failure per name lets one run report the whole list of gaps.
    for (const QString& name : emptySlots())
        ADD_FAILURE() << name.toStdString() << " is left empty";
}

TEST_F(DoorsTest, ASlotLeftEmptyIsNamed) {
    const struct {
        const char* name;
        std::function<void()> empty;
    } cases[] = {
        {"BillDoors.bxManage", [] { billDoors().bxManage = nullptr; }},
        {"HomeParts.welcomeCard", [] { homeParts().welcomeCard = nullptr; }},
        {"home_routes.page:stats", [] { home_routes::registerPage("stats", {}); }},
        {"home_routes.card:19", [] { home_routes::registerCard(19, {}); }},
        {"home_routes.opener:login", [] { home_routes::registerOpener("login", {}); }},
        {"budget_openers.flaggedBills", [] { budget_openers::setOpenFlaggedBills({}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Refills the slot the previous case emptied. Without it the second case would find two
        // names where one is expected.
        installScreenParts();
        ASSERT_TRUE(emptySlots().isEmpty());
        c.empty();
        EXPECT_EQ(emptySlots(), QStringList{c.name});
    }
    // The last case leaves its slot empty, and later tests share the registries.
    installScreenParts();
}

// A menu key missing from the expected pages would never be checked.
TEST(Doors, EveryMenuKeyIsAnExpectedPage) {
    using left_side_logic::MenuForm;
    // Opens the conditions that could hide an entry: signed in, switch on, and any page asked
    // about reported as registered.
    const left_side_logic::MenuInputs everything{
        .signedIn = true, .baoxiaoSwitch = true, .registered = [](const QString&) { return true; }};
    for (MenuForm form : {MenuForm::Desktop, MenuForm::Tablet, MenuForm::Drawer}) {
        for (const left_side_logic::MenuEntry& e : left_side_logic::entries(form, everything))
            if (e.key != "bills") EXPECT_TRUE(home_routes::keys().pages.contains(e.key)) << e.key.toStdString();
    }
}

// A member missing from its door's list would never be checked.
TEST(Doors, EachDoorListsEveryMember) {
    EXPECT_EQ(listed(assetDoors()), fieldCount<AssetDoors>());
    EXPECT_EQ(listed(billDoors()), fieldCount<BillDoors>());
    EXPECT_EQ(listed(BillEntryParts::instance()), fieldCount<BillEntryParts>());
    EXPECT_EQ(listed(billSheetDoors()), fieldCount<BillSheetDoors>());
    EXPECT_EQ(listed(bookDoors()), fieldCount<BookDoors>());
    EXPECT_EQ(listed(feedbackDoors()), fieldCount<FeedbackDoors>());
    EXPECT_EQ(listed(homeParts()), fieldCount<HomeParts>());
    EXPECT_EQ(listed(pickerDoors()), fieldCount<PickerDoors>());
    EXPECT_EQ(listed(settingsDoors()), fieldCount<SettingsDoors>());
    EXPECT_EQ(listed(statDoors()), fieldCount<StatDoors>());
    EXPECT_EQ(listed(statParts()), fieldCount<StatParts>());
}
