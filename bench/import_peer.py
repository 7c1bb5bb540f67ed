#!/usr/bin/python3
"""The peer of the import benchmark, and the maker of its workbook.

  import_peer.py make FILE ROWS TODAY      writes the returnable-goods sheet
  import_peer.py check FILE DB TODAY DC    imports it the short way

make: ROWS rows under the page's titles, one goods item "9" + seven digits
each (the benchmark database holds them), the department type cycling
through 具体 0201, 分类 0101 and 所有; start dates as numbers, end dates as
real date cells; every 200th row names a department the catalogue does not
know, every 500th a start date before TODAY.

check: what a short script with openpyxl and sqlite3 does for the same
import: read the active sheet (read-only mode, values only), trim every
cell, check the titles, read the departments and classes once, then check
every row as the entry form does -- type, department, both dates, the goods
(one query per row), duplicates -- and ask the edit type of each good row
(one query per row).  Prints "seconds imported errors" on one line.
"""
import datetime
import sqlite3
import sys
import time

import openpyxl

TITLES = ["部门类型", "部门编码", "部门名称", "商品编码", "商品名称", "起始日期", "结束日期", "备注"]
TYPES = {"分类": "0", "具体": "1", "所有": "2", "0": "0", "1": "1", "2": "2"}


def make(path, rows, today):
    first = datetime.date(int(today[:4]), int(today[4:6]), int(today[6:]))
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("退货商品")
    sheet.append(TITLES)
    depts = [("具体", "0201", "人民路连锁店"), ("分类", "0101", "城区直营店"), ("所有", None, None)]
    for i in range(rows):
        kind, code, name = depts[i % 3]
        if i % 200 == 199:
            kind, code, name = "具体", "0299", "新开门店"
        start = first + datetime.timedelta(days=i % 30)
        if i % 500 == 499:
            start = first - datetime.timedelta(days=1)
        end = start + datetime.timedelta(days=90)
        sheet.append([kind, code, name, "9%07d" % (i + 1), "商品%d" % (i + 1), int(start.strftime("%Y%m%d")),
                      end, "备注%d" % (i % 7) if i % 4 == 0 else None])
    book.save(path)


def text(value):
    if value is None:
        return ""
    if isinstance(value, (datetime.datetime, datetime.date)):
        return value.strftime("%Y%m%d")
    if isinstance(value, float) and value.is_integer():
        return str(int(value))
    return str(value)


def date_message(value, today):
    if len(value) != 8:
        return "日期未输入或输入格式错误(格式如：20050706)!"
    try:
        datetime.date(int(value[:4]), int(value[4:6]), int(value[6:]))
    except ValueError:
        return "日期输入格式错误(格式如：20050706)!"
    return "日期应大于等于当前日期!" if value < today else ""


def check(path, db, today, dc):
    started = time.perf_counter()
    book = openpyxl.load_workbook(path, read_only=True, data_only=True)
    rows = [[text(v).strip() for v in row] for row in book.active.iter_rows(values_only=True)]
    width = max((len(r) for r in rows), default=0)
    rows = [r + [""] * (width - len(r)) for r in rows]
    book.close()
    errors = []
    if not rows or len(rows[0]) != len(TITLES):
        errors.append("列数")
    elif rows[0] != TITLES:
        errors.append("表头")
    if errors:
        print(time.perf_counter() - started, 0, len(errors))
        return
    con = sqlite3.connect(db)
    depts = set(con.execute("select f_bmbm,f_bmmc from tbbmda where f_bmlx='01' or f_bmlx='02' or f_bmlx='03' "
                            "or f_bmlx='04' or f_bmlx='10' "))
    classes = set(con.execute("select f_bmflbm,f_bmflmc from tbbmflda where f_mj=1 "))
    seen, imported = set(), []
    for n, cells in enumerate(rows[1:], start=1):
        kind, code, name, goods, goods_name, start, end, remark = cells
        t = TYPES.get(kind)
        if t is None:
            errors.append("Excel中第%d行的部门类型录入错误!" % n)
            continue
        if (t == "0" and (code, name) not in classes) or (t == "1" and (code, name) not in depts):
            errors.append("Excel中第%d行的部门在档案中不存在!" % n)
            continue
        if t == "2":
            code, name = "", ""
        message = date_message(start, today)
        if message:
            errors.append("Excel中第%d行起始日期%s!" % (n, message))
            continue
        message = date_message(end, today)
        if message:
            errors.append("Excel中第%d行结束日期%s!" % (n, message))
            continue
        if end < start:
            errors.append("Excel中第%d行结束日期应大于起始日期!" % n)
            continue
        if con.execute("select f_spbm,f_spmc from tbspda where f_mj=1 and f_spbm=?", (goods,)).fetchone() is None:
            errors.append("Excel中第%d行的商品在档案中不存在!" % n)
            continue
        if (goods, t, code) in seen:
            errors.append("商品%s,%s已经存在!" % (goods, code))
            continue
        seen.add((goods, t, code))
        in_force = con.execute("select 1 from tbddzx_thsp where f_bmlx=? and f_dcbm=? and f_bmbm=? and f_spbm=?",
                               (t, dc, code, goods)).fetchone()
        imported.append((t, code, name, goods, goods_name, start, end, remark, "修改" if in_force else "增加"))
    print(time.perf_counter() - started, len(imported), len(errors))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], int(sys.argv[3]), sys.argv[4])
    else:
        check(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5])
