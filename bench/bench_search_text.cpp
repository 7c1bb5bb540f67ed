// Prints the bill search statement of either shape, for comparing the rows of
// our dialects' text with those of the established one on a large copy:
//
//   bench_search_text KIND FROM TO established|indexed [CONDITION]
#include "queries/QueryStatements.h"

#include <QString>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s KIND FROM TO established|indexed [CONDITION]\n", argv[0]);
        return 2;
    }
    using namespace SettingsQuery;
    const SearchShape shape = std::strcmp(argv[4], "indexed") == 0 ? SearchShape::Indexed : SearchShape::Established;
    const QString condition = argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString();
    try {
        const QString sql = BillSearchStatement(QString::fromLatin1(argv[1]).toInt(), QString::fromLatin1(argv[2]),
                                                QString::fromLatin1(argv[3]), condition, shape);
        std::printf("%s;\n", sql.toUtf8().constData());
    } catch (const StatementError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
