#!/usr/bin/python3
"""The balance report says what it plots: a small set of made-up bot lines through report.py.

Checks that runs the frame budget stopped are censored (not counted as ended), that each target
gives its n and an interval, that the two players' dive lengths are shares over the same bins,
that the hearts panels share their scale, and that a comparison with earlier runs is in the page.
Skips (status 77) where matplotlib is missing.
"""
import json
import os
import sys
import tempfile

try:
    import matplotlib  # noqa: F401
except ImportError:
    print("matplotlib is missing (tools/deps.sh balance): skipped")
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
# The report sits beside this test.
sys.path.insert(0, HERE)
import report  # noqa: E402

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def run(policy, seed, height, ended="hearts", dives=None):
    dives = dives or [{"end": "splash", "frames": 90}] * (height // 17)
    return {"seed": seed, "policy": policy, "dives": len(dives), "height": height,
            "hearts_lost": {"bird_medium": 3}, "frames": 60 * 40, "ended": ended,
            "dive_log": dives, "diamonds": 2,
            "hearts_lost_by_tier": {"1": {"bird_medium": 1 if policy == "novice" else 3}}}


# Skilled: every run stopped by the budget at 1050 m — none of them ended.
skilled = [run("skilled", s, 1050, ended="frame budget") for s in range(40)]
novice = [run("novice", s, 51, dives=[{"end": "splash", "frames": 60 + s}] * 3 +
              [{"end": "bird_medium", "frames": 30}]) for s in range(30)]
policies = report.by_policy(skilled + novice)

# Censored runs keep the curve up: nobody is known to have stopped.
check(report.survival(skilled, [0, 500, 1050])[-1] == 1.0,
      "a run stopped by the frame budget is counted as ended on the survival curve")
mixed = [run("skilled", 1, 100), run("skilled", 2, 300, ended="frame budget"),
         run("skilled", 3, 500)]
# One of three ends at 100; of the two left, the one stopped at 300 leaves without ending;
# the last ends at 500.
check(abs(report.survival(mixed, [101])[0] - 2 / 3) < 1e-9, "survival after the first end")
check(abs(report.survival(mixed, [400])[0] - 2 / 3) < 1e-9, "a censored run is no loss")
check(report.survival(mixed, [501])[0] == 0.0, "survival after the last end")

goals = report.targets(policies)
for g in goals:
    check("n" in g, f"{g['target']}: no n")
    lo, hi = g.get("interval", (None, None))
    check(lo is not None and lo <= g["figure"] <= hi, f"{g['target']}: no interval around it")
ended = next(g for g in goals if "loses its hearts" in g["target"])
check(ended["figure"] == 0 and not ended["met"], "the censored runs counted as ended")

with tempfile.TemporaryDirectory() as out:
    pics = report.figures(policies, out)
    for name in pics.values():
        check(os.path.getsize(os.path.join(out, name)) > 0, f"{name} not drawn")

    # The plots themselves, drawn again into figures kept open.
    import matplotlib.pyplot as plt
    saved = plt.close
    kept = []
    plt.close = lambda fig=None: kept.append(fig)
    try:
        report.figures(policies, out)
    finally:
        plt.close = saved
    by_title = {}
    for fig in kept:
        for ax in fig.axes:
            by_title[ax.get_title()] = ax
    dive = next(ax for t, ax in by_title.items() if t.startswith("Dive length"))
    check("share of dives" in dive.get_ylabel(), "the dive length's axis")
    for container in dive.containers:
        heights = [p.get_height() for p in container.patches]
        check(abs(sum(heights) - 1) < 1e-6, "dive length bars are not shares of the dives")
    widths = {round(p.get_width(), 6) for c in dive.containers for p in c.patches}
    check(len(widths) == 1, "the players' dive lengths have different bins")
    hearts = [ax for t, ax in by_title.items() if "hearts lost per run" in t]
    check(len(hearts) == 2 and hearts[0].get_ylim() == hearts[1].get_ylim(),
          "the hearts panels have different scales")
    for t, ax in by_title.items():
        said = t + " ".join(x.get_text() for x in (ax.get_legend().get_texts()
                                                    if ax.get_legend() else []))
        check("n = " in said, f"{t}: the plot does not give its n")

    path = os.path.join(out, "in.jsonl")
    earlier = os.path.join(out, "before.jsonl")
    with open(path, "w") as f:
        f.writelines(json.dumps(r) + "\n" for r in skilled + novice)
    with open(earlier, "w") as f:
        f.writelines(json.dumps(r) + "\n" for r in novice)
    sys.argv = ["report.py", "--out", out, path, "--before", earlier]
    report.main()
    page = open(os.path.join(out, "index.html"), encoding="utf-8").read()
    check("Before and after" in page and "before (95 % interval)" in page,
          "no before-and-after comparison in the report")

for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
