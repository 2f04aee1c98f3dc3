#include "app/StopSignals.hpp"

#include <csignal>

namespace App {
namespace {

volatile std::sig_atomic_t g_signal = 0;
volatile std::sig_atomic_t g_secondKills = 0;
volatile std::sig_atomic_t g_shuttingDown = 0;
bool g_installed = false;

extern "C" void OnStopSignal(int signal) {
    if (g_signal == 0) {
        g_signal = signal;
        return;
    }
    if (g_signal == signal && g_secondKills != 0 && g_shuttingDown == 0) {
        // The run did not answer the first one: this one does what it always does.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(signal, &fallback, nullptr);
        raise(signal);
    }
}

} // namespace

void StopSignals::Install() {
    if (g_installed) {
        return;
    }
    g_installed = true;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    // While one handler runs the other signal waits, so the two never race for g_signal.
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGINT);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A parent may have started the program with them blocked: one sent before the handlers
    // were there is then waiting, and comes now, as a request like any other.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
}

void StopSignals::SetSecondKills(bool kills) {
    g_secondKills = kills ? 1 : 0;
}

void StopSignals::BeginShutdown() {
    g_shuttingDown = 1;
}

bool StopSignals::Requested() {
    return g_signal != 0;
}

int StopSignals::Signal() {
    return g_signal;
}

const char* StopSignals::Name() {
    switch (g_signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    default:
        return "";
    }
}

} // namespace App
