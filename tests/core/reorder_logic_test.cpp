#include "ui/widget/reorder/reorder_logic.h"

#include <gtest/gtest.h>

TEST(ReorderLogic, MovedPutsTheItemAtItsNewIndex) {
    const QStringList abc{"A", "B", "C"};
    EXPECT_EQ(reorder::moved(abc, 0, 2), (QStringList{"B", "C", "A"}));
    EXPECT_EQ(reorder::moved(abc, 2, 0), (QStringList{"C", "A", "B"}));
    EXPECT_EQ(reorder::moved(abc, 1, 1), abc);
    EXPECT_EQ(reorder::moved(abc, -1, 1), abc);
    EXPECT_EQ(reorder::moved(abc, 0, 3), abc);
}

TEST(ReorderLogic, TargetCountsTheOtherRowsWhoseCentreIsAbove) {
    const QList<int> hs{48, 48, 96};
    struct Case {
        int from;
        double center;
        int want;
    } cases[] = {
        {0, 24, 0}, {0, 71, 0}, {0, 73, 1}, {0, 145, 2}, {0, 999, 2}, {2, 0, 0}, {2, 60, 1}, {1, 24, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reorder::targetIndex(hs, c.from, c.center), c.want) << c.from << " at " << c.center;
}

TEST(ReorderLogic, SlotTopsLayTheRowsOutInTheTentativeOrder) {
    const QList<int> hs{40, 50, 60};
    EXPECT_EQ(reorder::slotTops(hs, 0, 2), (QList<int>{110, 0, 50}));
    EXPECT_EQ(reorder::slotTops(hs, 2, 0), (QList<int>{60, 100, 0}));
    EXPECT_EQ(reorder::slotTops(hs, -1, -1), (QList<int>{0, 40, 90}));
}
