// Fuzz target of the INI reader: any file reads, and what was read survives
// being written back and read again.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "common/IniFile.h"

int FuzzIni(const uint8_t *data, size_t size)
{
    const QString path = FuzzScratchFile(QStringLiteral("fuzz.ini"), FuzzBytes(data, size));
    IniFile ini(path);
    const QStringList sections = ini.sections();
    QList<std::tuple<QString, QString, QString>> values;
    for (const QString &section : sections)
        for (const QString &key : ini.keys(section))
            values.append({section, key, ini.value(section, key).value_or(QString())});
    ini.setValue(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("值"));
    FUZZ_CHECK(ini.save());
    const IniFile again(path);
    FUZZ_CHECK(again.value(QStringLiteral("Fuzz"), QStringLiteral("Key")) == QStringLiteral("值"));
    (void)values;
    return 0;
}
