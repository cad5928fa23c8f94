#pragma once

#include <QtCore/QString>

struct sqlite3;

namespace zdb {

// The SQL function zv_contains(text, keyword): 1 when the text holds the keyword taken literally,
// ignoring case the way QRegularExpression's case-insensitive match does (Unicode-aware); 0 for a
// NULL text. A value that is neither text nor NULL gives 1, so the caller's own reading decides.
void registerTextFunctions(sqlite3* db);

// The same test in C++.
bool containsIgnoringCase(const QString& text, const QString& keyword);

} // namespace zdb
