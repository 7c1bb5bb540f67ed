// `goodsback load-master`: fills a database of one's own with the master data
// the module works on (departments, goods, suppliers and their classes) from
// a CSV file or a workbook, one kind per file, all or nothing.
#pragma once

#include <QStringList>
#include <QTextStream>

// `arguments` as the program received them ("goodsback", "load-master", ...).
// Returns the exit code: 0 loaded, 1 refused or failed, 2 a bad command line.
int RunMasterLoadCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);
