// Loads a 1,000,000-row result shaped like the settings browser's and times
// what the query grid does with it: filter, partial-mismatch filter, sort.
// Reports the memory the table holds against the UTF-8 size of its text.
#include "dataservice/ResultTableBuilder.h"
#include "dataservice/TableView.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTextStream>

#include <malloc.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

constexpr int kRows = 1'000'000;

// Deterministic generator, so every run builds the same table. Each call advances a 64-bit linear
// congruential state and reduces its upper 31 bits modulo below, giving a value in 0..below-1.
class Random {
public:
    std::uint32_t next(std::uint32_t below)
    {
        // Unsigned overflow wraps modulo 2^64, which serves as the modulus of the step.
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        // Shifting by 33 drops the low bits, which have short periods in a power-of-two-modulus
        // generator.
        return std::uint32_t(m_state >> 33) % below;
    }

private:
    // Fixed seed. Changing it changes every generated value, and so the row counts the filters
    // print.
    std::uint64_t m_state = 20240601;
};

// Returns count decimal codes, base+1 to base+count, left-padded with zeros to width. codes(40, 3)
// gives "001" to "040"; with base 6'900'000'000'000 and width 13 the first code is
// "6900000000001".
QStringList codes(int count, int width, qint64 base = 0)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << QStringLiteral("%1").arg(base + i, width, 10, QLatin1Char('0'));
    return list;
}

// Each name has length-2 to length+2 characters drawn from chars, since next(5) adds 0..4; length
// 8 gives 6 to 10 characters, then the index i. The generator is shared with the caller, so the
// order of calls fixes the values.
QStringList chineseNames(int count, int length, Random &random)
{
    static const QString chars = QStringLiteral(
        "纯牛奶酸奶糖果饼干面包方便米油盐酱醋茶叶蛋鸡鸭鱼肉菜豆腐粉丝火腿肠香皂洗发水毛巾牙膏刷杯碗筷");
    QStringList list;
    for (int i = 0; i < count; ++i) {
        QString name;
        const int len = length - 2 + int(random.next(5));
        for (int k = 0; k < len; ++k)
            name += chars.at(random.next(std::uint32_t(chars.size())));
        list << name + QString::number(i); // keeps the names distinct
    }
    return list;
}

// Bytes currently allocated through glibc malloc. uordblks counts bytes in use in the arena, and
// hblkhd counts those in mmap-served blocks, where large allocations such as million-entry arrays
// land.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// Bytes to MiB: 1048576 gives 1.0.
double megabytes(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

// Wall-clock milliseconds of one call to work.
template <typename F>
qint64 timeMs(F &&work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.elapsed();
}

} // namespace

int main()
{
    QTextStream out(stdout);
    Random random;

    // One generated text column. Each row takes one of values, or, in a mostlyEmpty column, is
    // left empty in about 95 rows of 100.
    struct Column {
        const char *name;
        QStringList values;
        bool mostlyEmpty = false;
    };
    std::vector<Column> columns;
    columns.push_back({"f_dcbm", codes(40, 3)});
    QStringList centreNames;
    for (int i = 1; i <= 40; ++i)
        centreNames << QStringLiteral("第%1配送中心").arg(i);
    columns.push_back({"f_dcmc", centreNames});
    columns.push_back({"f_spbm", codes(100'000, 13, 6'900'000'000'000)});
    columns.push_back({"f_spmc", chineseNames(100'000, 8, random)});
    columns.push_back({"f_bmbm", codes(600, 6)});
    columns.push_back({"f_bmmc", chineseNames(600, 5, random)});
    QStringList dates;
    // The month part is 1 + i / 60, covering 01..12 over the 700 values, and the day part is 1 + i
    // % 28, covering 01..28. So i = 61 gives month 02 and day 06, and pairs repeat within the
    // list.
    for (int i = 0; i < 700; ++i)
        dates << QStringLiteral("2023%1%2").arg(1 + i / 60, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0'));
    columns.push_back({"f_ksrq", dates});
    columns.push_back({"f_jsrq", dates});
    columns.push_back({"f_zdrq", dates});
    columns.push_back({"f_bz", chineseNames(50, 10, random), true});
    columns.push_back({"f_czlx", {QStringLiteral("新增"), QStringLiteral("修改"), QStringLiteral("删除")}});
    columns.push_back({"f_czy", chineseNames(60, 3, random)});

    // Field i of the table is columns[i] as text. The integer f_dnxh comes last, at index
    // columns.size(), which the build and the sorts rely on.
    QList<FieldDef> fields;
    for (const Column &c : columns)
        fields << FieldDef{QString::fromLatin1(c.name), FieldType::Text, 0};
    fields << FieldDef{QStringLiteral("f_dnxh"), FieldType::Integer, 0};

    // The row values are drawn up front so that the build time is the table's alone.
    std::vector<std::vector<std::uint32_t>> picks(columns.size(), std::vector<std::uint32_t>(kRows));
    // Total UTF-8 bytes of the non-empty cells; the memory figures are divided by this.
    qint64 utf8Bytes = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        // UTF-8 size of each distinct value, computed once so the million-row loop only adds it
        // up.
        std::vector<qint64> utf8Of;
        for (const QString &v : columns[c].values)
            utf8Of.push_back(v.toUtf8().size());
        for (int row = 0; row < kRows; ++row) {
            // In the mostly empty column, draws 0..94 out of 0..99 mark the cell empty.
            const bool empty = columns[c].mostlyEmpty && random.next(100) < 95;
            // UINT32_MAX marks an empty cell. It cannot collide with an index, because no value
            // list comes near that size.
            const std::uint32_t pick = empty ? UINT32_MAX : random.next(std::uint32_t(columns[c].values.size()));
            picks[c][std::size_t(row)] = pick;
            utf8Bytes += empty ? 0 : utf8Of[pick];
        }
    }

    // Taken after picks is filled, so the pick arrays stay out of the delta and only what the
    // build leaves behind counts.
    const qint64 heapBefore = heapInUse();
    ResultTablePtr table;
    // The builder lives inside the lambda, so its own buffers are released before the heap is
    // measured again.
    const qint64 buildMs = timeMs([&] {
        ResultTableBuilder builder(fields);
        builder.reserve(kRows);
        // Cells go in row-major order: every column of a row, then finishRow, matching the field
        // order.
        for (int row = 0; row < kRows; ++row) {
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const std::uint32_t pick = picks[c][std::size_t(row)];
                // An empty QStringView stands for an empty cell.
                builder.appendText(int(c), pick == UINT32_MAX ? QStringView() : QStringView(columns[c].values[pick]));
            }
            // The integer column cycles 1..50 with the row number; row 123 gets 24.
            builder.appendInteger(int(columns.size()), row % 50 + 1);
            builder.finishRow();
        }
        table = builder.build();
    });
    const qint64 heapDelta = heapInUse() - heapBefore;
    // Counts the integer column as 8 bytes per row, so byteSize minus this is credited to the text
    // columns.
    const qint64 numericBytes = qint64(kRows) * sizeof(qint64);

    out << "rows " << table->rowCount() << ", columns " << table->columnCount() << "\n";
    out << "build: " << buildMs << " ms\n";
    out << "UTF-8 size of the text: " << QString::number(megabytes(utf8Bytes), 'f', 1) << " MiB\n";
    // Text columns of 60 MiB against 40 MiB of UTF-8 print as 1.50x.
    out << "table bytes counted: " << QString::number(megabytes(table->byteSize()), 'f', 1) << " MiB"
        << " (text columns " << QString::number(megabytes(table->byteSize() - numericBytes), 'f', 1)
        << " MiB = " << QString::number(double(table->byteSize() - numericBytes) / double(utf8Bytes), 'f', 2)
        << "x UTF-8)\n";
    out << "heap in use after load: +" << QString::number(megabytes(heapDelta), 'f', 1) << " MiB ("
        << QString::number(double(heapDelta) / double(utf8Bytes), 'f', 2) << "x UTF-8, whole table)\n";
    // Frees the 12 × 1,000,000 four-byte picks, about 48 MB, before the filter and sort runs.
    picks.clear();

    TableView view(table);
    // Each run clears the previous filter first, so the timed part is setting the text and
    // applying it to the whole table. Texts over 90 characters are printed cut to 90 plus "...".
    const auto filterRun = [&](const QString &text) {
        view.setFiltered(false);
        const qint64 ms = timeMs([&] {
            view.setFilterText(text);
            view.setFiltered(true);
        });
        const QString shown = text.size() > 90 ? text.left(90) + QStringLiteral("...") : text;
        out << "filter " << shown << " (" << text.size() << " chars): " << ms << " ms, " << view.recordCount() << " rows\n";
    };
    filterRun(QStringLiteral("( f_spmc LIKE '%奶%' ) And ( f_dcbm = '001' )"));
    // The first term compares against a value no generated name holds, so only the NOT LIKE term
    // removes rows.
    filterRun(QStringLiteral("( f_spmc<>'temp@temp@temp' ) and (f_spmc NOT LIKE '%奶%')"));

    // The exclusion text the grid writes: one "<>" per matching row.
    view.setFiltered(false);
    view.setFilterText(QStringLiteral("f_spmc LIKE '%奶%'"));
    view.setFiltered(true);
    QStringList exclusions;
    // Record numbers are 1-based, and rowAt maps each one to its table row. Column 3 is f_spmc,
    // the fourth column pushed.
    for (int recNo = 1; recNo <= view.recordCount(); ++recNo)
        exclusions << QStringLiteral("f_spmc<>'") + table->text(view.rowAt(recNo), 3) + QStringLiteral("'");
    out << "exclusion text: " << exclusions.size() << " terms\n";
    // ANDs the same sentinel term with every exclusion, giving a filter text whose length grows
    // with the number of matching rows.
    filterRun(QStringLiteral("( f_spmc<>'temp@temp@temp' ) and (") + exclusions.join(QStringLiteral(" and "))
              + QStringLiteral(")"));

    // The sorts run over the unfiltered view.
    view.setFiltered(false);
    // Drops the index first when it exists, so the same name can be added again. The timed part
    // builds and selects it. The printed first row is that row's value in the first listed field,
    // e.g. f_dcbm for "f_dcbm;f_spbm".
    const auto sortRun = [&](const QString &fieldList, const QString &descending) {
        if (view.indexNames().contains(QStringLiteral("customindex")))
            view.deleteIndex(QStringLiteral("customindex"));
        const qint64 ms = timeMs([&] {
            view.addIndex(QStringLiteral("customindex"), fieldList, descending, true);
            view.setCurrentIndex(QStringLiteral("customindex"));
        });
        out << "sort by " << fieldList << " (descending " << descending << "): " << ms << " ms, first row "
            << table->text(view.rowAt(1), table->fieldIndex(fieldList.section(u';', 0, 0))) << "\n";
    };
    sortRun(QStringLiteral("f_dcbm;f_spbm"), QStringLiteral("f_spbm"));
    sortRun(QStringLiteral("f_spmc;f_ksrq"), QStringLiteral("f_spmc"));
    // Sorts on the integer column, with f_spbm as the second key.
    sortRun(QStringLiteral("f_dnxh;f_spbm"), QStringLiteral("f_dnxh"));
    return 0;
}
