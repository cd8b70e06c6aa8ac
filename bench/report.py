#!/usr/bin/env python3
"""Turns the benchmark JSON files into the benchmark section of docs/performance.md.

usage: report.py RESULTS_DIR STARTUP_TXT DOC
Writes the section between the markers <!-- perf:begin --> and <!-- perf:end -->.
"""
import json
import os
import platform
import re
import subprocess
import sys

results_dir, startup_file, readme = sys.argv[1:4]

runs = {}
for name in sorted(os.listdir(results_dir)):
    if not name.endswith(".json"):
        continue
    with open(os.path.join(results_dir, name)) as f:
        data = json.load(f)
    for b in data.get("benchmarks", []):
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
        runs[b["name"]] = b["cpu_time"] * unit

lines = []
cpu = "unknown CPU"
try:
    with open("/proc/cpuinfo") as f:
        m = re.search(r"model name\s*:\s*(.*)", f.read())
        if m:
            cpu = m.group(1).strip()
except OSError:
    pass
features = []
try:
    with open("/proc/cpuinfo") as f:
        m = re.search(r"^flags\s*:\s*(.*)$", f.read(), re.M)
        if m:
            have = set(m.group(1).split())
            features = [x for x in ("aes", "pclmulqdq", "sha_ni", "avx2", "vaes", "vpclmulqdq", "gfni", "bmi1")
                        if x in have]
except OSError:
    pass
lines.append(f"Measured by `bash scripts/bench.sh` on {os.cpu_count()} cores of {cpu}, "
             f"{platform.system()} {platform.release()}; CPU time per run, Release build. "
             f"Processor features our code dispatches on: {', '.join(features) if features else 'none'}.")
lines.append("")

items = sorted(((n[len("item/"):], t) for n, t in runs.items() if n.startswith("item/")), key=lambda x: -x[1])
if items:
    worst = items[0]
    over = [n for n, t in items if t > 0.020]
    lines.append(f"**Items at their largest input, through the Workbench** (goal: none above 20 ms). "
                 f"Slowest: `{worst[0]}` at {worst[1]*1e3:.2f} ms; "
                 + (f"above 20 ms: {', '.join('`'+n+'`' for n in over)}." if over else "none above 20 ms."))
    lines.append("")
    lines.append("| item | ms | item | ms | item | ms |")
    lines.append("|---|---:|---|---:|---|---:|")
    cols = 3
    rows = (len(items) + cols - 1) // cols
    for r in range(rows):
        cells = []
        for c in range(cols):
            i = c * rows + r
            if i < len(items):
                cells += [f"`{items[i][0]}`", f"{items[i][1]*1e3:.2f}"]
            else:
                cells += ["", ""]
        lines.append("| " + " | ".join(cells) + " |")
    lines.append("")

# Pairs of ours and a reference implementation on the same data.
pairs = []
for n, t in runs.items():
    ref = None
    if n.endswith("/ours"):
        ref = n[: -len("/ours")] + "/openssl"
        label = n[: -len("/ours")]
        lib = "OpenSSL"
    elif n.startswith("BM_Korvex"):
        rest = n[len("BM_Korvex"):]
        for cand, lib_name in ((f"BM_OpenSsl{rest}", "OpenSSL"), (f"BM_OpenSsl{rest.replace('RsaModExp', 'ModExp')}", "OpenSSL")):
            if cand in runs:
                ref, lib = cand, lib_name
                break
        label = rest
        gmp = "BM_Gmp" + rest.replace("RsaModExp", "ModExp")
        if gmp in runs:
            pairs.append((label, "GMP", t, runs[gmp]))
    if ref and ref in runs:
        pairs.append((label, lib, t, runs[ref]))

goals = {"Sm3": "1.5", "ModExp": "3", "RsaModExp": "3", "Sm2Sign": "2", "Sm2Verify": "2"}
goals.update({f"sm4_{m}_{d}": "1.3" for m in ("ecb", "cbc") for d in ("encrypt", "decrypt")})
goals.update({f"{a}_{op}": "1.2" for a in ("ecdsa_p256", "ed25519") for op in ("sign", "verify")})
if pairs:
    lines.append("**Our engines beside reference libraries on the same data** (ratio = our time / theirs; "
                 "both use the processor's instructions where present — ours picks them at run time, the "
                 "`/portable` rows force our constant-time portable paths).")
    lines.append("")
    lines.append("| engine | reference | ours | reference | ratio | goal |")
    lines.append("|---|---|---:|---:|---:|---:|")
    for label, lib, ours, theirs in sorted(pairs):
        key = label.split("/")[0]
        goal = goals.get(key, "—") if lib == "OpenSSL" else "—"
        lines.append(f"| `{label}` | {lib} | {ours*1e6:.1f} µs | {theirs*1e6:.1f} µs | {ours/theirs:.2f} | {goal} |")
    lines.append("")

if os.path.exists(startup_file):
    lines.append("**Start-up** (`bench/startup-time.sh`):")
    lines.append("")
    with open(startup_file) as f:
        for l in f:
            l = l.strip()
            if l:
                lines.append(f"- {l}")
    lines.append("")

section = "\n".join(lines)
with open(readme) as f:
    text = f.read()
begin, end = "<!-- perf:begin -->", "<!-- perf:end -->"
if begin in text and end in text:
    text = text[: text.index(begin) + len(begin)] + "\n" + section + "\n" + text[text.index(end):]
else:
    text += f"\n## Performance\n\n{begin}\n{section}\n{end}\n"
with open(readme, "w") as f:
    f.write(text)
print(section)
