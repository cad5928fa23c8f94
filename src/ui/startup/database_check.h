#pragma once

class QWidget;

// A moment after the first frame, checks the database file; when it is damaged, stops the sync
// and offers a repair in a dialog that only its button closes.
namespace DatabaseCheck {

inline constexpr int kDelayMs = 1500;

void schedule(QWidget* context, int delayMs = kDelayMs);
// The check itself: true when the file was found damaged and the dialog opened.
bool run(QWidget* context);

} // namespace DatabaseCheck
