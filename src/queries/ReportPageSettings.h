// The page setup of a report (paper, orientation, margins), kept in the
// module's INI file per form and kind, so that a report set to landscape is
// previewed, printed and exported in landscape the next time too.
#pragma once

#include "queries/QueryKinds.h"

#include <QPageLayout>
#include <QString>

// The INI section of a form's report of a kind.
QString ReportPageSection(SettingsQuery::Form form, int kind);

// The page layout kept in `section` of the INI file at `iniPath`; the
// default layout (DefaultReportPageLayout) for what is missing or unreadable.
QPageLayout LoadReportPageLayout(const QString &iniPath, const QString &section);

// Keeps `layout` in `section`; false when the file cannot be written.
bool SaveReportPageLayout(const QString &iniPath, const QString &section, const QPageLayout &layout);
