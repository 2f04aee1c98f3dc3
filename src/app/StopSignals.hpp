#pragma once

namespace App {

/// SIGTERM and SIGINT ask the run to end in order (services disposed, so the achievements are
/// written, the preferences flushed, the summary printed) instead of killing it. main() installs
/// the handlers before it does anything else, and they stay until the process exits, so a
/// signal at any moment is a request: one that comes during start-up is kept and ends the run
/// right after start-up, and one that comes while the run is ending is ignored. The main loop
/// polls Requested() before each frame. Main thread, apart from the handler.
///
/// A second signal of the same kind kills at once, as usual, only where that was asked for
/// (SetSecondKills: a window run, for a player whose game does not answer) and only until the
/// run has begun to end (BeginShutdown): from then on nothing can cut the writing short.
/// The handlers restart interrupted system calls, so a write under way is not failed by one.
class StopSignals {
public:
    /// Installs the handlers for the rest of the process. Again later: no change.
    static void Install();
    /// Whether a second signal of the kind already received kills (off until set).
    static void SetSecondKills(bool kills);
    /// The run has begun to end: every later SIGTERM and SIGINT is ignored.
    static void BeginShutdown();

    /// True once a signal has come.
    static bool Requested();
    /// The number of the first signal that came, 0 before one.
    static int Signal();
    /// "SIGTERM" or "SIGINT", for the log; empty before a signal.
    static const char* Name();
};

} // namespace App
