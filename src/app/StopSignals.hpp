#pragma once

namespace App {

/// While one exists, SIGTERM and SIGINT ask the run to end in order (services disposed, so the
/// achievements are written, and the preferences flushed) instead of killing it: the main loop
/// polls Requested() after each frame. A second signal of the same kind kills at once, as
/// usual, for a run that does not come to its end. The previous handlers come back when it goes.
/// One at a time; main thread.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    /// True once a signal has come.
    static bool Requested();
    /// "SIGTERM" or "SIGINT", for the log; empty before a signal.
    static const char* Name();
};

} // namespace App
