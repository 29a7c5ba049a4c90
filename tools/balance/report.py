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


def figures(policies, out):
    paths = {}

    # Survival by height: the share of runs still going at each height.
    fig, ax = plt.subplots(figsize=(7, 4))
    top = max(r["height"] for rs in policies.values() for r in rs)
    for name, rs in policies.items():
        heights = sorted(r["height"] for r in rs)
        xs = list(range(0, top + 18, 17))
        ys = [sum(h >= x for h in heights) / len(heights) for x in xs]
        ax.step(xs, ys, where="post", label=f"{name} ({len(rs)} runs)",
                color=POLICY_COLOURS.get(name))
    # The heights the targets name (the tiers themselves are editor values and move).
    for mark in (200, 320):
        if mark <= top:
            ax.axvline(mark, color="#cccccc", lw=0.8, zorder=0)
            ax.text(mark, 1.02, f"{mark} m", fontsize=7, ha="center", color="#777777")
    ax.set_xlabel("height reached (m)")
    ax.set_ylabel("share of runs that reach it")
    ax.set_ylim(0, 1.08)
    ax.legend()
    ax.set_title("Survival by height")
    fig.tight_layout()
    paths["survival"] = "survival.png"
    fig.savefig(os.path.join(out, paths["survival"]), dpi=110)
    plt.close(fig)

    # Hearts lost by cause, per tier (where the character was hit).
    fig, axes = plt.subplots(1, len(policies), figsize=(5 * len(policies), 4), squeeze=False)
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
        ax.set_title(f"{name}: hearts lost per run, by tier")
        ax.set_xlabel("tier where the heart was lost")
        ax.set_ylabel("hearts per run")
        ax.legend(fontsize=8)
    fig.tight_layout()
    paths["causes"] = "hearts_by_tier.png"
    fig.savefig(os.path.join(out, paths["causes"]), dpi=110)
    plt.close(fig)

    # Dive length.
    fig, ax = plt.subplots(figsize=(7, 4))
    for name, rs in policies.items():
        lengths = [d["frames"] / 60 for r in rs for d in r.get("dive_log", []) if d["frames"]]
        if lengths:
            ax.hist(lengths, bins=40, alpha=0.6, label=name, color=POLICY_COLOURS.get(name),
                    density=True)
    ax.set_xlabel("dive length, jump to water or hit (s)")
    ax.set_ylabel("share of dives")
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
        ax.hist([r.get("diamonds", 0) for r in rs], bins=bins, alpha=0.6, label=name,
                color=POLICY_COLOURS.get(name), density=True)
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
        ax.plot(xs, ys, marker="o", label=name, color=POLICY_COLOURS.get(name))
    ax.set_xticks(range(1, FIRST_DIVES + 1))
    ax.set_ylim(0, 1)
    ax.set_xlabel("dive of the run")
    ax.set_ylabel("chance of losing a heart on it")
    ax.legend()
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


def targets(policies):
    """The fair first minute, as figures (docs/balance.md)."""
    out = []
    novice = policies.get("novice", [])
    skilled = policies.get("skilled", [])
    if novice:
        clean3 = sum(all(d["end"] == "splash" for d in r.get("dive_log", [])[:3])
                     and len(r.get("dive_log", [])) >= 3 for r in novice) / len(novice)
        _, chance = hit_chance(novice)
        first = chance[0] or 0
        secs = median([r["frames"] / 60 for r in novice])
        late = [c for c in chance[6:10] if c is not None]
        late_mean = sum(late) / len(late) if late else 0
        out += [
            {"target": "a novice loses no heart in the first three dives in most runs",
             "figure": clean3, "goal": ">= 0.60", "met": clean3 >= 0.60},
            {"target": "a novice's first dive costs a heart in at most one run in ten",
             "figure": first, "goal": "<= 0.10", "met": first <= 0.10},
            {"target": "a novice's run lasts half a minute or more (median, s)",
             "figure": secs, "goal": ">= 30", "met": secs >= 30},
            {"target": "the tower still gets hard: a novice's dives 7 to 10 cost a heart often",
             "figure": late_mean, "goal": ">= 0.40", "met": late_mean >= 0.40},
        ]
    if skilled:
        tier3 = sum(r["height"] >= 196 for r in skilled) / len(skilled)
        tier5 = sum(r["height"] >= 323 for r in skilled) / len(skilled)
        ended = sum(r.get("ended") != "frame budget" for r in skilled) / len(skilled)
        out += [
            {"target": "the skilled player reaches 200 m on nearly every seed",
             "figure": tier3, "goal": ">= 0.90", "met": tier3 >= 0.90},
            {"target": "the skilled player reaches 320 m on most seeds",
             "figure": tier5, "goal": ">= 0.60", "met": tier5 >= 0.60},
            {"target": "the skilled player still loses its hearts (runs that end by themselves)",
             "figure": ended, "goal": ">= 0.80", "met": ended >= 0.80},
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
    args = ap.parse_args()

    runs = read_runs(args.inputs)
    policies = by_policy(runs)
    os.makedirs(args.out, exist_ok=True)
    pics = figures(policies, args.out)
    goals = targets(policies)
    with open(os.path.join(args.out, "targets.json"), "w", encoding="utf-8") as f:
        json.dump(goals, f, indent=1)

    goal_rows = [{"target": g["target"], "goal": g["goal"],
                  "figure": round(g["figure"], 2), "met": "yes" if g["met"] else "NO"}
                 for g in goals]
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
{table(goal_rows)}
<h2>Runs</h2>
{table(summary_rows(policies))}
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
