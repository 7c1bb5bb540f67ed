/*
 * Fills the chooser with a TAdvDBGridEh's tag-0 columns and, on OK, applies the ticks to the
 * columns' visibility, provided the ticked count exceeds the frozen count.
 */
#include "ui/UnitChooseDBFields.h"

#include "ui/AdvDBEh.h"
#include "ui/ColorOption.h"
#include "ui/FlatControls.h"
#include "ui/MessageBoxes.h"

#include <QListWidget>

TFrmChooseDBFields::TFrmChooseDBFields(TAdvDBGridEh *grid) : TChooserDialog(grid), m_grid(grid)
{
}

void TFrmChooseDBFields::FormShow()
{
    clearItems();
    if (!m_grid)
        return;
    for (int c = 0; c < m_grid->ColumnCount(); ++c) {
        const TColumnEh *column = m_grid->Column(c);
        if (column->Tag() == 0)
            addColumnItem(column->TitleCaption(), column->Visible(), c);
    }
}

void TFrmChooseDBFields::btnokClick()
{
    // Example: 2 frozen columns with 2 ticked gives the warning, and the dialog stays open.
    if (m_grid && m_grid->FrozenCols() >= tickedCount()) {
        ShowMessageBox(this, QMessageBox::Warning, QStringLiteral("警告"), QString::fromUtf8(kMsgTooFewColumns));
        return;
    }
    // An exception is reported but the dialog still accepts, so columns set before the failure
    // keep their change.
    try {
        if (m_grid) {
            forEachTick([this](int col, bool visible) {
                if (TColumnEh *column = m_grid->Column(col))
                    column->SetVisible(visible);
            });
        }
    } catch (const std::exception &e) {
        ShowMessageBox(this, QMessageBox::Critical, QStringLiteral("错误"), QString::fromUtf8(e.what()));
    }
    accept();
}
