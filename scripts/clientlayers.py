#!/usr/bin/env python3
"""Counts how the client's folders lean on each other.

  scripts/clientlayers.py [source-root]

Prints: the include lines and files that point into another client folder;
with the order client/CMakeLists.txt lists (CLIENTLIB_FOLDERS), or else the
order with the fewest upward includes, the includes that run back up; the
largest circle of files tied by includes (and by the calls of the
registration functions, counted as a dependency on the file defining them);
and the SQL lines in window files (U*.cpp, U*.h) and in the others.
"""
import itertools
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
client = os.path.join(root, "client")

files = {}
for dirpath, _, names in os.walk(client):
    for n in names:
        if n.endswith((".cpp", ".h")):
            rel = os.path.relpath(os.path.join(dirpath, n), client)
            with open(os.path.join(dirpath, n), encoding="utf-8", errors="replace") as f:
                files[rel] = f.read()

folder_of = {f: os.path.dirname(f) for f in files}
folders = sorted({d for d in folder_of.values() if d})

inc_re = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def resolve(src, named):
    base = os.path.normpath(os.path.join(os.path.dirname(src), named))
    if base in files:
        return base
    if named in files:
        return named
    return None


edges = {}  # file -> set(files)
cross = []  # (src, target)
for f, text in files.items():
    edges[f] = set()
    for m in inc_re.finditer(text):
        t = resolve(f, m.group(1))
        if t is None:
            continue
        edges[f].add(t)
        if folder_of[t] and folder_of[f] and folder_of[t] != folder_of[f]:
            cross.append((f, t))

print(f"client: {sum(t.count(chr(10)) for t in files.values())} lines in {len(files)} files")
print(f"include lines into another client folder: {len(cross)} in {len({s for s, _ in cross})} files")

weight = {}
for s, t in cross:
    k = (folder_of[s], folder_of[t])
    weight[k] = weight.get(k, 0) + 1


def listed_order():
    path = os.path.join(client, "CMakeLists.txt")
    text = open(path, encoding="utf-8").read()
    i = text.find("set(CLIENTLIB_FOLDERS")
    if i < 0:
        return None
    j = text.find(")", i)
    out = []
    for line in text[i:j].split("\n")[1:]:
        name = line.split("#")[0].strip()
        if name:
            out.append(name)
    return out


def best_order(nodes):
    # Fewest upward include lines: dynamic programming over subsets.
    idx = {n: i for i, n in enumerate(nodes)}
    n = len(nodes)
    cost = [[0] * n for _ in range(n)]
    for (a, b), w in weight.items():
        if a in idx and b in idx:
            cost[idx[a]][idx[b]] = w  # a includes b: b must come before a
    INF = float("inf")
    dp = [INF] * (1 << n)
    back = [None] * (1 << n)
    dp[0] = 0
    for mask in range(1 << n):
        if dp[mask] == INF:
            continue
        for v in range(n):
            if mask & (1 << v):
                continue
            # v placed after every node in mask: includes from mask nodes to v run up
            add = sum(cost[u][v] for u in range(n) if mask & (1 << u))
            nm = mask | (1 << v)
            if dp[mask] + add < dp[nm]:
                dp[nm] = dp[mask] + add
                back[nm] = v
    order = []
    mask = (1 << n) - 1
    while mask:
        v = back[mask]
        order.append(nodes[v])
        mask &= ~(1 << v)
    return list(reversed(order))


order = listed_order()
if order:
    print("order as listed in client/CMakeLists.txt")
else:
    order = best_order(folders)
    print("order with the fewest upward includes (none listed)")
rank = {f: i for i, f in enumerate(order)}
up = [(s, t) for s, t in cross if rank.get(folder_of[t], -1) > rank.get(folder_of[s], 1 << 30)]
print("  " + " < ".join(order))
print(f"upward includes: {len(up)}")
per = {}
for s, t in up:
    k = f"{folder_of[s]} -> {folder_of[t]}"
    per[k] = per.get(k, 0) + 1
for k, v in sorted(per.items(), key=lambda kv: -kv[1]):
    print(f"  {k}: {v}")
for s, t in sorted(up):
    print(f"    {s}: {t}")

# Strongly connected components (Tarjan, iterative).
def largest_scc(graph):
    index = {}
    low = {}
    onstack = set()
    stack = []
    best = []
    counter = [0]
    for start in graph:
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter[0]; counter[0] += 1
        stack.append(start); onstack.add(start)
        while work:
            v, it = work[-1]
            advanced = False
            for w in it:
                if w not in index:
                    index[w] = low[w] = counter[0]; counter[0] += 1
                    stack.append(w); onstack.add(w)
                    work.append((w, iter(sorted(graph[w]))))
                    advanced = True
                    break
                elif w in onstack:
                    low[v] = min(low[v], index[w])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[v])
            if low[v] == index[v]:
                comp = []
                while True:
                    w = stack.pop(); onstack.discard(w); comp.append(w)
                    if w == v:
                        break
                if len(comp) > len(best):
                    best = comp
    return best


def header_of(f):
    if f.endswith(".cpp"):
        h = f[:-4] + ".h"
        return h if h in files else None
    return None


# A .cpp implements its header: a file that includes the header depends on it.
graph = {f: set(e) for f, e in edges.items()}
for f in files:
    h = header_of(f)
    if h:
        graph[h].add(f)
scc = largest_scc(graph)
print(f"largest include circle: {len(scc)} files")

# Registration calls: Register*Openers / Register*DialogModes called (not
# declared) in one file and defined in another.
reg_re = re.compile(r"(?<!void )\b(Register\w*(?:Openers|DialogModes))\s*\(\s*\)\s*;")
defined = {}
for f, text in files.items():
    if f.endswith(".cpp"):
        for m in re.finditer(r"^void\s+(Register\w*(?:Openers|DialogModes))\s*\(\s*\)\s*$", text, re.M):
            defined[m.group(1)] = f
graph2 = {f: set(e) for f, e in graph.items()}
for f, text in files.items():
    for m in reg_re.finditer(text):
        d = defined.get(m.group(1))
        if d and d != f:
            graph2[f].add(d)
scc2 = largest_scc(graph2)
print(f"largest circle counting the registration calls: {len(scc2)} files")

# A line whose string literal opens a statement.
sql_re = re.compile(r'"[^"]*\b(select|insert\s+into|update\s+\w+\s+set|delete\s+from)\b', re.I)
win = [f for f in files if os.path.basename(f).startswith("U")]
other = [f for f in files if f not in win]

def sql_lines(fs):
    n = 0; touched = 0
    for f in fs:
        k = sum(1 for line in files[f].split("\n") if sql_re.search(line))
        n += k
        touched += 1 if k else 0
    return n, touched

n, t = sql_lines(win)
print(f"SQL lines in window files: {n} in {t} files")
n, t = sql_lines(other)
print(f"SQL lines in other files: {n} in {t} files")
