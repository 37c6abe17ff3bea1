#!/usr/bin/env python3
"""The folders of src/ and which include which, from the #include lines; exits 1 on a cycle.

A folder is a top folder of src/ (host, engine, kits, ...); engine's unit folders (engine/voice,
engine/eq, ...) count as folders of their own, below the engine record that ties them together.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def folder_of(path):
    parts = pathlib.PurePosixPath(path).parts
    if parts[0] == "engine" and len(parts) > 2:
        return "/".join(parts[:2])
    return parts[0]


def edges(src):
    found = set()
    for file in sorted(src.rglob("*")):
        if file.suffix not in (".h", ".cpp"):
            continue
        source = folder_of(file.relative_to(src).as_posix())
        for target in INCLUDE.findall(file.read_text(encoding="utf-8")):
            if not (src / target).exists():
                continue
            destination = folder_of(target)
            if destination != source:
                found.add((source, destination))
    return found


def find_cycle(graph):
    """A list of folders that include each other in a circle, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for after in sorted(graph.get(node, ())):
            if state.get(after) == "open":
                return stack[stack.index(after):] + [after]
            if after not in state:
                cycle = visit(after)
                if cycle:
                    return cycle
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            cycle = visit(node)
            if cycle:
                return cycle
    return None


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parents[2] / "src")
    graph = {}
    for source, destination in sorted(edges(src)):
        graph.setdefault(source, set()).add(destination)
    for source in sorted(graph):
        print(f"{source} -> {', '.join(sorted(graph[source]))}")
    cycle = find_cycle(graph)
    if cycle:
        print("cycle: " + " -> ".join(cycle))
        return 1
    print("no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
