// The host program's command line.
#pragma once

#include "service/DataServiceFactory.h"

#include <QString>
#include <QStringList>

struct HostOptions {
    DataServiceOptions service;
    // --database or --demo was given: it wins over the remembered connection.
    bool databaseGiven = false;
    QString operatorCode = QStringLiteral("001");
    QString openForm;      // input | search | browse
    QString screenshotDir; // headless pictures, then exit
};

// Parses the arguments; false with a message in *error on a bad command line.
bool ParseHostOptions(const QStringList &arguments, HostOptions *options, QString *error);
