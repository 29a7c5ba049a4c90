#!/usr/bin/env python3
"""The values of docs/tuning.md's field tables, taken from the scene data (make docs).

In a section whose heading names a component in backticks ("## The run (`Manager`)"), a row whose
first cell names that component's fields in backticks gets its Value cell from
scenes/GAMEPLAY.json: `jumpPower` one field; `tier0` … `tier5` a run of numbered fields, their
values joined by ", "; `birdsMin/Med/MaxDistance` fields that share their ends, joined by " / ".
With --check nothing is written: the script fails, naming the rows, when the page differs from
the scene data.
usage: tools/docs/tables.py [--check]
"""
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
PAGE = ROOT / "docs" / "tuning.md"
SCENE = ROOT / "scenes" / "GAMEPLAY.json"


def components(objects):
    for o in objects:
        for c in o.get("components", []):
            yield c
        yield from components(o.get("children", []))


def fields_of(cell):
    names = re.findall(r"`([^`]+)`", cell)
    if len(names) == 2 and "…" in cell:  # `tier0` … `tier5`
        a, b = (re.fullmatch(r"(\D+)(\d+)", n) for n in names)
        if a and b and a.group(1) == b.group(1):
            return [f"{a.group(1)}{i}" for i in range(int(a.group(2)), int(b.group(2)) + 1)], ", "
    if len(names) == 1 and "/" in names[0]:  # `birdsMin/Med/MaxDistance`
        parts = names[0].split("/")
        head = re.match(r"[a-z]+", parts[0]).group(0)
        tail = re.search(r"[A-Z][a-z]+$", parts[-1]).group(0)
        middles = [parts[0][len(head):]] + parts[1:-1] + [parts[-1][: -len(tail)]]
        return [head + m + tail for m in middles], " / "
    if len(names) == 1:
        return names, ""
    return [], ""


def shown(v):
    return json.dumps(v) if not isinstance(v, (int, float)) else f"{v:g}"


def main():
    check = "--check" in sys.argv[1:]
    scene = json.loads(SCENE.read_text(encoding="utf-8"))
    by_type = {}
    for c in components(scene["objects"]):
        by_type.setdefault(c.get("type"), c)
    lines = PAGE.read_text(encoding="utf-8").split("\n")
    component, stale = None, []
    for i, line in enumerate(lines):
        heading = re.match(r"#+ .*\(`(\w+)`\)", line)
        if heading:
            component = by_type.get(heading.group(1))
            continue
        if line.startswith("#"):
            component = None
        if component is None or not line.startswith("| `"):
            continue
        cells = line.split(" | ")
        names, joiner = fields_of(cells[0])
        if not names or any(n not in component for n in names):
            continue
        value = joiner.join(shown(component[n]) for n in names)
        if cells[1] != value:
            stale.append(f"docs/tuning.md:{i + 1}: {cells[0][2:]} is {value} in the scene data, "
                         f"{cells[1]} on the page")
            cells[1] = value
            lines[i] = " | ".join(cells)
    if check:
        for s in stale:
            print(s, file=sys.stderr)
        if stale:
            print("make docs writes the scene data's values into the page", file=sys.stderr)
        return 1 if stale else 0
    PAGE.write_text("\n".join(lines), encoding="utf-8")
    for s in stale:
        print(s)
    return 0


if __name__ == "__main__":
    sys.exit(main())
