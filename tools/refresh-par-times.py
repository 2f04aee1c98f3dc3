#!/usr/bin/env python3
"""Sets every level's par time in the catalogue to the autopilot's winning time.

For each level of every season the collection lists, the autopilot plays the level headless with
the first bus (`busbay --headless --level ID --autopilot`, in a throw-away data folder) and the
won run's play time, rounded to whole seconds, is written as the level's "_parTime" in
assets/catalogue/levels/ID.json. A level the autopilot does not win keeps its file as it is and
makes the tool exit with code 1. Run it after changing a level (after a build):

    python3 tools/refresh-par-times.py [--busbay build/release/busbay]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
ASSETS = os.path.join(ROOT, "assets")


def read_asset(asset_id):
    with open(os.path.join(ASSETS, asset_id + ".json"), encoding="utf-8") as f:
        return json.load(f)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--busbay", default=os.path.join(ROOT, "build", "release", "busbay"),
                        help="the built program (default: build/release/busbay)")
    args = parser.parse_args()
    if not os.access(args.busbay, os.X_OK):
        print(f"refresh-par-times: no program at {args.busbay!r}; build first (make build)", file=sys.stderr)
        return 2

    failed = False
    collection = read_asset("installers/CollectionInstaller")["fields"]
    for season in collection["_levelSeasons"]:
        for level_id in read_asset(season)["fields"]["_levels"]:
            level = read_asset(level_id)
            save_id = level["fields"]["_saveId"]
            with tempfile.TemporaryDirectory(prefix="busbay-par-") as data:
                run = subprocess.run([args.busbay, "--headless", "--assets", ASSETS, "--data-dir", data,
                                      "--level", save_id, "--autopilot"], capture_output=True, text=True)
            lines = run.stdout.strip().splitlines()
            summary = json.loads(lines[-1]) if run.returncode == 0 and lines else {}
            if summary.get("result") != "won":
                print(f"refresh-par-times: {save_id}: the autopilot did not win: {run.stderr.strip()}",
                      file=sys.stderr)
                failed = True
                continue
            par = int(round(summary["time"]))
            if level["fields"].get("_parTime") != par:
                level["fields"]["_parTime"] = par
                with open(os.path.join(ASSETS, level_id + ".json"), "w", encoding="utf-8") as f:
                    json.dump(level, f, indent=2)
                    f.write("\n")
            print(f"{save_id}: par {par // 60}:{par % 60:02d}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
