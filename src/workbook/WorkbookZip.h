// Read-only access to the parts of a ZIP package (.xlsx, .ods) held in memory.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct zip;

class WorkbookZip {
public:
    WorkbookZip() = default;
    ~WorkbookZip();
    WorkbookZip(const WorkbookZip &) = delete;
    WorkbookZip &operator=(const WorkbookZip &) = delete;

    // Opens the package in `data`, which must outlive this object.
    bool open(const QByteArray &data, QString *error);
    // Whether the package has a part of that name (exact, or differing in case
    // or in the slash direction, which some writers get wrong).
    bool contains(const QString &name) const;
    // The bytes of a part; nothing (and a message) when it is missing,
    // encrypted, damaged or too large to be a sheet.
    std::optional<QByteArray> read(const QString &name, QString *error) const;

private:
    qint64 find(const QString &name) const;
    zip *m_zip = nullptr;
};
