#!/usr/bin/env bash
# Prints the link graph of the project's own CMake targets (no Qt, system or
# other imported libraries) as "target -> dependency" lines, test programs
# left out of the listing but not of the checks. Exits non-zero when
#  - the graph has a cycle (the targets would no longer form layers), or
#  - the host program goodsback depends, directly or through other targets, on
#    one of the module's widget targets: the host only loads the module
#    library at run time. The gallery library the screenshot tour loads is a
#    library of its own; what it links does not count; or
#  - goodsback links the key-and-mouse driver goodsback_uidriver or Qt Test:
#    they belong to the screenshot tour goodsback-tour, a program of the build
#    tree the host hands --screenshot to.
#
#   scripts/target-graph.sh BUILD_DIR
set -euo pipefail

fail() {
  echo "target-graph: FAILED: $*" >&2
  exit 1
}

[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
[ -f "$1/CMakeCache.txt" ] || fail "$1 is not a configured build folder"
command -v python3 >/dev/null || fail "python3 is missing"
build=$(cd "$1" && pwd)

work=$(mktemp -d)
# The graph draws add_dependencies (build order only) like links. CMake's file
# API says which command made each dependency, so the same configure run is
# asked for its code model too; the query is removed again afterwards.
query="$build/.cmake/api/v1/query/client-target-graph"
mkdir -p "$query"
touch "$query/codemodel-v2"
trap 'rm -rf "$work" "$query"' EXIT

# cmake writes one .dot file per target beside the whole graph; only the whole
# graph is read.
(cd "$work" && cmake --graphviz="$work/targets.dot" "$build") >"$work/cmake.log" 2>&1 \
  || { tail -n 20 "$work/cmake.log" >&2; fail "cmake --graphviz"; }
[ -s "$work/targets.dot" ] || fail "cmake wrote no graph"

python3 - "$work/targets.dot" "$build/.cmake/api/v1/reply" <<'EOF'
import glob
import json
import os
import re
import sys

HOST = "goodsback"
# The module's widget code: none of it may end up in the host program.
MODULE_WIDGETS = ["goodsback_ui", "goodsback_lookup", "goodsback_host", "goodsback_entry",
                  "goodsback_queries", "goodsback_module", "DllGoodsBackSet"]
# The screenshot tour's test machinery, which the installed host must not need.
TOUR_MACHINERY = ["goodsback_uidriver", "Qt6::Test"]
# Separate libraries the host may link; their own dependencies stay in them.
SEPARATE = {"GoodsBackGallery"}
TEST_PROGRAM = re.compile(r"^[a-z]+_tests$")

labels, edges = {}, set()
with open(sys.argv[1], encoding="utf-8") as dot:
    for line in dot:
        node = re.match(r'\s*"(node\d+)" \[ label = "([^"]+)"', line)
        if node:
            labels[node.group(1)] = node.group(2)
            continue
        edge = re.match(r'\s*"(node\d+)" -> "(node\d+)"', line)
        if edge:
            edges.add(edge.groups())


def ours(name):
    # Imported targets carry a namespace (Qt6::Core, PkgConfig::X); plain
    # libraries are given by path or by a linker flag.
    return "::" not in name and not name.startswith(("/", "-"))


# Every link, imported targets included: the host's walk looks for Qt Test too.
links = {}
for source, target in edges:
    a, b = labels.get(source), labels.get(target)
    if a and b:
        links.setdefault(a, set()).add(b)

graph = {}
for node, name in labels.items():
    if ours(name):
        graph.setdefault(name, set())
for source, target in edges:
    a, b = labels.get(source), labels.get(target)
    if a and b and ours(a) and ours(b):
        graph[a].add(b)


def build_order_edges(reply):
    """(target, dependency) pairs made by add_dependencies, from the code model."""
    indexes = sorted(glob.glob(os.path.join(reply, "index-*.json")))
    if not indexes:
        return None
    with open(indexes[-1], encoding="utf-8") as f:
        answer = json.load(f).get("reply", {}).get("client-target-graph", {}).get("codemodel-v2")
    if not answer or "jsonFile" not in answer:
        return None
    with open(os.path.join(reply, answer["jsonFile"]), encoding="utf-8") as f:
        model = json.load(f)
    pairs = set()
    for entry in model["configurations"][0]["targets"]:
        with open(os.path.join(reply, entry["jsonFile"]), encoding="utf-8") as f:
            target = json.load(f)
        backtraces = target.get("backtraceGraph", {})
        for dependency in target.get("dependencies", []):
            node = backtraces["nodes"][dependency["backtrace"]] if "backtrace" in dependency else {}
            if "command" in node and backtraces["commands"][node["command"]] == "add_dependencies":
                pairs.add((target["name"], dependency["id"].split("::@")[0]))
    return pairs


build_order = build_order_edges(sys.argv[2])
if build_order is None:
    sys.exit("target-graph: FAILED: cmake wrote no code model; cannot tell links from build order")

tests = sorted(name for name in graph if TEST_PROGRAM.match(name))
for name in sorted(graph):
    if name in tests:
        continue
    for dependency in sorted(graph[name]):
        note = "  (build order only)" if (name, dependency) in build_order else ""
        print(f"{name} -> {dependency}{note}")
    if not graph[name]:
        print(f"{name}")
print(f"({len(graph) - len(tests)} targets listed, {len(tests)} test programs checked but not listed)")

failures = []

# Kahn's topological sort: whatever is left over lies on or behind a cycle.
dependers = {name: set() for name in graph}
for name, dependencies in graph.items():
    for dependency in dependencies:
        dependers[dependency].add(name)
remaining = {name: len(dependencies) for name, dependencies in graph.items()}
ready = [name for name, count in remaining.items() if count == 0]
while ready:
    name = ready.pop()
    for depender in dependers[name]:
        remaining[depender] -= 1
        if remaining[depender] == 0:
            ready.append(depender)
left = {name for name, count in remaining.items() if count > 0}
if left:
    # Walk from one leftover target along leftover dependencies until a target
    # repeats: that stretch is a cycle.
    path, name = [], min(left)
    while name not in path:
        path.append(name)
        name = min(d for d in graph[name] if d in left)
    cycle = path[path.index(name):] + [name]
    failures.append("a cycle: " + " -> ".join(cycle))

missing = [name for name in [HOST] + MODULE_WIDGETS + TOUR_MACHINERY if name not in labels.values()]
if missing:
    failures.append("targets not in the graph (renamed? update this script): " + ", ".join(missing))
elif HOST in graph:
    # Every target the host links, directly or through others, with the way
    # it gets there. Build-order dependencies (the host has the module and
    # goodsback-cli and goodsback-tour built beside it) link nothing.
    via, stack = {HOST: None}, [HOST]
    while stack:
        name = stack.pop()
        if name in SEPARATE:
            continue
        for dependency in sorted(links.get(name, ())):
            if (name, dependency) in build_order:
                continue
            if dependency not in via:
                via[dependency] = name
                stack.append(dependency)

    def chain_to(name):
        chain = []
        while name is not None:
            chain.append(name)
            name = via[name]
        return " -> ".join(reversed(chain))

    for widget in MODULE_WIDGETS:
        if widget in via:
            failures.append(f"{HOST} links the module's widget target {widget}: " + chain_to(widget))
    for machinery in TOUR_MACHINERY:
        if machinery in via:
            failures.append(f"{HOST} links the screenshot tour's {machinery}: " + chain_to(machinery))

if failures:
    for failure in failures:
        print(f"target-graph: FAILED: {failure}", file=sys.stderr)
    sys.exit(1)
print(f"target-graph: no cycle; {HOST} links none of {', '.join(MODULE_WIDGETS + TOUR_MACHINERY)}")
EOF
