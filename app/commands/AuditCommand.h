// `goodsback audit --from YYYYMMDD --to YYYYMMDD`: the trace of bulk
// deletions (删除记录) over a range of days, as tab-separated text with a
// header row, read by an operator who signed in.
#pragma once

#include <QStringList>
#include <QTextStream>

int RunAuditCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);
