#include "utils/log_categories.h"

// Debug lines are off by default; warnings and above are on.
Q_LOGGING_CATEGORY(lcDb, "zelvo.db", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNet, "zelvo.net", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSync, "zelvo.sync", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUi, "zelvo.ui", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCore, "zelvo.core", QtInfoMsg)
