#include "app/StopSignals.hpp"

#include <csignal>

namespace App {
namespace {

volatile std::sig_atomic_t g_signal = 0;
struct sigaction g_previousTerm {};
struct sigaction g_previousInt {};

extern "C" void OnStopSignal(int signal) {
    g_signal = signal;
    // The next one of the same kind does what it always does.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
}

} // namespace

StopSignals::StopSignals() {
    g_signal = 0;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, &g_previousTerm);
    sigaction(SIGINT, &action, &g_previousInt);
}

StopSignals::~StopSignals() {
    sigaction(SIGTERM, &g_previousTerm, nullptr);
    sigaction(SIGINT, &g_previousInt, nullptr);
}

bool StopSignals::Requested() {
    return g_signal != 0;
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
