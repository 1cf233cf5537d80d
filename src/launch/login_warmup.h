// The player's first login runs code that nothing in the run has run yet:
// the JSON reader, the launch settings, the text conversions of the
// launcher's arguments. Run once ahead, while the player reads the login
// page, they cost the login itself a few tenths of a millisecond less.
#pragma once

// Runs the login path on a sample payload, up to the launcher's start and
// without it: nothing is written, nothing started, nothing kept.
void WarmLoginPath();

// WarmLoginPath once the windows are idle; the first call of a run only.
void WarmLoginPathSoon();
