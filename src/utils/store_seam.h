#pragma once

// Operations the server makes (a refund, a reimbursement) store its answer locally afterwards.
// Tests stop such an operation between the two, as a kill there would: while set, the answer is
// dropped unstored and the operation reports failure.
namespace store_seam {

inline bool& dropAnswerForTest() {
    static bool drop = false;
    return drop;
}

inline bool dropsAnswer() { return dropAnswerForTest(); }

} // namespace store_seam
