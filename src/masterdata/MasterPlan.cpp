/*
 * Turns the rows of one sheet into a checked plan of SQL statements for one kind, measured against
 * a snapshot of the database. Planner::run goes through fixed steps. The header maps each sheet
 * column to a column of the kind. Each row's cells, key and references are checked. Trees get
 * their level and leaf flag from the codes, and --replace finds deleted rows that are still named
 * elsewhere. Statements are built only when none of this found a problem. Problems are sorted by
 * row with file-wide ones last, and a plan with problems never carries statements.
 */
#include "masterdata/MasterPlan.h"

#include "common/SqlText.h"
#include "masterdata/MasterTree.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <climits>

namespace {

// One non-blank row of the sheet, as readRow read it. Only cells that are not empty and sit under
// a known header column are in `values`.
struct FileRow {
    int line = 0;                   // the file's row number, the header being 1
    QHash<QString, QString> values; // field -> the cell, blanks at either end removed
    QString key;                    // empty when unusable: a key cell empty or bad, the key repeated, a code of the other goods kind
    bool inDatabase = false;        // the database holds a row of the kind with this key
    int level = 0;                  // trees: worked out from the codes
    bool leaf = false;
    QString parent;                 // trees: the parent's code
};

// A field the kind does not describe is shown by its bare name.
QString fieldLabel(const MasterKindInfo &kind, const QString &field)
{
    const MasterColumn *column = kind.column(field);
    return column ? MasterColumnLabel(*column) : field;
}

// Codes --replace may not delete are listed up to this many.
constexpr qsizetype kListedCodes = 20;

// "department" becomes "departments" and "goods class" becomes "goods classes".
QString plural(const QString &noun)
{
    return noun + (noun.endsWith(QLatin1Char('s')) ? QStringLiteral("es") : QStringLiteral("s"));
}

// Each step of run fills what the later steps read: readHeader fills m_columns, readRows fills
// m_rows and m_lineOfKey, checkTree fills m_kept, m_items and m_adjustments, and checkDeletions
// fills m_deletedKeys. The planner keeps references to its inputs, so it must not outlive them.
class Planner {
public:
    Planner(const MasterKindInfo &kind, const QList<QStringList> &sheet, const MasterSnapshot &db,
            const MasterPlanOptions &options)
        : m_kind(kind), m_sheet(sheet), m_db(db), m_options(options)
    {
    }

    MasterPlan run()
    {
        // Without a usable header no cell can be tied to a field, so a bad header stops every
        // later step.
        if (readHeader()) {
            readRows();
            if (m_kind.isTree())
                checkTree();
            // Deletions are checked after all rows are read, because a row the file brings back is
            // not deleted for good and m_lineOfKey must be complete.
            if (m_options.existing == ExistingRows::Replace)
                checkDeletions();
            if (m_plan.problems.isEmpty())
                planStatements();
        }
        // A stable sort keeps the order of problems within one row. Row 0 (file-wide) counts as
        // INT_MAX, so problems on rows 5, 0 and 3 come out as 3, 5, 0.
        std::stable_sort(m_plan.problems.begin(), m_plan.problems.end(), [](const MasterProblem &a, const MasterProblem &b) {
            return (a.row == 0 ? INT_MAX : a.row) < (b.row == 0 ? INT_MAX : b.row);
        });
        if (!m_plan.problems.isEmpty())
            m_plan.statements.clear();
        return m_plan;
    }

private:
    bool replacing() const { return m_options.existing == ExistingRows::Replace; }
    bool goodsTable() const { return m_kind.isGoodsTable(); }

    void problem(int line, const QString &field, const QString &message)
    {
        // A problem with no field names no column, and MasterProblemText then prints only the row.
        m_plan.problems.append({line, field.isEmpty() ? QString() : fieldLabel(m_kind, field), message});
    }

    // A row of the database belongs to the kind being loaded: in the goods
    // table, items to goods and classes to goods classes.
    bool isOwn(const ExistingRow &row) const
    {
        // Outside the goods table every row is the kind's own. Inside it, leaf rows belong to
        // goods and all other rows to goods classes.
        return !goodsTable() || row.leaf == (m_kind.kind == MasterKind::Goods);
    }

    QString keyText(const QString &key) const
    {
        // A two-field key is read as supplier code, then goods code, separated by a tab.
        if (m_kind.key.size() == 1)
            return key;
        return QStringLiteral("supplier %1, goods item %2")
            .arg(key.section(QLatin1Char('\t'), 0, 0), key.section(QLatin1Char('\t'), 1, 1));
    }

    // --- the header ---------------------------------------------------------

    bool columnHasData(int index) const
    {
        // Starts below the header. value() gives an empty string for rows shorter than the index.
        for (qsizetype r = 1; r < m_sheet.size(); ++r)
            if (!m_sheet.at(r).value(index).trimmed().isEmpty())
                return true;
        return false;
    }

    // Reports every header problem in one pass instead of stopping at the first. m_columns gets
    // one entry per header cell, nullptr for an empty or unknown name, so later indexes line up
    // with the sheet.
    bool readHeader()
    {
        if (m_sheet.isEmpty()) {
            problem(0, {}, QStringLiteral("the file is empty: it needs a header row naming the columns, then one row per %1")
                               .arg(m_kind.rowNoun));
            return false;
        }
        const QStringList &header = m_sheet.first();
        QSet<QString> seen;
        bool ok = true;
        for (qsizetype i = 0; i < header.size(); ++i) {
            const QString name = header.at(i).trimmed();
            const MasterColumn *column = name.isEmpty() ? nullptr : MasterColumnNamed(m_kind, name);
            m_columns.append(column);
            if (name.isEmpty()) {
                // An unnamed column with no values in any row is ignored.
                if (columnHasData(int(i))) {
                    problem(1, {}, QStringLiteral("column %1 has values but no name in the header").arg(i + 1));
                    ok = false;
                }
            } else if (!column) {
                QStringList known;
                for (const MasterColumn &c : m_kind.columns)
                    known.append(c.field);
                problem(1, {}, QStringLiteral("column %1 \"%2\" is not a column of %3; they are: %4")
                                   .arg(i + 1)
                                   .arg(name, m_kind.name, known.join(QStringLiteral(", "))));
                ok = false;
            } else if (seen.contains(column->field)) {
                problem(1, column->field, QStringLiteral("named twice in the header"));
                ok = false;
            } else {
                seen.insert(column->field);
            }
        }
        // A required column must appear in the header even if every row would leave it empty.
        for (const MasterColumn &c : m_kind.columns) {
            if (c.required && !seen.contains(c.field)) {
                problem(1, c.field, QStringLiteral("the header lacks this column, which every %1 needs").arg(m_kind.rowNoun));
                ok = false;
            }
        }
        return ok;
    }

    // --- the rows -----------------------------------------------------------

    void readRows()
    {
        // `total` leaves out the header row. Progress is reported with the index of the last row
        // checked, e.g. (10000, total) after the 10000th data row.
        const int total = int(m_sheet.size()) - 1;
        for (int index = 1; index <= total; ++index) {
            readRow(index);
            if (m_options.progress && m_options.progressStep > 0 && index % m_options.progressStep == 0)
                m_options.progress(index, total);
        }
        // m_plan.rows counts only non-blank rows, so a file with just a header and blank rows is
        // refused.
        if (m_plan.rows == 0)
            problem(0, {}, QStringLiteral("the file holds no %1 below its header: nothing to load").arg(m_kind.rowNoun));
    }

    void readRow(int index)
    {
        const QStringList &cells = m_sheet.at(index);
        FileRow row;
        // Sheet index 1 is the file's row 2, because the header is row 1.
        row.line = index + 1;
        bool blank = true;
        // Only as many cells as the header has are read. Cells beyond the header are ignored, even
        // when deciding whether the row is blank.
        for (qsizetype i = 0; i < m_columns.size(); ++i) {
            const QString value = cells.value(i).trimmed();
            if (!value.isEmpty())
                blank = false;
            if (m_columns.at(i) && !value.isEmpty())
                row.values.insert(m_columns.at(i)->field, value);
        }
        // Blank rows are skipped silently and are not counted.
        if (blank)
            return;
        ++m_plan.rows;
        for (const MasterColumn &c : m_kind.columns) {
            const QString value = row.values.value(c.field);
            if (value.isEmpty()) {
                if (c.required)
                    problem(row.line, c.field, QStringLiteral("is empty"));
            } else if (const QString why = MasterCellProblem(c, value); !why.isEmpty()) {
                problem(row.line, c.field, why);
            }
        }
        // The key is matched only when every key cell is present and passes its own check.
        // Otherwise the key stays empty, the row takes no part in the tree or in deletions, and
        // readRow has already reported the bad cell.
        bool keyOk = true;
        for (const QString &field : m_kind.key)
            keyOk = keyOk && !row.values.value(field).isEmpty()
                && MasterCellProblem(*m_kind.column(field), row.values.value(field)).isEmpty();
        if (keyOk)
            checkKey(row);
        // References are checked even when the key was unusable, so one row can report both kinds
        // of problem.
        checkReferences(row);
        m_rows.append(row);
    }

    void checkKey(FileRow &row)
    {
        QStringList keyValues;
        for (const QString &field : m_kind.key)
            keyValues.append(row.values.value(field));
        row.key = MasterRowKey(keyValues);
        const QString keyField = m_kind.key.size() == 1 ? m_kind.key.first() : QString();
        // For a repeated key the later row loses its key. The earlier one keeps it and stays in
        // m_lineOfKey.
        if (const auto earlier = m_lineOfKey.constFind(row.key); earlier != m_lineOfKey.cend()) {
            problem(row.line, keyField, QStringLiteral("%1 is in the file twice: also on row %2").arg(keyText(row.key)).arg(*earlier));
            row.key.clear();
            return;
        }
        m_lineOfKey.insert(row.key, row.line);
        const auto existing = m_db.rows.constFind(row.key);
        if (existing == m_db.rows.cend())
            return;
        // Goods items and goods classes share one key space in the goods table, so a code of the
        // other kind cannot be loaded as this one.
        if (!isOwn(*existing)) {
            problem(row.line, keyField,
                    m_kind.kind == MasterKind::Goods
                        ? QStringLiteral("%1 is a goods class in the database, not a goods item").arg(row.key)
                        : QStringLiteral("%1 is a goods item in the database, not a goods class").arg(row.key));
            row.key.clear();
            return;
        }
        row.inDatabase = true;
        // Only Refuse treats an existing row as a problem. With the other options inDatabase alone
        // decides whether to update or re-insert.
        if (m_options.existing == ExistingRows::Refuse)
            problem(row.line, keyField,
                    QStringLiteral("%1 %2 is in the database already (--merge updates such rows, --replace replaces "
                                   "every %1)")
                        .arg(m_kind.rowNoun, keyText(row.key)));
    }

    void checkReference(const FileRow &row, const QString &field, const QSet<QString> &present, const QString &noun,
                        const QString &loadFirst)
    {
        const QString code = row.values.value(field);
        // An empty or well-known code gives no problem here, and neither does a malformed code,
        // which readRow has already reported.
        if (code.isEmpty() || present.contains(code) || !MasterCellProblem(*m_kind.column(field), code).isEmpty())
            return;
        problem(row.line, field,
                QStringLiteral("the database has no %1 %2 (load %3 first)").arg(noun, code, loadFirst));
    }

    void checkReferences(const FileRow &row)
    {
        switch (m_kind.kind) {
        case MasterKind::Departments:
            checkReference(row, QStringLiteral("f_bmflbm"), m_db.departmentClasses, QStringLiteral("department class"),
                           QStringLiteral("department-classes"));
            break;
        case MasterKind::Goods: {
            const QString goodsClass = row.values.value(QStringLiteral("f_spfl"));
            const auto existing = m_db.rows.constFind(goodsClass);
            // The class must be a non-leaf row of the goods table already in the database. A code
            // that is there as a leaf (an item) counts as missing. Classes in the same file do not
            // count.
            if (!goodsClass.isEmpty() && (existing == m_db.rows.cend() || existing->leaf)
                && MasterCellProblem(*m_kind.column(QStringLiteral("f_spfl")), goodsClass).isEmpty())
                problem(row.line, QStringLiteral("f_spfl"),
                        QStringLiteral("the database has no goods class %1 (load goods-classes first)").arg(goodsClass));
            break;
        }
        case MasterKind::SupplierGoods: {
            checkReference(row, QStringLiteral("f_gysbm"), m_db.suppliers, QStringLiteral("supplier"),
                           QStringLiteral("suppliers"));
            const QString goods = row.values.value(QStringLiteral("f_spbm"));
            // A code found among goods classes gets its own message instead of "no goods item".
            if (m_db.goodsClasses.contains(goods))
                problem(row.line, QStringLiteral("f_spbm"),
                        QStringLiteral("%1 is a goods class; a supplier delivers goods items").arg(goods));
            else
                checkReference(row, QStringLiteral("f_spbm"), m_db.goodsItems, QStringLiteral("goods item"),
                               QStringLiteral("goods"));
            break;
        }
        default: break;
        }
    }

    // --- the code tree ------------------------------------------------------

    void checkTree()
    {
        // Tree kinds have a one-field key: the code itself.
        const QString codeField = m_kind.key.first();
        QStringList codes;
        QSet<QString> fileCodes;
        for (const FileRow &row : std::as_const(m_rows))
            if (!row.key.isEmpty())
                fileCodes.insert(row.key);
        // What stays of the table: --replace removes the kind's own rows.
        for (auto it = m_db.rows.cbegin(); it != m_db.rows.cend(); ++it) {
            // --replace removes the kind's own rows, so these do not shape the tree. Rows of the
            // other goods kind always stay.
            if (replacing() && isOwn(it.value()))
                continue;
            m_kept.insert(it.key());
            if (goodsTable() && it.value().leaf)
                m_items.insert(it.key());
            // A kept code that the file also holds enters `codes` only once, through the file rows
            // below.
            if (!fileCodes.contains(it.key()))
                codes.append(it.key());
        }
        for (const FileRow &row : std::as_const(m_rows)) {
            if (row.key.isEmpty())
                continue;
            codes.append(row.key);
            // When goods are loaded, every usable file code becomes an item, whether new or
            // already stored.
            if (m_kind.kind == MasterKind::Goods)
                m_items.insert(row.key);
        }
        // The tree holds every code the table will have after the load.
        const CodeTree tree(codes);
        for (FileRow &row : m_rows)
            if (!row.key.isEmpty())
                placeInTree(row, tree, fileCodes, codeField);
        adjustKeptRows(tree, fileCodes);
    }

    void placeInTree(FileRow &row, const CodeTree &tree, const QSet<QString> &fileCodes, const QString &codeField)
    {
        row.level = tree.level(row.key);
        row.parent = tree.parent(row.key);
        // In the goods table the leaf flag follows the kind. In other trees a row is a leaf when
        // no other code lies under it.
        row.leaf = goodsTable() ? m_kind.kind == MasterKind::Goods : !tree.hasChildren(row.key);
        if (m_kind.kind == MasterKind::Goods && tree.hasChildren(row.key))
            problem(row.line, codeField,
                    QStringLiteral("a goods item cannot have codes under it, but %1 begins with %2")
                        .arg(tree.someChild(row.key), row.key));
        // When the parent is an item from the same goods file, the parent's own row already
        // reports the child, so the child does not report it again.
        const bool parentInFile = m_kind.kind == MasterKind::Goods && fileCodes.contains(row.parent);
        if (goodsTable() && m_items.contains(row.parent) && !parentInFile)
            problem(row.line, codeField,
                    QStringLiteral("%1 begins with the goods item %2 of the database; a goods item cannot have codes under it")
                        .arg(row.key, row.parent));
        const QString where = row.parent.isEmpty() ? QStringLiteral("at the top: no other code begins it")
                                                   : QStringLiteral("under %1").arg(row.parent);
        const QString level = row.values.value(QStringLiteral("f_jb"));
        // A given f_jb is compared only when it passes its own cell check. Whatever it says,
        // newValue writes the level worked out from the codes.
        if (!level.isEmpty() && MasterCellProblem(*m_kind.column(QStringLiteral("f_jb")), level).isEmpty()
            && level.toInt() != row.level)
            problem(row.line, QStringLiteral("f_jb"),
                    QStringLiteral("is %1, but the codes make %2 level %3 (%4)").arg(level, row.key).arg(row.level).arg(where));
        const QString leaf = row.values.value(QStringLiteral("f_mj"));
        const QString expectedLeaf = row.leaf ? QStringLiteral("1") : QStringLiteral("0");
        // Like f_jb: a valid f_mj that differs from the worked-out flag is reported with the
        // reason that fits the kind.
        if (!leaf.isEmpty() && MasterCellProblem(*m_kind.column(QStringLiteral("f_mj")), leaf).isEmpty()
            && leaf != expectedLeaf) {
            QString why;
            if (m_kind.kind == MasterKind::Goods)
                why = QStringLiteral("a goods item is always 1");
            else if (m_kind.kind == MasterKind::GoodsClasses)
                why = QStringLiteral("a goods class is always 0");
            else if (row.leaf)
                why = QStringLiteral("no other code begins with %1").arg(row.key);
            else
                why = QStringLiteral("%1 begins with %2").arg(tree.someChild(row.key), row.key);
            problem(row.line, QStringLiteral("f_mj"), QStringLiteral("is %1, but should be %2: %3").arg(leaf, expectedLeaf, why));
        }
    }

    // Rows the file leaves alone whose place in the tree the new codes change:
    // a leaf that now has rows under it, a row that moves a level down.
    void adjustKeptRows(const CodeTree &tree, const QSet<QString> &fileCodes)
    {
        // Codes the file holds get their level and leaf flag from their own insert or update, so
        // only rows outside the file need adjusting.
        for (const QString &code : std::as_const(m_kept)) {
            if (fileCodes.contains(code))
                continue;
            const ExistingRow was = m_db.rows.value(code);
            const int level = tree.level(code);
            // In the goods table only the level can change, since the leaf flag follows the row's
            // kind.
            const bool leaf = goodsTable() ? was.leaf : !tree.hasChildren(code);
            if (level == was.level && leaf == was.leaf)
                continue;
            // For example, a kept leaf 01 whose code now begins the file's new code 0101 gets
            // f_mj=0 and its level from the tree.
            m_adjustments.append(QStringLiteral("update %1 set f_jb=%2,f_mj=%3 where %4=%5")
                                     .arg(m_kind.table)
                                     .arg(level)
                                     .arg(leaf ? 1 : 0)
                                     .arg(m_kind.key.first(), SqlQuote(code)));
        }
    }

    // --- --replace ----------------------------------------------------------

    void checkDeletions()
    {
        // Goods items are not the classes' own rows, so --replace keeps every one of them.
        QStringList keptItems; // goods classes: the items that stay, to find those under a class
        if (m_kind.kind == MasterKind::GoodsClasses) {
            for (auto it = m_db.rows.cbegin(); it != m_db.rows.cend(); ++it)
                if (it.value().leaf)
                    keptItems.append(it.key());
            // Codes that begin with a class code sort right after it. For class 01 with items 0101
            // and 02, upper_bound("01") finds 0101, which begins with 01, so the deletion is
            // refused.
            std::sort(keptItems.begin(), keptItems.end());
        }
        QStringList refused;
        for (auto it = m_db.rows.cbegin(); it != m_db.rows.cend(); ++it) {
            // Rows of the other goods kind stay, and rows the file brings back are re-inserted, so
            // neither is deleted for good.
            if (!isOwn(it.value()) || m_lineOfKey.contains(it.key()))
                continue;
            // `deleted` counts only rows that the load does not bring back.
            ++m_plan.deleted;
            m_deletedKeys.append(it.key());
            // namedElsewhere lists, for a key, what other rows still refer to it.
            QStringList namedBy = m_db.namedElsewhere.value(it.key());
            const auto under = std::upper_bound(keptItems.cbegin(), keptItems.cend(), it.key());
            if (under != keptItems.cend() && under->startsWith(it.key()))
                namedBy.append(QStringLiteral("the goods item %1 under it").arg(*under));
            if (!namedBy.isEmpty())
                refused.append(QStringLiteral("%1 (%2)").arg(keyText(it.key()), namedBy.join(QStringLiteral(", "))));
        }
        if (refused.isEmpty())
            return;
        refused.sort();
        const qsizetype count = refused.size();
        // `count` still holds the full number for the message. The list keeps 20 entries plus "and
        // N more".
        if (count > kListedCodes) {
            refused.resize(kListedCodes);
            refused.append(QStringLiteral("and %1 more").arg(count - kListedCodes));
        }
        problem(0, {},
                QStringLiteral("--replace would delete %1 %2 that other rows still name: %3. Keep them in the file, or "
                               "remove what names them first")
                    .arg(count)
                    .arg(count == 1 ? m_kind.rowNoun : plural(m_kind.rowNoun), refused.join(QStringLiteral("; "))));
    }

    // --- the statements -----------------------------------------------------

    // The value a new row gets for the column: the file's, or one worked out.
    QString newValue(const FileRow &row, const MasterColumn &column) const
    {
        // In a tree, level and leaf always come from the codes, even when the file gives them.
        const QString given = row.values.value(column.field);
        if (m_kind.isTree() && column.field == QLatin1String("f_jb"))
            return QString::number(row.level);
        if (m_kind.isTree() && column.field == QLatin1String("f_mj"))
            return row.leaf ? QStringLiteral("1") : QStringLiteral("0");
        if (!given.isEmpty())
            return given;
        // A new goods item with no f_jdrq gets the data service's date.
        if (column.field == QLatin1String("f_jdrq") && m_kind.kind == MasterKind::Goods)
            return m_options.today;
        if (column.field == QLatin1String("f_spfl"))
            // A class is its own class; an item belongs to the class above it.
            return m_kind.kind == MasterKind::GoodsClasses ? row.key : (m_items.contains(row.parent) ? QString() : row.parent);
        return column.fallback;
    }

    QString whereKey(const FileRow &row) const
    {
        QStringList terms;
        for (const QString &field : m_kind.key)
            terms.append(field + QLatin1Char('=') + SqlQuote(row.values.value(field)));
        return terms.join(QStringLiteral(" and "));
    }

    QString insertStatement(const FileRow &row) const
    {
        // Goods classes share the goods table: a class row gets the empty
        // value of every column only an item has.
        const MasterKindInfo &columns = m_kind.kind == MasterKind::GoodsClasses ? MasterKindOf(MasterKind::Goods) : m_kind;
        QStringList fields;
        QStringList values;
        for (const MasterColumn &c : columns.columns) {
            fields.append(c.field);
            values.append(MasterSqlValue(c, newValue(row, c)));
        }
        return QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(m_kind.table, fields.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
    }

    // Sets what the file gives (an empty cell keeps the stored value) and,
    // in a tree, the level and leaf flag; empty when there is nothing to set.
    QString updateStatement(const FileRow &row) const
    {
        QStringList assignments;
        for (const MasterColumn &c : m_kind.columns) {
            // Key fields are not assigned; they only select the row in whereKey.
            if (m_kind.key.contains(c.field))
                continue;
            // In a tree, level and leaf are always assigned, so a merged tree row always gets an
            // update, even when it gives no other cell.
            const bool worked = m_kind.isTree() && (c.field == QLatin1String("f_jb") || c.field == QLatin1String("f_mj"));
            if (worked || row.values.contains(c.field))
                assignments.append(c.field + QLatin1Char('=') + MasterSqlValue(c, newValue(row, c)));
        }
        if (assignments.isEmpty())
            return QString();
        return QStringLiteral("update %1 set %2 where %3").arg(m_kind.table, assignments.join(QLatin1Char(',')), whereKey(row));
    }

    // The rows of the kind in its table: goods items and classes share one.
    QString kindCondition() const
    {
        // Classes are matched as f_mj<>1 rather than f_mj=0, so every non-item row of the goods
        // table counts as a class.
        if (m_kind.kind == MasterKind::Goods)
            return QStringLiteral("f_mj=1");
        if (m_kind.kind == MasterKind::GoodsClasses)
            return QStringLiteral("f_mj<>1");
        return QString();
    }

    QString deleteStatement() const
    {
        const QString condition = kindCondition();
        // This deletes all of the kind's rows, including those the file brings back;
        // planStatements then inserts those again.
        return QStringLiteral("delete from ") + m_kind.table
            + (condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition);
    }

    // The condition that matches the stored row of `key` (a two-field key
    // joined by a tab).
    QString keyTerm(const QString &key) const
    {
        // values.value gives an empty string when a key has fewer tab-separated parts than the
        // kind has key fields.
        const QStringList values = key.split(QLatin1Char('\t'));
        QStringList terms;
        for (qsizetype i = 0; i < m_kind.key.size(); ++i)
            terms.append(m_kind.key.at(i) + QLatin1Char('=') + SqlQuote(values.value(i)));
        return QStringLiteral("(") + terms.join(QStringLiteral(" and ")) + QLatin1Char(')');
    }

    // The copies into the audit table of the rows --replace deletes for good
    // (those the file does not bring back): the code, the name and, for
    // supplier goods, the goods code of each; a statement per few hundred
    // rows, as a chain of OR terms nests a level per term.
    QStringList auditStatements() const
    {
        constexpr int kKeysPerStatement = 300;
        QString name;
        // The name column is the first field of the kind that ends in "mc"; it stays empty when
        // there is none.
        for (const MasterColumn &c : m_kind.columns)
            if (name.isEmpty() && c.field.endsWith(QLatin1String("mc")))
                name = c.field;
        // Only a key whose second field is f_spbm passes a goods field to the trace.
        const QString goods = m_kind.key.size() > 1 && m_kind.key.at(1) == QLatin1String("f_spbm") ? m_kind.key.at(1) : QString();
        QStringList keys = m_deletedKeys;
        // Sorting fixes the order of the keys, so the same data always gives the same statements.
        std::sort(keys.begin(), keys.end());
        QStringList statements;
        for (qsizetype first = 0; first < keys.size(); first += kKeysPerStatement) {
            QStringList terms;
            for (const QString &key : keys.mid(first, kKeysPerStatement))
                terms.append(keyTerm(key));
            QString condition = QStringLiteral("(") + terms.join(QStringLiteral(" or ")) + QLatin1Char(')');
            // In the goods table the trace is narrowed to the kind's own rows, since items and
            // classes share codes with the table.
            if (const QString own = kindCondition(); !own.isEmpty())
                condition = own + QStringLiteral(" and ") + condition;
            statements.append(
                DeletionAudit::RecordMasterRows(*m_options.audit, m_kind.table, m_kind.key.value(0), name, goods, condition));
        }
        return statements;
    }

    // The order matters: the trace copies rows before the delete removes them, inserts and updates
    // follow, and the tree adjustments come last, once every row they touch is in place.
    void planStatements()
    {
        // The audit statements are added only when the options carry an audit stamp, which
        // auditStatements dereferences.
        if (replacing() && m_options.audit)
            m_plan.statements += auditStatements();
        if (replacing())
            m_plan.statements.append(deleteStatement());
        for (const FileRow &row : std::as_const(m_rows)) {
            if (!row.inDatabase) {
                m_plan.statements.append(insertStatement(row));
                ++m_plan.added;
            } else if (replacing()) {
                m_plan.statements.append(insertStatement(row));
                ++m_plan.updated;
            } else if (const QString update = updateStatement(row); !update.isEmpty()) {
                m_plan.statements.append(update);
                ++m_plan.updated;
            } else {
                ++m_plan.unchanged;
            }
        }
        m_plan.statements += m_adjustments;
        m_plan.adjusted = int(m_adjustments.size());
    }

    const MasterKindInfo &m_kind;
    const QList<QStringList> &m_sheet;
    const MasterSnapshot &m_db;
    const MasterPlanOptions &m_options;
    MasterPlan m_plan;
    // These are only the deleted keys the file does not bring back; auditStatements copies them.
    QStringList m_deletedKeys; // --replace: keys of the rows deleted for good
    QList<const MasterColumn *> m_columns; // per column of the sheet; nullptr: not read
    QList<FileRow> m_rows;
    // Maps each usable key to the first file row that holds it.
    QHash<QString, int> m_lineOfKey;
    QSet<QString> m_kept;  // codes of the table that stay (trees)
    QSet<QString> m_items; // goods items of the goods table after the load
    QStringList m_adjustments;
};

} // namespace

QString MasterProblemText(const MasterProblem &problem)
{
    // A file-wide problem is its message alone. A row problem reads, for example, "row 4, f_spbm
    // (…): is empty".
    if (problem.row == 0)
        return problem.message;
    QString text = QStringLiteral("row %1").arg(problem.row);
    if (!problem.column.isEmpty())
        text += QStringLiteral(", ") + problem.column;
    return text + QStringLiteral(": ") + problem.message;
}

MasterPlan PlanMasterLoad(const MasterKindInfo &kind, const QList<QStringList> &sheet, const MasterSnapshot &existing,
                          const MasterPlanOptions &options)
{
    // The planner is a temporary whose references to the arguments last only for this call.
    return Planner(kind, sheet, existing, options).run();
}
