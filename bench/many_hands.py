#!/usr/bin/env python3
"""Many hands at once on one database, as head-office IT scripts it: N
command-line clients each start `goodsback-cli import ... --save --force` M
times (a three-row sheet of goods of its own each time), while readers start
`check`, `search` and `browse` over and over. Then the database is checked
against what every client was told.

    bench/many_hands.py --cli PATH --engine sqlite|postgresql [--server URL]
                        [--clients 16] [--saves 50] [--readers 3] [--keep]

--server is the URL of a PostgreSQL server's maintenance database (a
database of its own is made there and dropped afterwards). Prints one report;
exits 1 when a save failed, a bill is missing, duplicated, partial or not the
one its client was told, and 2 when the run could not be set up.

A save's time is what the data service took for it, read from each client's
statement log: the month's largest number (including any wait for the month)
plus the batch, and again for every retry. The command's wall time (process
start to exit) is given beside it.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

TODAY = "20250615"
MONTH = TODAY[:6]
ROWS_PER_SAVE = 3
CENTRE = "01"
HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "examples")


def run(cli, args, log=None):
    command = [cli] + args + (["--sql-log", log] if log else [])
    started = time.monotonic()
    done = subprocess.run(command, capture_output=True, text=True)
    return done, time.monotonic() - started


def must(cli, args):
    done, _ = run(cli, args)
    if done.returncode != 0:
        sys.exit(f"setting up failed: {' '.join(args)}\n{done.stdout}{done.stderr}")


def goods_code(client, save, row):
    return "1001%02d%02d%01d" % (client, save % 100, row) if save < 100 else None


def prepare(cli, url, folder, clients, saves):
    # The first operator's password, which every later command signs in with.
    os.environ["GOODSBACK_PASSWORD"] = "bench operator"
    must(cli, ["init", "--database", url, "--operator", "001", "--operator-name", "管理员",
               "--go-live", MONTH, "--today", TODAY])
    for kind in ("department-classes", "departments", "goods-classes"):
        must(cli, ["load-master", "--database", url, kind, os.path.join(EXAMPLES, kind + ".csv")])
    goods = os.path.join(folder, "goods.csv")
    with open(goods, "w", encoding="utf-8") as f:
        f.write("f_spbm,f_spmc\n")
        for c in range(clients):
            for s in range(saves):
                for r in range(ROWS_PER_SAVE):
                    f.write(f"{goods_code(c, s, r)},商品{c}-{s}-{r}\n")
    must(cli, ["load-master", "--database", url, "goods", goods, "--today", TODAY])


def client_run(cli, url, folder, client, saves, results):
    log = os.path.join(folder, f"client{client}.log")
    for s in range(saves):
        sheet = os.path.join(folder, f"c{client}s{s}.csv")
        with open(sheet, "w", encoding="utf-8") as f:
            f.write("商品编码,商品名称\n")
            for r in range(ROWS_PER_SAVE):
                f.write(f"{goods_code(client, s, r)},x\n")
        done, wall = run(cli, ["import", sheet, "--database", url, "--today", TODAY, "--page", "1",
                               "--centre", CENTRE, "--save", "--force"], log)
        told = re.search(r"saved bill (\d+): (\d+) rows", done.stdout)
        results.append({"client": client, "save": s, "code": done.returncode, "wall": wall,
                        "bill": told.group(1) if told else None,
                        "error": (done.stderr.strip().splitlines() or [""])[-1]})


def reader_run(cli, url, folder, reader, stop, counts):
    log = os.path.join(folder, f"reader{reader}.log")
    commands = [
        ["check", "--database", url, "--today", TODAY, "--store", "02", "--goods", goods_code(0, 0, 0), "--centre", CENTRE],
        ["search", "--database", url, "--today", TODAY, "--kind", "0", "--from", MONTH + "01", "--to", TODAY,
         "--export", os.path.join(folder, f"search{reader}.csv")],
        ["browse", "--database", url, "--today", TODAY, "--kind", "0",
         "--export", os.path.join(folder, f"browse{reader}.csv")],
    ]
    i = 0
    while not stop.is_set():
        done, _ = run(cli, commands[i % 3] + [], log)
        counts.append((commands[i % 3][0], done.returncode, done.stderr.strip()[-200:]))
        i += 1


def save_times(folder, clients):
    """Per save, the service's time for the number and the batch (retries included),
    and how many batches were tried again."""
    times, number_retries, busy_retries = [], 0, 0
    block = re.compile(r"^=== \S+ \S+  (\w+)  \((\d+) ms\)$")
    for c in range(clients):
        pending = 0
        with open(os.path.join(folder, f"client{c}.log"), encoding="utf-8") as f:
            text = f.read()
        for chunk in text.split("\n\n"):
            lines = chunk.strip().splitlines()
            if not lines:
                continue
            m = block.match(lines[0])
            if not m:
                continue
            op, ms = m.group(1), int(m.group(2))
            body = "\n".join(lines[1:])
            if op == "QueryData" and re.search(r"select Max\(f_djh\) f_Djh from tb\d{6}_ddzx_thszdzb", body):
                pending += ms
            elif op == "ExecuteBatch" and pending:
                pending += ms
                tries = re.search(r"at the (\d+)th try", body)
                if tries:
                    busy_retries += int(tries.group(1)) - 1
                if "=> ok" in body:
                    times.append(pending)
                    pending = 0
                else:
                    number_retries += 1
    return times, number_retries, busy_retries


def check_database(url, engine, results, clients, saves):
    """Faults: bills missing, extra, partial, or other than their client was told."""
    faults = []
    if engine == "sqlite":
        import sqlite3
        db = sqlite3.connect(url[len("sqlite:"):])
        rows = db.execute(f"select m.f_djh, group_concat(c.f_spbm) from tb{MONTH}_ddzx_thszdzb m "
                          f"left join tb{MONTH}_ddzx_thszdcb c on c.f_djh = m.f_djh group by m.f_djh").fetchall()
    else:
        out = subprocess.run(["psql", url, "-At", "-F", "|", "-c",
                              f"select m.f_djh, string_agg(c.f_spbm, ',') from tb{MONTH}_ddzx_thszdzb m "
                              f"left join tb{MONTH}_ddzx_thszdcb c on c.f_djh = m.f_djh group by m.f_djh"],
                             capture_output=True, text=True, check=True).stdout
        rows = [tuple(line.split("|")) for line in out.splitlines() if line]
    bills = {number: set((goods or "").split(",")) - {""} for number, goods in rows}
    expected = clients * saves
    if len(bills) != expected:
        faults.append(f"{len(bills)} bills in the database, {expected} expected")
    numbers = sorted(int(n) for n in bills)
    if numbers != list(range(1, len(numbers) + 1)):
        faults.append("the bill numbers are not 1..N without a gap")
    told = {}
    for r in results:
        if r["bill"] is None:
            continue
        if r["bill"] in told:
            faults.append(f"bill {r['bill']} told to two saves")
        told[r["bill"]] = r
        mine = {goods_code(r["client"], r["save"], i) for i in range(ROWS_PER_SAVE)}
        if bills.get(r["bill"]) != mine:
            faults.append(f"bill {r['bill']} does not hold the goods of client {r['client']} save {r['save']}")
    for number, goods in bills.items():
        if len(goods) != ROWS_PER_SAVE:
            faults.append(f"bill {number} has {len(goods)} lines")
    return faults


def percentile(values, p):
    if not values:
        return float("nan")
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--engine", choices=["sqlite", "postgresql"], default="sqlite")
    parser.add_argument("--server", default=os.environ.get("GOODSBACK_TEST_PG", ""))
    parser.add_argument("--clients", type=int, default=16)
    parser.add_argument("--saves", type=int, default=50)
    parser.add_argument("--readers", type=int, default=3)
    parser.add_argument("--keep", action="store_true")
    a = parser.parse_args()
    if a.clients > 99 or a.saves > 99:
        sys.exit("at most 99 clients and 99 saves a client")
    folder = tempfile.mkdtemp(prefix="many-hands-")
    dbname = f"many_hands_{os.getpid()}"
    if a.engine == "sqlite":
        url = "sqlite:" + os.path.join(folder, "bench.sqlite")
    else:
        if not a.server:
            sys.exit("--server (or GOODSBACK_TEST_PG) names the PostgreSQL server")
        subprocess.run(["psql", a.server, "-qc", f"create database {dbname}"], check=True)
        parts = urllib.parse.urlsplit(a.server)
        url = urllib.parse.urlunsplit(parts._replace(path="/" + dbname))
    try:
        prepare(a.cli, url, folder, a.clients, a.saves)
        results, counts, stop = [], [], threading.Event()
        readers = [threading.Thread(target=reader_run, args=(a.cli, url, folder, r, stop, counts))
                   for r in range(a.readers)]
        clients = [threading.Thread(target=client_run, args=(a.cli, url, folder, c, a.saves, results))
                   for c in range(a.clients)]
        started = time.monotonic()
        for t in readers + clients:
            t.start()
        for t in clients:
            t.join()
        elapsed = time.monotonic() - started
        stop.set()
        for t in readers:
            t.join()
        times, number_retries, busy_retries = save_times(folder, a.clients)
        faults = check_database(url, a.engine, results, a.clients, a.saves)
        failed = [r for r in results if r["code"] != 0]
        reads_failed = [c for c in counts if c[1] != 0]
        walls = [r["wall"] * 1000 for r in results]
        print(f"many hands on {a.engine}: {a.clients} clients x {a.saves} saves ({ROWS_PER_SAVE} rows each), "
              f"{a.readers} readers")
        print(f"  saves: {len(results) - len(failed)} of {len(results)} succeeded in {elapsed:.1f} s "
              f"({len(results) / elapsed:.1f} saves/s)")
        print(f"  a save (number and batch, as the data service took them): p50 {percentile(times, 50):.0f} ms, "
              f"p95 {percentile(times, 95):.0f} ms, max {max(times, default=0):.0f} ms")
        print(f"  the import command (process start to exit): p50 {percentile(walls, 50):.0f} ms, "
              f"p95 {percentile(walls, 95):.0f} ms")
        print(f"  bill-number retries: {number_retries}; batches tried again on a busy database: {busy_retries}")
        print(f"  readers: {len(counts)} commands (check, search, browse), {len(reads_failed)} failed")
        print(f"  database: {'no fault' if not faults else '; '.join(faults[:5])}")
        for r in failed[:5]:
            print(f"  failed: client {r['client']} save {r['save']} exit {r['code']}: {r['error']}")
        for c in reads_failed[:5]:
            print(f"  reader failed: {c[0]} exit {c[1]}: {c[2]}")
        return 1 if failed or faults or reads_failed else 0
    finally:
        if a.engine == "postgresql":
            subprocess.run(["psql", a.server, "-qc", f"drop database if exists {dbname} with (force)"])
        if a.keep:
            print(f"  files kept in {folder}")
        else:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
