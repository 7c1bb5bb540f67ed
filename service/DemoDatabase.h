// The demo database: a head office with two distribution centres, stores of
// every type, a department-class tree, a three-level goods tree with
// barcodes, packs and sub-codes, suppliers, this month's stock, three
// operators, the system parameters, and settings bills over the past months
// whose effect is the settings now in force. Deterministic: the same date and
// scale give the same data.
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

class SqlDialect;

struct DemoSettings {
    QDate today;        // the service's date: the last month with bills and stock
    int scale = 1;      // multiplies goods, suppliers and bills
    int monthsBack = 24; // the go-live month lies this many months before today's
};

// Fills a database whose plain tables exist and are empty, and creates the
// month tables from the go-live month to today's. Runs inside the caller's
// transaction. False with *error when something cannot be written.
bool CreateDemoData(const QSqlDatabase &db, const SqlDialect &dialect, const DemoSettings &settings, QString *error);
