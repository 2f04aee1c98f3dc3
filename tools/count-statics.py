#!/usr/bin/env python3
"""Lists the process-wide mutable objects of the game's and the engine's code.

Reads the symbols of the build's object files (`nm -C --format=sysv`) for the sources under
src/ (not the tests' or the benchmarks'), keeps the defined objects in writable sections
(.data, .bss and their thread-local kinds; not .rodata, not .data.rel.ro), and prints them by
layer: the engine (src/platform/), the game (the other game folders) and the program (src/app/).
A guard variable marks its object as initialized on first use (a function-local or an inline
static); an object whose own name is UPPER_CASE is a constant built at start-up (the house
spelling of constants) and is listed apart, not counted. Third-party symbols (std, nlohmann, CLI11) are left out.

Usage: tools/count-statics.py [BUILD_DIR]   (default build/release)
"""

import pathlib
import re
import subprocess
import sys

THIRD_PARTY = ("std::", "__gnu_cxx::", "nlohmann::", "CLI::", "__cxxabiv1::", "DW.ref.")
WRITABLE = re.compile(r"^\.(data|bss|tdata|tbss)(\.|$)")
NOT_STATE = ("vtable for ", "typeinfo for ", "typeinfo name for ", "VTT for ", "construction vtable for ")


def layer_of(source: str) -> str:
    if source.startswith("platform/"):
        return "engine"
    if source.startswith("app/"):
        return "program"
    return "game"


def own_name(symbol: str) -> str:
    # The last name after `::`, outside template arguments and parameter lists.
    depth = 0
    cut = 0
    for i, ch in enumerate(symbol):
        if ch in "<(":
            depth += 1
        elif ch in ">)":
            depth -= 1
        elif ch == ":" and depth == 0 and i + 1 < len(symbol) and symbol[i + 1] == ":":
            cut = i + 2
    name = symbol[cut:]
    return re.sub(r"\[abi:[^\]]*\]", "", name)


def symbols(obj: pathlib.Path):
    out = subprocess.run(["nm", "-C", "--format=sysv", str(obj)], check=True, capture_output=True,
                         text=True).stdout
    for line in out.splitlines():
        parts = [p.strip() for p in line.split("|")]
        if len(parts) < 7 or parts[2] in ("U", "") or parts[3] != "OBJECT":
            continue
        if WRITABLE.match(parts[6]):
            # A weak or unique definition (a template's or an inline static) is in every file
            # that uses it; the strong one names the file that owns it.
            yield parts[0], parts[2] not in ("u", "V", "v", "W", "w"), parts[2] in ("b", "d")


def main() -> int:
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/release")
    objects = [o for o in sorted((build / "CMakeFiles").glob("*/src/**/*.o"))
               if not o.parts[-1].startswith(("busbay_tests", "busbay_bench"))
               and o.relative_to(build / "CMakeFiles").parts[0] not in ("busbay_tests.dir", "busbay_bench.dir")]
    if not objects:
        print(f"no object files under {build}/CMakeFiles/*/src: build first", file=sys.stderr)
        return 2
    # Keyed by (name, file) for a file's own objects (two files may each have one of a name),
    # by (name, None) for objects the linker merges.
    state = {}  # key -> (layer, source, owned)
    constants = {}
    guarded = set()
    for obj in objects:
        source = str(obj.relative_to(build / "CMakeFiles")).split("/src/", 1)[1].removesuffix(".o")
        for name, strong, local in symbols(obj):
            if name.startswith(THIRD_PARTY) or name.startswith(NOT_STATE):
                continue
            if name.startswith("guard variable for "):
                guarded.add((name.removeprefix("guard variable for "), source if local else None))
                continue
            key = (name, source if local else None)
            target = constants if re.fullmatch(r"[A-Z][A-Z0-9_]*", own_name(name)) else state
            # Without a strong definition, the file named after the symbol's class owns it.
            stem = pathlib.PurePath(source).stem
            owns = strong or re.search(rf"\b{re.escape(stem)}(<[^:]*>)?::", name) is not None
            if key not in target or (owns and not target[key][2]):
                target[key] = (layer_of(source), source, owns)
    for table in (state, constants):
        for key, (l, source, owns) in list(table.items()):
            if not owns:
                # An inline or template static with no file of its own: placed by its namespace.
                name = key[0]
                where = "engine" if name.startswith("Engine::") else "program" if name.startswith("App::") else "game"
                table[key] = (where, "(inline)", False)
    print(f"{len(state)} process-wide mutable objects "
          f"({', '.join(f'{sum(1 for v in state.values() if v[0] == l)} {l}' for l in ('engine', 'game', 'program'))})")
    for layer in ("engine", "game", "program"):
        for (name, own), (l, source, _) in sorted(state.items(), key=lambda kv: (kv[1][1], kv[0][0])):
            if l == layer:
                kind = "initialized on first use" if (name, own) in guarded else "static"
                print(f"  {layer:7} {source}: {name} ({kind})")
    print(f"{len(constants)} constants built at start-up (not counted)")
    for (name, _), (l, source, _) in sorted(constants.items(), key=lambda kv: (kv[1][1], kv[0][0])):
        print(f"  {l:7} {source}: {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
