// The column definition shared by data packets and result tables: a name, a
// type and, for text, a size.
#pragma once

#include <QString>

enum class FieldType { Text, Integer, Float };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0; // text fields: the size in GBK bytes (0: unlimited)
};
