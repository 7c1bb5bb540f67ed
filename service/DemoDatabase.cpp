/*
 * Fills an empty demo database in one fixed order: system parameters, operators, departments,
 * department classes, suppliers, goods with their barcodes, sub-codes and supplier links, then the
 * month tables and this month's stock, and finally the bills. DemoGenerator gathers the codes each
 * step writes (stores, storages, classes, goods, operators) into m_bills and its own lists, and
 * later steps read them. All values come from one DemoRandom seeded with kSeed, so the same
 * settings always yield the same rows. Adding, removing or reordering a random draw anywhere
 * shifts every value drawn after it.
 */
#include "service/DemoDatabase.h"
#include "service/PasswordHash.h"

#include "common/ReturnSchema.h"
#include "service/DemoBills.h"
#include "service/DemoCatalog.h"
#include "service/DemoRandom.h"
#include "service/MonthRange.h"
#include "service/RowInserter.h"
#include "service/SchemaBuilder.h"
#include "service/SchemaModel.h"

#include <QSet>

#include <cmath>
#include <numeric>

namespace {

constexpr std::uint32_t kSeed = 20050706;
constexpr int kGoodsPerGroup = 100;
constexpr int kSuppliers = 50;

// Splits a literal list such as "a,b,c" into column names for a RowInserter; the names are not
// trimmed, so the list must have no spaces.
QStringList columns(const char *commaSeparated)
{
    return QString::fromLatin1(commaSeparated).split(QLatin1Char(','));
}

// `digits` followed by its EAN/ITF check digit.
QString withCheckDigit(const QString &digits)
{
    // Weights alternate 3,1,3,… starting from the rightmost digit. Example: "12" gives 2*3 + 1*1 =
    // 7, so the check digit is (10-7)%10 = 3 and the result is "123".
    int sum = 0;
    int weight = 3;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += digits.at(i).digitValue() * weight;
        weight = 4 - weight;
    }
    return digits + QChar(u'0' + (10 - sum % 10) % 10);
}

double cents(double value)
{
    // Rounds to two decimals, e.g. 7.2 stays 7.2 and 9.4999 becomes 9.5.
    return std::round(value * 100.0) / 100.0;
}

// A step through brand × product × size combinations that visits each once
// before repeating.
int combinationStep(int combinations)
{
    // Because the step shares no factor with the count, index*step mod count visits every residue
    // once per block of `count` indices. Example: for 74 combinations, 37 and 38 share a factor
    // with 74 and 39 does not, so the step is 39.
    int step = 37;
    while (std::gcd(step, combinations) != 1)
        ++step;
    return step;
}

class DemoGenerator {
public:
    DemoGenerator(const QSqlDatabase &db, const SqlDialect &dialect, const DemoSettings &settings)
        : m_db(db), m_dialect(dialect), m_settings(settings), m_random(kSeed),
          m_firstMonth(YearMonthOf(settings.today.addMonths(-settings.monthsBack))),
          m_month(YearMonthOf(settings.today))
    {
    }

    void run()
    {
        // The order matters: goods need the per-group supplier lists, the stock table is a month
        // table and needs createMonthTables first, stock covers the goods writeGoods collected,
        // and the bills use everything gathered in m_bills.
        writeSystemParameters();
        writeOperators();
        writeDepartments();
        writeClasses();
        writeSuppliers();
        writeGoods();
        QString error;
        if (!SchemaBuilder(m_db, m_dialect).createMonthTables(m_firstMonth, m_month, &error))
            throw SqlWriteError(error.toStdString());
        writeStock();
        m_bills.today = m_settings.today;
        m_bills.firstMonth = m_firstMonth;
        m_bills.scale = m_settings.scale;
        WriteDemoBills(m_db, m_random, m_bills);
    }

private:
    void writeSystemParameters()
    {
        RowInserter rows(m_db, QLatin1String(ReturnSchema::kParameterTable), columns("f_Csmc,f_csz"));
        // The go-live and current month are written first, ahead of the fixed parameter list.
        rows.insert({QStringLiteral("qyny"), m_firstMonth});
        rows.insert({QStringLiteral("dqny"), m_month});
        for (const DemoPair &p : DemoSystemParameters())
            rows.insert({p.code, p.name});
    }

    void writeOperators()
    {
        // The demo's operators sign in without a password.
        RowInserter rows(m_db, QLatin1String(ReturnSchema::kOperatorTable), columns("f_zybm,f_zymc,f_mmhash,f_ty"));
        for (const DemoPair &p : DemoOperators())
            rows.insert({p.code, p.name, QString::fromLatin1(kDemoPasswordMarker), QStringLiteral("0")});
        m_bills.operators = DemoOperators();
    }

    void writeDepartments()
    {
        static const QSet<QString> storeTypes{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
                                              QStringLiteral("04"), QStringLiteral("10")};
        RowInserter rows(m_db, QLatin1String(ReturnSchema::kDepartmentTable),
                         columns("f_bmbm,f_bmmc,f_bmlx,f_jb,f_mj,f_pszq,f_kzbz,f_bmflbm"));
        // Every department row is written, but only leaf departments are sorted into roles: type
        // "00" becomes a distribution centre, a store type whose control flag is "0" becomes a
        // store, and type "12" becomes a storage that writeStock stocks.
        for (const DemoDepartment &d : DemoDepartments()) {
            rows.insert({d.code, d.name, d.type, d.level, d.leaf ? 1 : 0, d.deliveryDays, d.control, d.classCode});
            if (!d.leaf)
                continue;
            if (d.type == QLatin1String("00"))
                m_bills.distributionCentres.append(d.code);
            else if (storeTypes.contains(d.type) && d.control == QLatin1String("0"))
                m_bills.stores.append(d.code);
            else if (d.type == QLatin1String("12"))
                m_storages.append(d.code);
        }
    }

    void writeClasses()
    {
        RowInserter rows(m_db, QLatin1String(ReturnSchema::kDepartmentClassTable),
                         columns("f_bmflbm,f_bmflmc,f_jb,f_mj"));
        for (const DemoClass &c : DemoClasses()) {
            // A class code longer than two characters is a level-2 leaf; only leaves go to the
            // bills.
            const bool leaf = c.code.size() > 2;
            rows.insert({c.code, c.name, leaf ? 2 : 1, leaf ? 1 : 0});
            if (leaf)
                m_bills.classes.append(c.code);
        }
    }

    void writeSuppliers()
    {
        // Codes are zero-padded to at least four digits, so scale 1 gives 50 suppliers numbered
        // "0001" to "0050".
        const int count = kSuppliers * m_settings.scale;
        const int width = std::max(4, int(QString::number(count).size()));
        const qsizetype groups = DemoGoodsGroups().size();
        m_groupSuppliers.resize(groups);
        RowInserter rows(m_db, QLatin1String(ReturnSchema::kSupplierTable), columns("f_gysbm,f_gysmc"));
        for (int i = 0; i < count; ++i) {
            const QString code = QStringLiteral("%1").arg(i + 1, width, 10, QLatin1Char('0'));
            // Suppliers are dealt round-robin over the goods groups, so group g receives suppliers
            // g, g+groups, g+2*groups and so on.
            const int group = i % int(groups);
            QString name = DemoRegions().at(i % 10) + DemoFirmWords().at((i / 10) % 10) + DemoTrades().at(group / 4)
                + QStringLiteral("有限公司");
            // Region and firm word repeat every 100 suppliers, so from the 101st on a number is
            // appended, e.g. i = 150 gives "(2)".
            if (i >= 100)
                name += QStringLiteral("(%1)").arg(i / 100 + 1);
            rows.insert({code, name});
            m_groupSuppliers[group].append(code);
            m_allSuppliers.append(code);
        }
    }

    void writeGoods()
    {
        RowInserter goods(m_db, QLatin1String(ReturnSchema::kGoodsTable),
                          columns("f_spbm,f_spmc,f_sphh,f_spcd,f_phhs,f_zmqy,f_ggxh,f_sl,f_xxsl,f_jldw,f_sccsbm,"
                                  "f_bzq,f_xsdj,f_hyj,f_zhjj,f_zdsj,f_zgkc,f_zdkc,f_jdrq,f_xskz,f_spfl,f_jb,f_mj"));
        RowInserter barcodes(m_db, QLatin1String(ReturnSchema::kBarcodeTable),
                             columns("f_spbm,f_xh,f_sptm,f_jldw,f_dwbl,f_zmbm,f_ggxh"));
        RowInserter subCodes(m_db, QLatin1String(ReturnSchema::kSubCodeTable), columns("f_spbm,f_zmbm,f_zmmc,f_ggxh"));
        RowInserter supplierGoods(m_db, QLatin1String(ReturnSchema::kSupplierGoodsTable), columns("f_gysbm,f_spbm"));
        // Level-1 categories go in first, then each group row followed by its leaf items, so every
        // item's group row precedes it.
        for (const DemoPair &category : DemoGoodsCategories())
            goods.insert(classRow(category.code, category.name, 1));
        const QList<DemoGoodsGroup> &groups = DemoGoodsGroups();
        for (int g = 0; g < groups.size(); ++g) {
            goods.insert(classRow(groups.at(g).code, groups.at(g).name, 2));
            for (int i = 0; i < kGoodsPerGroup * m_settings.scale; ++i) {
                const QString code = leafCode(groups.at(g), i);
                // Items take the group's suppliers in turn, so each supplier of a group gets about
                // the same number of items.
                const QString supplier = m_groupSuppliers.at(g).at(i % m_groupSuppliers.at(g).size());
                // Only every third item of a group marked for sub-codes gets colours and sizes,
                // and such an item takes its barcodes from writeSubCodes instead of writeBarcodes.
                const bool hasSubCodes = groups.at(g).subCodes && i % 3 == 0;
                const auto name = leafName(groups.at(g), i);
                goods.insert(leafRow(groups.at(g), code, name, supplier, hasSubCodes));
                if (hasSubCodes)
                    writeSubCodes(code, subCodes, barcodes);
                else
                    writeBarcodes(groups.at(g), i, code, name.second, barcodes);
                writeSupplierGoods(code, supplier, supplierGoods);
                m_bills.goods.append(code);
            }
        }
    }

    QVariantList classRow(const QString &code, const QString &name, int level) const
    {
        // A category or group row has no prices and no stock limits; its f_spfl is its own code,
        // its f_mj is 0, and only the level differs between the two tree levels.
        return {code, name, QString(), QString(), 0, 0, QString(), 0.0, 0.0, QString(), QString(), 0, 0.0, 0.0, 0.0,
                0.0, 0.0, 0.0, QString(), 0, code, level, 0};
    }

    QString leafCode(const DemoGoodsGroup &group, int index) const
    {
        // The item number is padded to the digits of the per-group count, at least four, so group
        // "1001" at scale 1 yields codes "10010001" to "10010100".
        const int width = std::max(4, int(QString::number(kGoodsPerGroup * m_settings.scale).size()));
        return group.code + QStringLiteral("%1").arg(index + 1, width, 10, QLatin1Char('0'));
    }

    // Name and size of a group's goods item: brand + product + size,
    // a series number once every combination has been used.
    std::pair<QString, QString> leafName(const DemoGoodsGroup &group, int index) const
    {
        const int brands = int(group.brands.size());
        const int products = int(group.products.size());
        const int combinations = brands * products * int(group.sizes.size());
        // The pick is decomposed as brand = pick % brands, product = (pick / brands) % products
        // and size = pick / (brands*products). Example: 2 brands, 3 products and 2 sizes give 12
        // combinations and step 37; index 1 picks 37 % 12 = 1, meaning brand 1, product 0, size 0;
        // index 12 picks 0 again and gets the suffix "-2".
        const int pick = int((qint64(index) * combinationStep(combinations)) % combinations);
        const QString size = group.sizes.at(pick / (brands * products));
        QString name = group.brands.at(pick % brands) + group.products.at((pick / brands) % products) + size;
        if (index >= combinations)
            name += QStringLiteral("-%1").arg(index / combinations + 1);
        return {name, size};
    }

    QVariantList leafRow(const DemoGoodsGroup &group, const QString &code, const std::pair<QString, QString> &name,
                         const QString &supplier, bool hasSubCodes)
    {
        // The price is drawn in tenths, so a group range of 1 to 10 yields 1.0 to 10.0 in steps of
        // 0.1.
        const double price = m_random.between(group.priceLow * 10, group.priceHigh * 10) / 10.0;
        // Groups whose code starts with '1' or '5' get the 9 rate and all others 13; the same rate
        // fills both tax columns.
        const bool food = group.code.startsWith(QLatin1Char('1')) || group.code.startsWith(QLatin1Char('5'));
        const double tax = food ? 9.0 : 13.0;
        return {code, name.first, QStringLiteral("HH") + code.right(6), m_random.pick(DemoOrigins()),
                group.shelfLifeDays > 0 && group.shelfLifeDays <= 180 ? 1 : 0, hasSubCodes ? 1 : 0, name.second, tax,
                tax, group.unit, supplier, group.shelfLifeDays, price, cents(price * 0.95), cents(price * 0.72),
                cents(price * 0.85), 500.0, 10.0, FirstDayOf(m_firstMonth).toString(QStringLiteral("yyyyMMdd")), 0,
                group.code, 3, 1};
    }

    QString nextBarcode()
    {
        // Ten zero-padded digits after the two-digit prefix make twelve digits, and the check
        // digit makes thirteen. Each call consumes the next number, so no two barcodes repeat.
        return withCheckDigit(QStringLiteral("69%1").arg(10000000 + ++m_barcodeSequence, 10, 10, QLatin1Char('0')));
    }

    // A base-unit barcode; the first goods item of each group and about a
    // third of the others also get a pack barcode.
    void writeBarcodes(const DemoGoodsGroup &group, int index, const QString &code, const QString &size,
                       RowInserter &barcodes)
    {
        const QString base = nextBarcode();
        barcodes.insert({code, 1, base, group.unit, 1.0, QString(), QString()});
        // Because of short-circuiting, the 35% draw is made only when the group has a pack unit
        // and the index is not 0; moving it would change the random stream.
        if (group.packUnit.isEmpty() || !(index == 0 || m_random.chance(35)))
            return;
        // The pack barcode is '1' plus the base code without its check digit, thirteen digits,
        // then a new check digit, fourteen in all; for example "500ml" with ratio 12 gets the size
        // text "500ml*12".
        const QString pack = withCheckDigit(QLatin1Char('1') + base.left(12));
        barcodes.insert({code, 2, pack, group.packUnit, double(group.packRatio), QString(),
                         QStringLiteral("%1*%2").arg(size).arg(group.packRatio)});
    }

    // Colours with a size each, one barcode per sub-code.
    void writeSubCodes(const QString &code, RowInserter &subCodes, RowInserter &barcodes)
    {
        const int count = m_random.between(2, 3);
        // Colours run on from a random start and wrap at the end of the list; sizes always start
        // from the first size.
        const int firstColour = m_random.below(int(DemoColours().size()));
        for (int k = 0; k < count; ++k) {
            // The sub-code "01", "02" or "03" doubles as the barcode's sequence number k+1.
            const QString subCode = QStringLiteral("%1").arg(k + 1, 2, 10, QLatin1Char('0'));
            const QString colour = DemoColours().at((firstColour + k) % DemoColours().size());
            const QString size = DemoSizes().at(k % DemoSizes().size());
            subCodes.insert({code, subCode, colour, size});
            barcodes.insert({code, k + 1, nextBarcode(), QStringLiteral("件"), 1.0, subCode, size});
        }
    }

    void writeSupplierGoods(const QString &code, const QString &supplier, RowInserter &supplierGoods)
    {
        supplierGoods.insert({supplier, code});
        // About one item in ten gets a second supplier drawn from all suppliers; when the draw
        // repeats the first supplier, no second row is written.
        if (!m_random.chance(10))
            return;
        const QString second = m_random.pick(m_allSuppliers);
        if (second != supplier)
            supplierGoods.insert({second, code});
    }

    // This month's stock: most goods in the main storage, some in a second
    // one, a few in none.
    void writeStock()
    {
        RowInserter rows(m_db, MonthTableName(m_month, QLatin1String(ReturnSchema::kStockSuffix)),
                         columns("f_ckbm,f_spbm,f_qcsl,f_jhsl,f_yrsl,f_brsl,f_sysl,f_pssl,f_xssl,f_ycsl,f_bcsl,"
                                 "f_shsl,f_phsl"));
        for (const QString &code : std::as_const(m_bills.goods)) {
            // About 8% of goods have no stock row. The rest get one in the first storage and about
            // 30% a second in the next one, so at least two storage departments are required.
            if (m_random.chance(8))
                continue;
            rows.insert(stockRow(m_storages.at(0), code, 300));
            if (m_random.chance(30))
                rows.insert(stockRow(m_storages.at(1), code, 60));
        }
    }

    QVariantList stockRow(const QString &storage, const QString &code, int opening)
    {
        // Each draw is bounded by the earlier ones: sold never exceeds opening plus received, and
        // returned never exceeds what is left. Example: start 100 and received 40 allow up to 140
        // sold.
        const int start = m_random.between(0, opening);
        const int received = m_random.between(0, opening / 2);
        const int transferredIn = m_random.chance(20) ? m_random.between(1, 20) : 0;
        const int sold = m_random.between(0, start + received);
        const int returned = m_random.chance(10) ? m_random.between(0, start + received - sold) : 0;
        return {storage, code, double(start), double(received), 0.0, double(transferredIn), 0.0, 0.0, double(sold),
                0.0, 0.0, 0.0, double(returned)};
    }

    QSqlDatabase m_db;
    const SqlDialect &m_dialect;
    DemoSettings m_settings;
    DemoRandom m_random;
    QString m_firstMonth;
    QString m_month;
    DemoBillInput m_bills;
    QStringList m_storages;
    // Indexed like DemoGoodsGroups(); filled by writeSuppliers and read by writeGoods.
    QList<QStringList> m_groupSuppliers;
    QStringList m_allSuppliers;
    // Incremented before use, so the first barcode number is 10000001.
    int m_barcodeSequence = 0;
};

} // namespace

bool CreateDemoData(const QSqlDatabase &db, const SqlDialect &dialect, const DemoSettings &settings, QString *error)
{
    try {
        // Only SqlWriteError, including the one run() throws when month tables cannot be created,
        // becomes a false return; any other exception propagates to the caller.
        DemoGenerator(db, dialect, settings).run();
        return true;
    } catch (const SqlWriteError &e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
}
