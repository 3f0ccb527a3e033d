#!/usr/bin/env python3
"""Fails when a narrow string or character literal in the C++ sources holds
non-ASCII bytes. Japanese text in narrow literals is written with the _sj
literal operator, which produces CP932 bytes; u8"..." literals are UTF-8 on
purpose and allowed."""
import os
import re
import sys

SOURCE_DIRS = ["platform", "app", "mapctrl", "exchange", "importstore", "supporttool", "tests", "bench"]
EXTS = (".cpp", ".cc", ".h", ".hpp")


def scan(text):
    """Yields (line, literal) for narrow literals holding non-ASCII bytes."""
    i, n, line = 0, len(text), 1
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            line += text.count("\n", i, j)
            i = j
        elif c == "R" and i + 1 < n and text[i + 1] == '"' and not (i > 0 and (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^()\\ ]{0,16})\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            end = n if end < 0 else end + len(m.group(1)) + 2
            lit = text[i:end]
            prefix = text[max(0, i - 2):i]
            if any(ord(ch) > 127 for ch in lit) and not prefix.endswith("u8") and not text.startswith("_sj", end):
                yield line, lit
            line += lit.count("\n")
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            lit = text[i:j + 1]
            prefix = text[max(0, i - 2):i]
            wide = prefix.endswith("u8") or (prefix[-1:] in ("u", "U", "L") and not (len(prefix) > 1 and (prefix[0].isalnum() or prefix[0] == "_")))
            if c == "'" and i > 0 and text[i - 1].isalnum() and text[i - 1] not in "uUL8":
                i += 1  # digit separator such as 1'000
                continue
            if any(ord(ch) > 127 for ch in lit) and not wide and not text.startswith("_sj", j + 1):
                yield line, lit
            i = j + 1
        else:
            i += 1


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    bad = []
    for d in SOURCE_DIRS:
        for dirpath, _, files in os.walk(os.path.join(root, d)):
            for f in files:
                if f.endswith(EXTS):
                    p = os.path.join(dirpath, f)
                    with open(p, encoding="utf-8", errors="surrogateescape") as fh:
                        for line, lit in scan(fh.read()):
                            bad.append(f"{os.path.relpath(p, root)}:{line}: {lit[:60]}")
    for b in bad:
        print(b)
    print(f"{0 if bad else 1} passed, {1 if bad else 0} failed")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
