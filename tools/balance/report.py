#!/usr/bin/python3
"""The balancing report: `seaward bot` lines in, an HTML page with pictures out.

    tools/balance/report.py --out DIR novice.jsonl skilled.jsonl [--title TEXT]

Each input holds one JSON line a run (any policies, mixed or not). DIR gets index.html, the
pictures as PNG files and targets.json, the fair-first-minute targets with their figures and
whether each is met (docs/balance.md explains them).
"""

import argparse
import html
import json
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

CAUSES = ["bird_medium", "bird_big", "bird_small", "bomb", "diving_bird", "unknown"]
CAUSE_NAMES = {
    "bird_medium": "medium bird",
    "bird_big": "big bird",
    "bird_small": "small bird",
    "bomb": "bomb",
    "diving_bird": "diving bird",
    "unknown": "unknown",
}
CAUSE_COLOURS = {
    "bird_medium": "#4c72b0",
    "bird_big": "#dd8452",
    "bird_small": "#55a868",
    "bomb": "#c44e52",
    "diving_bird": "#8172b3",
    "unknown": "#999999",
}
POLICY_COLOURS = {"novice": "#dd8452", "skilled": "#4c72b0"}
TIERS = [-1, 0, 1, 2, 3, 4, 5]
FIRST_DIVES = 10


def read_runs(paths):
    runs = []
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                line = line.strip()
                if not line:
                    continue
                try:
                    run = json.loads(line)
                except json.JSONDecodeError as e:
                    sys.exit(f"{path}:{number}: not a JSON line ({e.msg})")
                for field in ("seed", "policy", "dives", "height", "hearts_lost", "frames"):
                    if field not in run:
                        sys.exit(f'{path}:{number}: a run without "{field}"')
                runs.append(run)
    if not runs:
        sys.exit("no runs to report on")
    return runs


def by_policy(runs):
    out = {}
    for r in runs:
        out.setdefault(r["policy"], []).append(r)
    return dict(sorted(out.items(), key=lambda kv: (kv[0] != "novice", kv[0])))


def hit_chance(runs):
    """For dive i (1-based) of the first ten: runs that made it, and the share that lost a heart."""
    reached = [0] * FIRST_DIVES
    hit = [0] * FIRST_DIVES
    for r in runs:
        for i, d in enumerate(r.get("dive_log", [])[:FIRST_DIVES]):
            reached[i] += 1
            hit[i] += d["end"] not in ("splash", "none")
    return reached, [h / n if n else None for h, n in zip(hit, reached)]


def wilson(k, n, z=1.96):
    """The 95 % Wilson interval of a rate of k in n."""
    if not n:
        return (0.0, 1.0)
    p = k / n
    centre = (p + z * z / (2 * n)) / (1 + z * z / n)
    half = z * ((p * (1 - p) / n + z * z / (4 * n * n)) ** 0.5) / (1 + z * z / n)
    return (max(0.0, centre - half), min(1.0, centre + half))


def median_interval(xs, z=1.96):
    """A 95 % interval of the median from the order statistics (no assumption of a shape)."""
    xs = sorted(xs)
    n = len(xs)
    if not n:
        return (0, 0)
    lo = max(0, int((n - z * n ** 0.5) / 2))
    hi = min(n - 1, int(-(-(n + z * n ** 0.5) // 2)))
    return (xs[lo], xs[hi])


def censored(run):
    """A run stopped by the bot's frame budget: it had not ended, its height is no loss."""
    return run.get("ended") == "frame budget"


def survival(rs, xs):
    """Kaplan-Meier: the share of runs still going at each height of xs, a run stopped by the
    frame budget leaving the count without ending there."""
    events = sorted((r["height"], not censored(r)) for r in rs)
    out, alive, at_risk, i = [], 1.0, len(events), 0
    for x in xs:
        while i < len(events) and events[i][0] < x:
            h = events[i][0]
            ended = sum(1 for e in events[i:] if e[0] == h and e[1])
            gone = sum(1 for e in events[i:] if e[0] == h)
            if at_risk:
                alive *= 1 - ended / at_risk
            at_risk -= gone
            i += gone
        out.append(alive)
    return out


def figures(policies, out, before=None):
    paths = {}

    # Survival by height: the share of runs still going at each height; runs the frame budget
    # stopped are censored there (marked), not counted as ended.
    fig, ax = plt.subplots(figsize=(7, 4))
    every = list(policies.values()) + (list(before.values()) if before else [])
    top = max(r["height"] for rs in every for r in rs)
    xs = list(range(0, top + 18, 17))
    curves = [(name, rs, "-", "") for name, rs in policies.items()]
    if before:
        curves += [(name, rs, "--", "before: ") for name, rs in before.items()]
    for name, rs, style, prefix in curves:
        ys = survival(rs, xs)
        cut = [r["height"] for r in rs if censored(r)]
        ax.step(xs, ys, where="post", ls=style, color=POLICY_COLOURS.get(name),
                label=f"{prefix}{name} (n = {len(rs)}, {len(cut)} censored)")
        if cut:
            at = survival(rs, [h + 1 for h in cut])
            ax.plot(cut, at, "|", ms=9, color=POLICY_COLOURS.get(name))
    # The heights the targets name (the tiers themselves are editor values and move).
    for mark in (200, 320):
        if mark <= top:
            ax.axvline(mark, color="#cccccc", lw=0.8, zorder=0)
            ax.text(mark, 1.02, f"{mark} m", fontsize=7, ha="center", color="#777777")
    ax.set_xlabel("height reached (m)")
    ax.set_ylabel("share of runs still going (Kaplan-Meier)")
    ax.set_ylim(0, 1.08)
    ax.legend(fontsize=8)
    ax.set_title("Survival by height (| a run stopped by the frame budget: censored)")
    fig.tight_layout()
    paths["survival"] = "survival.png"
    fig.savefig(os.path.join(out, paths["survival"]), dpi=110)
    plt.close(fig)

    # Hearts lost by cause, per tier (where the character was hit).
    fig, axes = plt.subplots(1, len(policies), figsize=(5 * len(policies), 4), squeeze=False,
                             sharey=True)
    for ax, (name, rs) in zip(axes[0], policies.items()):
        counts = {c: [0] * len(TIERS) for c in CAUSES}
        for r in rs:
            for tier, causes in r.get("hearts_lost_by_tier", {}).items():
                t = TIERS.index(int(tier)) if int(tier) in TIERS else 0
                for c, n in causes.items():
                    counts.setdefault(c, [0] * len(TIERS))[t] += n
        bottom = [0] * len(TIERS)
        for c in CAUSES:
            if not any(counts[c]):
                continue
            per_run = [n / len(rs) for n in counts[c]]
            ax.bar([str(t) if t >= 0 else "below 0" for t in TIERS], per_run, bottom=bottom,
                   label=CAUSE_NAMES[c], color=CAUSE_COLOURS[c])
            bottom = [b + v for b, v in zip(bottom, per_run)]
        ax.set_title(f"{name}: hearts lost per run, by tier (n = {len(rs)} runs)")
        ax.set_xlabel("tier where the heart was lost")
        ax.set_ylabel("hearts per run")
        ax.legend(fontsize=8)
    fig.tight_layout()
    paths["causes"] = "hearts_by_tier.png"
    fig.savefig(os.path.join(out, paths["causes"]), dpi=110)
    plt.close(fig)

    # Dive length: the share of dives in each quarter-second, the same bins for every player.
    fig, ax = plt.subplots(figsize=(7, 4))
    lengths = {name: [d["frames"] / 60 for r in rs for d in r.get("dive_log", []) if d["frames"]]
               for name, rs in policies.items()}
    longest = max((max(v) for v in lengths.values() if v), default=1)
    width = 0.25
    edges = [i * width for i in range(int(longest / width) + 2)]
    for name, ls in lengths.items():
        if ls:
            ax.hist(ls, bins=edges, alpha=0.6, label=f"{name} (n = {len(ls)} dives)",
                    color=POLICY_COLOURS.get(name), weights=[1 / len(ls)] * len(ls))
    ax.set_xlabel("dive length, jump to water or hit (s)")
    ax.set_ylabel(f"share of dives per {width:g} s")
    ax.legend()
    ax.set_title("Dive length")
    fig.tight_layout()
    paths["dives"] = "dive_length.png"
    fig.savefig(os.path.join(out, paths["dives"]), dpi=110)
    plt.close(fig)

    # Diamonds per run.
    fig, ax = plt.subplots(figsize=(7, 4))
    most = max(r.get("diamonds", 0) for rs in policies.values() for r in rs)
    bins = [b - 0.5 for b in range(0, most + 2)]
    for name, rs in policies.items():
        ax.hist([r.get("diamonds", 0) for r in rs], bins=bins, alpha=0.6,
                label=f"{name} (n = {len(rs)} runs)", color=POLICY_COLOURS.get(name),
                weights=[1 / len(rs)] * len(rs))
    ax.set_xlabel("diamonds collected in the run")
    ax.set_ylabel("share of runs")
    ax.legend()
    ax.set_title("Diamonds per run")
    fig.tight_layout()
    paths["diamonds"] = "diamonds.png"
    fig.savefig(os.path.join(out, paths["diamonds"]), dpi=110)
    plt.close(fig)

    # The chance of losing a heart on each of the first ten dives.
    fig, ax = plt.subplots(figsize=(7, 4))
    for name, rs in policies.items():
        reached, chance = hit_chance(rs)
        xs = [i + 1 for i, c in enumerate(chance) if c is not None]
        ys = [c for c in chance if c is not None]
        bands = [wilson(round(c * n), n) for c, n in zip(chance, reached) if c is not None]
        ax.errorbar(xs, ys, yerr=[[y - b[0] for y, b in zip(ys, bands)],
                                  [b[1] - y for y, b in zip(ys, bands)]],
                    marker="o", capsize=3, color=POLICY_COLOURS.get(name),
                    label=f"{name} (n = {reached[0]} runs at the first dive, "
                          f"{reached[-1]} at the tenth; 95 % intervals)")
    ax.set_xticks(range(1, FIRST_DIVES + 1))
    ax.set_ylim(0, 1)
    ax.set_xlabel("dive of the run")
    ax.set_ylabel("share of runs that lose a heart on it")
    ax.legend(fontsize=8)
    ax.set_title("The first ten dives")
    fig.tight_layout()
    paths["first"] = "first_dives.png"
    fig.savefig(os.path.join(out, paths["first"]), dpi=110)
    plt.close(fig)
    return paths


def median(xs):
    xs = sorted(xs)
    if not xs:
        return 0
    n = len(xs)
    return xs[n // 2] if n % 2 else (xs[n // 2 - 1] + xs[n // 2]) / 2


def rate(target, k, n, goal, at_least):
    """A target that is a rate of k in n, with its 95 % interval."""
    figure = k / n if n else 0
    met = figure >= goal if at_least else figure <= goal
    return {"target": target, "figure": figure, "n": n, "interval": list(wilson(k, n)),
            "goal": (">= " if at_least else "<= ") + f"{goal:.2f}", "met": met}


def targets(policies):
    """The fair first minute, as figures (docs/balance.md): each with the runs or dives it is
    counted over (n) and a 95 % interval."""
    out = []
    novice = policies.get("novice", [])
    skilled = policies.get("skilled", [])
    if novice:
        n = len(novice)
        clean3 = sum(all(d["end"] == "splash" for d in r.get("dive_log", [])[:3])
                     and len(r.get("dive_log", [])) >= 3 for r in novice)
        reached, chance = hit_chance(novice)
        first_hit = round((chance[0] or 0) * reached[0])
        secs = [r["frames"] / 60 for r in novice]
        late_n = sum(reached[6:10])
        late_hit = sum(round((c or 0) * m) for c, m in zip(chance[6:10], reached[6:10]))
        out += [
            rate("a novice loses no heart in the first three dives in most runs", clean3, n,
                 0.60, True),
            rate("a novice's first dive costs a heart in at most one run in ten", first_hit,
                 reached[0], 0.10, False),
            {"target": "a novice's run lasts half a minute or more (median, s)",
             "figure": median(secs), "n": n, "interval": list(median_interval(secs)),
             "goal": ">= 30", "met": median(secs) >= 30},
            rate("the tower still gets hard: a novice's dives 7 to 10 cost a heart often",
                 late_hit, late_n, 0.40, True),
        ]
    if skilled:
        n = len(skilled)
        # A run the frame budget stopped below a height is not known to fail there: it is left
        # out of that height's count (censored) rather than counted as a run that did not reach.
        def reach(height):
            known = [r for r in skilled if r["height"] >= height or not censored(r)]
            return sum(r["height"] >= height for r in known), len(known)
        tier3, n3 = reach(196)
        tier5, n5 = reach(323)
        ended = sum(not censored(r) for r in skilled)
        out += [
            rate("the skilled player reaches 200 m on nearly every seed", tier3, n3, 0.90, True),
            rate("the skilled player reaches 320 m on most seeds", tier5, n5, 0.60, True),
            rate("the skilled player still loses its hearts (runs that end by themselves)",
                 ended, n, 0.80, True),
        ]
    return out


def summary_rows(policies):
    rows = []
    for name, rs in policies.items():
        hearts = {c: sum(r["hearts_lost"].get(c, 0) for r in rs) / len(rs) for c in CAUSES}
        rows.append({
            "policy": name,
            "runs": len(rs),
            "median height (m)": median([r["height"] for r in rs]),
            "median dives": median([r["dives"] for r in rs]),
            "median run (s)": round(median([r["frames"] / 60 for r in rs]), 1),
            "diamonds per run": round(sum(r.get("diamonds", 0) for r in rs) / len(rs), 2),
            "stopped by the frame budget": sum(r.get("ended") == "frame budget" for r in rs),
            "hearts lost per run": ", ".join(f"{CAUSE_NAMES[c]} {v:.2f}"
                                             for c, v in hearts.items() if v),
        })
    return rows


def table(rows):
    if not rows:
        return ""
    heads = list(rows[0].keys())
    out = ["<table><tr>" + "".join(f"<th>{html.escape(h)}</th>" for h in heads) + "</tr>"]
    for r in rows:
        out.append("<tr>" + "".join(f"<td>{html.escape(str(r[h]))}</td>" for h in heads) + "</tr>")
    out.append("</table>")
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("inputs", nargs="+", help="files of bot lines")
    ap.add_argument("--out", required=True, help="folder for index.html and the pictures")
    ap.add_argument("--title", default="Seaward balancing report")
    ap.add_argument("--before", nargs="+", default=[],
                    help="bot lines of the same runs under the earlier balance, for a comparison")
    args = ap.parse_args()

    runs = read_runs(args.inputs)
    policies = by_policy(runs)
    os.makedirs(args.out, exist_ok=True)
    before = by_policy(read_runs(args.before)) if args.before else None
    pics = figures(policies, args.out, before)
    goals = targets(policies)
    earlier = {g["target"]: g for g in targets(before)} if before else {}
    with open(os.path.join(args.out, "targets.json"), "w", encoding="utf-8") as f:
        json.dump(goals, f, indent=1)

    def shown(g):
        lo, hi = g["interval"]
        return f"{g['figure']:.2f} ({lo:.2f} to {hi:.2f})"

    goal_rows = []
    for g in goals:
        row = {"target": g["target"], "goal": g["goal"], "n": g["n"],
               "figure (95 % interval)": shown(g), "met": "yes" if g["met"] else "NO"}
        if before:
            b = earlier.get(g["target"])
            row = {"target": g["target"], "goal": g["goal"],
                   "before: n": b["n"] if b else "",
                   "before (95 % interval)": shown(b) if b else "",
                   "before met": ("yes" if b["met"] else "NO") if b else "",
                   "now: n": g["n"], "now (95 % interval)": shown(g),
                   "now met": "yes" if g["met"] else "NO"}
        goal_rows.append(row)
    comparison = ""
    if before:
        comparison = f"""<h2>Before and after</h2>
<p>The same seeds played under the earlier balance ({sum(len(v) for v in before.values())} runs,
dashed in the survival picture) and under this one; the targets table gives both.</p>
<h2>Runs before</h2>
{table(summary_rows(before))}"""

    page = f"""<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>{html.escape(args.title)}</title>
<style>
body {{ font: 15px/1.45 sans-serif; max-width: 1100px; margin: 2em auto; padding: 0 1em; }}
table {{ border-collapse: collapse; margin: 1em 0; }}
td, th {{ border: 1px solid #ccc; padding: 0.25em 0.6em; text-align: left; }}
img {{ max-width: 100%; display: block; margin: 0.5em 0 1.5em; }}
</style></head><body>
<h1>{html.escape(args.title)}</h1>
<p>{len(runs)} runs played by <code>seaward bot</code>. The novice never steers; the skilled
player steers round the birds and hazards it sees.</p>
<h2>Targets for a fair first minute</h2>
<p>n: the runs (or dives) each figure is counted over; the interval is 95 % (Wilson for a rate,
the order statistics for a median). A skilled run the frame budget stopped is censored: it counts
for the heights it reached, not as a run that failed above them.</p>
{table(goal_rows)}
<h2>Runs</h2>
{table(summary_rows(policies))}
{comparison}
<h2>Survival by height</h2><img src="{pics['survival']}" alt="survival by height">
<h2>Hearts lost by cause, per tier</h2><img src="{pics['causes']}" alt="hearts lost by cause">
<h2>The first ten dives</h2><img src="{pics['first']}" alt="chance of losing a heart per dive">
<h2>Dive length</h2><img src="{pics['dives']}" alt="dive length">
<h2>Diamonds per run</h2><img src="{pics['diamonds']}" alt="diamonds per run">
</body></html>
"""
    with open(os.path.join(args.out, "index.html"), "w", encoding="utf-8") as f:
        f.write(page)
    met = sum(g["met"] for g in goals)
    print(f"report: {os.path.join(args.out, 'index.html')} ({len(runs)} runs, "
          f"{met} of {len(goals)} targets met)")


if __name__ == "__main__":
    main()
