#pragma once

namespace App {

/// `busbay daily [--date YYYY-MM-DD] [--out DIR] [--assets DIR]`: makes the day's lot (today's
/// UTC date without --date), proven by the autopilot with every bus, and writes it as ordinary
/// level files below DIR (the current folder without --out): `scenes/Daily-DATE.json` and
/// `catalogue/levels/daily-DATE.json`, then one JSON line on stdout describing it. `argv[1]` is
/// "daily". 0 when written; 1 when a file can't be written, the assets are broken or no seed of
/// the day gives a lot every bus wins; 2 for a bad date or flag.
int RunDailyCommand(int argc, char** argv);

/// The one-line description of the command in `busbay --help`.
constexpr const char* DAILY_HELP =
    "Write the daily lot of a date (--date YYYY-MM-DD, default today in UTC) as level files below "
    "--out DIR (default: the current folder)";

} // namespace App
