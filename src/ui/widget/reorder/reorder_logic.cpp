/*
 * Pure index and pixel arithmetic for a drag: targetIndex picks the landing index, and slotTops
 * stacks the rows in that order.
 */
#include "ui/widget/reorder/reorder_logic.h"

namespace reorder {

// Heights 40, 40, 40 with from 0 and centerY 70 give 1: only centre 60 counts.
int targetIndex(const QList<int>& heights, int from, double centerY) {
    int above = 0;
    int top = 0;
    for (int i = 0; i < heights.size(); ++i) {
        const double center = top + heights[i] / 2.0;
        if (i != from && center < centerY) ++above;
        top += heights[i];
    }
    return above;
}

QList<int> slotTops(const QList<int>& heights, int from, int to) {
    QList<int> order;
    for (int i = 0; i < heights.size(); ++i)
        order << i;
    order = moved(order, from, to);
    QList<int> tops(heights.size(), 0);
    int top = 0;
    for (int index : order) {
        tops[index] = top;
        top += heights[index];
    }
    return tops;
}

} // namespace reorder
