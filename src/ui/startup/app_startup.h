#pragma once

#include <QtCore/QStringList>

#include <QtCore/QString>

#include <optional>

class HomeWindow;
class RootView;

namespace app_startup {

// A launch while another instance serves this data folder hands that instance its call and
// ends: gives the exit code then (0; 1 for an automatic recording the instance refused, whose
// message goes to the standard error; 2 for arguments it does not understand). None: this launch
// becomes the instance.
std::optional<int> forwardToRunningInstance(const QStringList& arguments);

// Whether the data folder takes a new file (it does not when read-only or on a full disk): the
// reason when not. Writes nothing that stays.
std::optional<QString> dataFolderProblem(const QString& dir);
// The dialog that names the folder and the reason; gives the exit code (1). With
// ZELVO_STARTUP_PROBE=1 its text is printed and it closes at its first frame.
int showDataFolderDialog(const QString& dir, const QString& reason);

// The program's own icon (its hicolor sizes 16 to 256), set on every window; the desktop entry's
// name, so that a desktop matches the windows with the entry.
void applyWindowIcon();

// The services before any window, in order: settings, the signed-in user, the launch time, number
// separators, device information, the crash catcher, SQLite, the feedback client (not awaited),
// the texts, the current book.
void _init();

// The root view with its state in the window; the single-instance socket and the native
// channel; then this launch's own call.
RootView* buildRoot(HomeWindow* window, const QStringList& arguments);
// The exit code this launch's own call asks for when the program ends: 1 when it was a printed
// automatic recording that was refused, else 0.
int launchCallExitCode();

// With ZELVO_STARTUP_PROBE=1: prints the milliseconds from process start to the first frame
// and quits. With ZELVO_STARTUP_PROBE=home: the first frame, then (signed in) the first paint
// after the home's bills of the period came in ("home painted after <ms> ms"), and quits.
void armStartupProbe(HomeWindow* window);

} // namespace app_startup
