/*
 * The non-returnable goods page, where each row is one goods entered through the goods lookup on
 * its code or name column. enterLookup skips the lookup when the row's record already holds both
 * typed texts. It refuses a goods that another record already has. Otherwise it writes the code,
 * name and edit type into the record and copies them into the cells. restoreRow puts the cells
 * back from the record when a lookup is cancelled or refused.
 */
#include "entry/EntryPages.h"

#include "entry/PageColumns.h"

using namespace ReturnSettings;
using namespace PageColumns;

FthspPage::FthspPage(EntryFeedback &feedback) : EntryPage(KindNonReturnable, feedback) {}

QString FthspPage::recordEditType(int r) const
{
    return FthspEditType(text(r, "f_spbm"));
}

bool FthspPage::enterLookup(int col, EntryLookups &lookups)
{
    const int r = currentRow();
    // Enter must not move the cursor while the lookup decides what the row holds.
    cursor().setAdvanceOnEnter(false);
    if (hasRecord(r) && text(r, "f_spbm") == cell(Fthsp::Goods, r) && text(r, "f_spmc") == cell(Fthsp::GoodsName, r)) {
        cursor().setAdvanceOnEnter(true);
        return false; // nothing changed: the grid advances as usual
    }
    m_notedColumn = col;
    const GoodsChoice choice = lookups.lookupGoods(col, cell(col, r));
    // An empty code means the lookup chose nothing, so the cells go back to what the record holds.
    if (choice.spbm.isEmpty()) {
        restoreRow();
        return true;
    }
    if (otherRecordHas(r, "f_spbm", choice.spbm)) {
        error(QStringLiteral("该商品的设置记录已经存在!"));
        restoreRow();
        return true;
    }
    recordFor(r);
    set(r, "f_spbm", choice.spbm);
    set(r, "f_spmc", choice.spmc);
    set(r, "f_EditType", recordEditType(r));
    // The cells are filled from the record rather than from the choice, so the row shows exactly
    // what was stored, edit type included.
    setCell(Fthsp::Goods, r, text(r, "f_spbm"));
    setCell(Fthsp::GoodsName, r, text(r, "f_spmc"));
    setCell(Fthsp::Operation, r, text(r, "f_EditType"));
    cursor().nextEditableCell(col + 2); // past the name column, whichever was typed in
    cursor().setAdvanceOnEnter(true);
    return true;
}

void FthspPage::restoreRow()
{
    beginRestore();
    const int r = currentRow();
    showField(Fthsp::Goods, r, "f_spbm");
    showField(Fthsp::GoodsName, r, "f_spmc");
    showField(Fthsp::Operation, r, "f_EditType");
}
