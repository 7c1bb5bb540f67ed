// Settings bills of the demo database: bills of the three kinds over every
// month from the go-live month to today, applied in order to the live
// settings tables, which end up holding exactly their effect.
#pragma once

#include "service/DemoCatalog.h"

#include <QDate>
#include <QSqlDatabase>
#include <QStringList>

class DemoRandom;

struct DemoBillInput {
    QStringList distributionCentres;
    QStringList stores;  // departments a setting may name (type '1')
    QStringList classes; // department classes a setting may name (type '0')
    QStringList goods;   // leaf goods
    QList<DemoPair> operators;
    QDate today;
    QString firstMonth;
    int scale = 1;
};

// Raises SqlWriteError when a row cannot be written.
void WriteDemoBills(const QSqlDatabase &db, DemoRandom &random, const DemoBillInput &input);
