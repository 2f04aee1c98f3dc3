#pragma once

namespace App {

/// `busbay replay ...`: the words after the program's name start with `replay`.
bool IsReplayCommand(int argc, char** argv);

/// `busbay replay FILE [flags]` plays a replay (headless: its summary printed) in a throw-away
/// data folder; `busbay replay export --level ID [--bus N] --out FILE` copies a kept replay
/// out; `busbay replay import FILE [--force]` checks a replay and keeps it. Returns the exit
/// code: 0 done; 1 a data folder problem (nothing kept to export, a file that can't be
/// written); 2 bad usage or a file that is not a good replay (a message naming FILE:LINE).
int RunReplayCommand(int argc, char** argv);

} // namespace App
