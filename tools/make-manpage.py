#!/usr/bin/env python3
"""Writes the manual page busbay.6 from the README, so the two always say the same: the command
line and its flags, the script actions, the exit codes and the player's files are the README's
own sections, turned into roff.

    python3 tools/make-manpage.py README.md VERSION OUT.6
"""
import re
import sys


def section(lines, title, own_only=False):
    """The lines under the heading `title` (any level), up to the next heading of that level or
    above (with `own_only`, up to any heading: without its subsections)."""
    for i, line in enumerate(lines):
        m = re.match(r"(#+) (.*)", line)
        if m and m.group(2).strip() == title:
            level = len(m.group(1))
            body = []
            for rest in lines[i + 1:]:
                n = re.match(r"(#+) ", rest)
                if n and (own_only or len(n.group(1)) <= level):
                    break
                body.append(rest)
            return body
    sys.exit(f"make-manpage: the README has no section '{title}'")


def blocks(lines):
    """Paragraphs, tables and fenced code of a section, in order: (kind, lines)."""
    out, i = [], 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("```"):
            j = i + 1
            while j < len(lines) and not lines[j].startswith("```"):
                j += 1
            out.append(("code", lines[i + 1:j]))
            i = j + 1
        elif line.startswith("|"):
            j = i
            while j < len(lines) and lines[j].startswith("|"):
                j += 1
            out.append(("table", lines[i:j]))
            i = j
        elif line.strip() and not line.startswith("#"):
            j = i
            while j < len(lines) and lines[j].strip() and not lines[j].startswith(("|", "```", "#")):
                j += 1
            out.append(("text", lines[i:j]))
            i = j
        else:
            i += 1
    return out


def escape(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    # Anything beyond ASCII by its Unicode name, which every groff reads.
    return "".join(c if ord(c) < 128 else f"\\[u{ord(c):04X}]" for c in text)


def inline(text):
    """Markdown inline marks as roff: `code` bold, *em* italic, links as their text."""
    parts = re.split(r"(`[^`]*`)", text)
    out = []
    for part in parts:
        if part.startswith("`") and part.endswith("`") and len(part) > 1:
            out.append("\\fB" + escape(part[1:-1]) + "\\fR")
        else:
            part = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", part)
            part = escape(part)
            part = re.sub(r"\*\*([^*]+)\*\*", r"\\fB\1\\fR", part)
            part = re.sub(r"(?<![\w*])\*([^*]+)\*(?![\w*])", r"\\fI\1\\fR", part)
            out.append(part)
    line = "".join(out)
    # A line starting with a dot or an apostrophe would be read as a request.
    return re.sub(r"^([.'])", r"\\&\1", line)


def cells(row):
    row = row.strip().strip("|")
    return [c.strip() for c in re.split(r"(?<!\\)\|", row)]


def render(kind, lines, out):
    if kind == "code":
        out.append(".PP\n.nf\n.RS 4")
        out.extend(inline("`" + l + "`") if l.strip() else "" for l in lines)
        out.append(".RE\n.fi")
    elif kind == "text":
        # One roff line per paragraph or list item, so a `code` span may cross the README's lines.
        items = []
        for l in lines:
            l = l.strip()
            if l.startswith("- ") or not items:
                items.append(l)
            else:
                items[-1] += " " + l
        out.append(".PP")
        for item in items:
            if item.startswith("- "):
                out.append(".IP \\(bu 2")
                item = item[2:]
            out.append(inline(item))
    else:
        for row in lines[2:]:  # the header and the rule
            c = cells(row)
            out.append(".TP")
            out.append(inline(c[0]))
            out.append(inline(" ".join(c[1:])))


def main():
    readme, version, target = sys.argv[1:4]
    lines = open(readme, encoding="utf-8").read().splitlines()
    out = [
        '.\\" The manual page of busbay, written from its README by tools/make-manpage.py.',
        f'.TH BUSBAY 6 "" "busbay {escape(version)}" "Games"',
        ".SH NAME",
        "busbay \\- a single\\-player, top\\-down bus parking game",
        ".SH SYNOPSIS",
    ]
    command_line = blocks(section(lines, "Command line", own_only=True))
    render(*command_line[0], out)
    out.append(".SH DESCRIPTION")
    intro = blocks(lines[1:next(i for i, l in enumerate(lines) if l.startswith("## "))])
    for block in intro:
        render(*block, out)
    out.append(".SH OPTIONS")
    for block in command_line[1:]:
        render(*block, out)
    for title, heading in [("Exit codes", "EXIT STATUS"), ("Signals", "SIGNALS"), ("Replays", "REPLAYS"),
                           ("Input scripts", "SCRIPT ACTIONS"), ("Controls", "CONTROLS"),
                           ("Install", "INSTALLED FILES"), ("The player's data", "FILES")]:
        out.append(".SH " + heading)
        for block in blocks(section(lines, title)):
            render(*block, out)
    with open(target, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


main()
