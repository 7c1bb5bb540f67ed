// The fixed contents of the demo database: departments, department classes,
// goods groups and the words goods and supplier names are made of, operators
// and system parameters.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct DemoDepartment {
    QString code;
    QString name;
    QString type;      // f_bmlx
    int level = 1;     // f_jb
    bool leaf = true;  // f_mj
    int deliveryDays = 0; // f_pszq
    QString control;   // f_kzbz
    QString classCode; // f_bmflbm
};

struct DemoClass {
    QString code;
    QString name;
};

struct DemoGoodsGroup {
    QString code; // level 2, four digits; its first two are the level-1 code
    QString name;
    QStringList brands;
    QStringList products;
    QStringList sizes;
    QString unit;
    QString packUnit; // empty: no pack barcodes
    int packRatio = 1;
    int priceLow = 1;
    int priceHigh = 10;
    int shelfLifeDays = 0;
    bool subCodes = false; // colours/sizes with a sub-code per barcode
};

struct DemoPair {
    QString code;
    QString name;
};

const QList<DemoDepartment> &DemoDepartments();
// Level-1 classes first, each followed by its level-2 classes.
const QList<DemoClass> &DemoClasses();
const QList<DemoPair> &DemoGoodsCategories(); // level 1 of the goods tree
const QList<DemoGoodsGroup> &DemoGoodsGroups(); // level 2
const QStringList &DemoOrigins();
const QStringList &DemoColours();
const QStringList &DemoSizes();
const QStringList &DemoRegions();
const QStringList &DemoFirmWords();
const QStringList &DemoTrades(); // one per goods category
const QStringList &DemoRemarks();
const QList<DemoPair> &DemoOperators();
// Key and value of the system parameters a head office has; qyny and dqny
// are added by the generator.
const QList<DemoPair> &DemoSystemParameters();
