#!/usr/bin/env python3
"""Prints the folders of src/ that include each other round in a circle.

A folder is a top folder of src/ (ui/popups counts as ui), or under src/platform/ one of its
own folders (platform/render, platform/backends). Each cycle is printed as one strongly
connected group of folders, with the include lines that point from one member to another.
Exit status 1 when there is a cycle, else 0.
"""
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def folder_of(path):
    parts = path.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        return "platform/" + parts[1]
    return parts[0] if len(parts) > 1 else "."


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    edges = defaultdict(lambda: defaultdict(list))
    for dirpath, _, files in os.walk(root):
        for name in sorted(files):
            if not name.endswith((".hpp", ".cpp", ".h")):
                continue
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, root).replace(os.sep, "/")
            src = folder_of(rel)
            with open(full, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m or not os.path.exists(os.path.join(root, m.group(1))):
                        continue
                    dst = folder_of(m.group(1))
                    if dst != src:
                        edges[src][dst].append(f"{rel}:{number}")
    # Tarjan's strongly connected components.
    index, low, stack, on, groups = {}, {}, [], set(), []
    nodes = sorted(set(edges) | {d for s in edges for d in edges[s]})

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in edges[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in nodes:
        if v not in index:
            visit(v)
    for group in groups:
        print("cycle: {" + ", ".join(group) + "}")
        for s in group:
            for d in sorted(edges[s]):
                if d in group:
                    sites = edges[s][d]
                    print(f"  {s} -> {d}: {', '.join(sites[:4])}" + (" …" if len(sites) > 4 else ""))
    if not groups:
        print("no cycles")
    return 1 if groups else 0


if __name__ == "__main__":
    sys.exit(main())
