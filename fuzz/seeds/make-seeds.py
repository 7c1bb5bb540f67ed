#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into fuzz/corpus/NAME/ from the
test fixtures: the committed workbooks of every writer (the .xlsx and .ods
packages unpacked into the "!PART name" form the targets pack again, so the
fuzzer mutates their XML), the CSV files, the examples, and small texts of
the filter language, the --where conditions, INI files and database URLs."""
import glob, hashlib, os, sys, zipfile

root = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
corpus = os.path.join(root, 'fuzz', 'corpus')


def put(name, data):
    folder = os.path.join(corpus, name)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode('utf-8')
    with open(os.path.join(folder, 'seed-' + hashlib.sha1(data).hexdigest()[:16]), 'wb') as f:
        f.write(data)


def parts(path):
    out = b''
    with zipfile.ZipFile(path) as z:
        for info in z.infolist():
            out += b'!PART ' + info.filename.encode() + b'\n' + z.read(info) + b'\n'
    return out


def fixtures(pattern):
    return sorted(glob.glob(os.path.join(root, 'tests', 'fixtures', '**', pattern), recursive=True))


for path in fixtures('*.xlsx'):
    with open(path, 'rb') as f:
        raw = f.read()
    put('xlsx', raw)
    if zipfile.is_zipfile(path):
        put('xlsx', parts(path))
for path in fixtures('*.ods'):
    with open(path, 'rb') as f:
        put('ods', f.read())
    put('ods', parts(path))
for path in fixtures('*.xls'):
    with open(path, 'rb') as f:
        put('xls', f.read())
for path in fixtures('*.csv') + sorted(glob.glob(os.path.join(root, 'examples', '*.csv'))):
    with open(path, 'rb') as f:
        data = f.read()
    put('csv', data)
    kind = ['department-classes', 'departments', 'goods-classes', 'goods', 'suppliers', 'supplier-goods']
    name = os.path.basename(path)[:-4]
    for i, k in enumerate(kind):
        if name == k or name.startswith(k + '-bad'):
            put('masterdata', bytes([i]) + data)
            put('masterdata', bytes([i + 6]) + data)

for text in ["( f_spbm = '6901' ) And ( f_spmc LIKE '%奶%' )", "( f_dnxh > 3 )",
             "f_spbm NOT LIKE '%1' OR f_spmc = 'it''s'", "f_dnxh IN (1, 3, 5)",
             "f_price BETWEEN 1 AND 3.5", "t.f_code IS NOT NULL", "NOT (f_dnxh <= -3)",
             "f_spmc >= f_spbm", "f_price != 1e300"]:
    put('filter', text)
for text in ["f_spbm = 6901", "商品|编码 like 奶", "f_dnxh >= 3\nf_spmc notlike it's",
             "f_spbm = a;b;c", "f_dnxh = 1|5", "f_spmc starts 纯", "f_je <> 12.5", "单内序号 大于 2"]:
    put('conditions', text)
for text in ["[Database]\nUrl=sqlite:/tmp/x.db\n; comment\n[其它]\n键=值\n",
             "key=before any section\n[A]\r\nb = c\r\n[a]\nB=d\n", "\ufeff[S]\nk=v=w\n[]\n=\n"]:
    put('ini', text)
for text in ["sqlite:/tmp/goodsback.db", "postgresql://user:secret@localhost:5432/goods?sslmode=disable",
             "postgres://u@h/d", "postgresql:host=localhost port=5432 dbname=goods user=u password='a b'",
             "odbc:DSN=goods;UID=sa;PWD=x", "odbc:Driver={SQL Server};Server=h,1433;Database=d", "odbc:GOODS",
             "postgresql://[::1]:5433/d", "postgresql://u:p%40ss@h/d"]:
    put('dburl', text)
