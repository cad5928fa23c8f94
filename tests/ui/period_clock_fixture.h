#pragma once

#include "utils/clock.h"
#include "utils/date_utils.h"

#include <QtCore/QDateTime>
#include <gtest/gtest.h>

// Period tests run on 20 May 2026 at 10:37, with English date labels.
class PeriodClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setFixed(QDateTime(QDate(2026, 5, 20), QTime(10, 37)));
        date_utils::setFormatLocale("en_US");
    }
    void TearDown() override {
        Clock::reset();
        date_utils::setFormatLocale({});
    }
};
