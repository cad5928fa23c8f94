#pragma once

// The result of a pull: how many records it received and whether it failed.
struct PullResult {
    int count = 0;
    bool failed = false;

    static PullResult success(int count) { return PullResult{count, false}; }
    static PullResult fail() { return PullResult{0, true}; }
    bool operator==(const PullResult& o) const { return count == o.count && failed == o.failed; }
};
