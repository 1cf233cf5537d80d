// WebKit ends the whole process with a fatal GLib error when one of its
// helper processes dies before it has handed over its process id
// ("readPIDFromPeer: Unexpected short read from PID socket"): a page's
// process that its sandbox kills at once, or one that cannot start at all.
// That lies inside WebKit and cannot be caught. The shell watches for those
// lines so that it can say what happened and, when the page runs in the
// sandbox, remember that the sandbox fails here: the next start then runs
// the page without it (RememberWebSandboxFails).
#pragma once

// Whether a fatal message of WebKit's says that a helper process died
// before it handed over its process id.
bool SaysHelperDiedAtStart(const char* message);

// Installs the watch, once, before WebKit starts a process: a handler for
// the fatal messages of GLib's default log domain, which passes every one
// on to GLib's default handler.
void WatchForHelperDeathAtStart();
