#!/usr/bin/env python3
"""Fails when a module includes the frame, or when an include circle runs
through a module.

The modules (app/favorites, app/route, app/search, app/tools, app/update)
and the folders they share with the frame (app/mapif, app/ui) never include
a header of app/frame/: the frame's links (app/frame/links/) are the one
place that joins a module to the frame. Between folders, includes run one
way: no circle of folders that include one another holds a folder of a
module (for example app/favorites/palette -> app/favorites/imports ->
app/favorites/palette)."""
import os
import re
import sys

MODULES = ["app/favorites", "app/route", "app/search", "app/tools", "app/update", "app/mapif", "app/ui"]
EXTS = (".cpp", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)', re.M)


def in_module(folder):
    return any(folder == m or folder.startswith(m + "/") for m in MODULES)


def resolve(root, rel, quoted, angled):
    """The included file as a path from the root (normalised), or None for a
    file outside app/: a quoted name is looked up beside the including file
    first, then from the root, as the compiler does; an angled one from the
    root."""
    candidates = []
    if quoted is not None:
        candidates.append(os.path.join(os.path.dirname(rel), quoted))
    candidates.append(quoted if quoted is not None else angled)
    for c in candidates:
        norm = os.path.normpath(c).replace(os.sep, "/")
        if norm.startswith("app/") and os.path.isfile(os.path.join(root, norm)):
            return norm
    # A name that names no file yet still counts by its spelling.
    norm = os.path.normpath(candidates[-1]).replace(os.sep, "/")
    return norm if norm.startswith("app/") else None


def read_includes(root):
    """Yields (file, line, included path) for every app/ include under app/."""
    for folder, _, names in os.walk(os.path.join(root, "app")):
        for name in sorted(names):
            if not name.endswith(EXTS):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="surrogateescape") as f:
                text = f.read()
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            for m in INCLUDE.finditer(text):
                target = resolve(root, rel, m.group(1), m.group(2))
                if target is not None:
                    yield rel, text.count("\n", 0, m.start()) + 1, target


def circles(edges):
    """The strongly connected groups of two or more folders (Tarjan)."""
    index, low, stack, on, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(edges.get(v, ())):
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
                found.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in sorted(edges):
        if v not in index:
            visit(v)
    return found


def main(root):
    faults = []
    edges, samples = {}, {}
    for rel, line, target in read_includes(root):
        folder, to = os.path.dirname(rel), os.path.dirname(target)
        if in_module(folder) and target.startswith("app/frame/"):
            faults.append(f"{rel}:{line}: a module includes the frame: {target}")
        if folder != to:
            edges.setdefault(folder, set()).add(to)
            samples.setdefault((folder, to), f"{rel}:{line} -> {target}")
    for group in circles(edges):
        if any(in_module(f) for f in group):
            faults.append("include circle through a module: " + " <-> ".join(group))
            for a in group:
                for b in sorted(edges.get(a, ())):
                    if b in group:
                        faults.append("  " + samples[(a, b)])
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
