/*
 * Fills the chooser from a TAdvColumnGrid's tag-0 columns, captioned from all header rows,
 * recolours it from the colour option and, on OK, applies the ticks to the columns' visibility.
 * ApplyColorOption is a free function any form of the module can use; the member only passes the
 * stored settings to it.
 */
#include "ui/UnitChooseFields.h"

#include "ui/AdvCGrid.h"
#include "ui/ColorOption.h"
#include "ui/ColumnLayout.h"
#include "ui/FlatControls.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScreen>

namespace {

// The caption of a column in the chooser: its plain header, then the texts
// of further header rows that differ from the header.
QString columnCaption(const TAdvColumnGrid &grid, int col)
{
    const TGridColumnItem *column = grid.Columns()[col];
    QString caption = StripTags(column->Header());
    // Row 0 is not read here; the tag-stripped header stands in for it. Example: header "Amount"
    // and row 1 "Paid" give "Amount|Paid". The comparison trims, but the appended cell keeps its
    // spaces.
    for (int r = 1; r < grid.FixedRows(); ++r)
        if (grid.Cells(col, r).trimmed() != column->Header().trimmed())
            caption += QLatin1Char('|') + grid.Cells(col, r);
    return caption;
}

} // namespace

TFrmChooseFields::TFrmChooseFields(QWidget *grid, const SettingsStore &settings, QWidget *parent)
    : TChooserDialog(parent), m_grid(qobject_cast<TAdvColumnGrid *>(grid)), m_settings(settings)
{
}

void TFrmChooseFields::FormShow()
{
    clearItems();
    if (m_grid) {
        for (int c = 0; c < m_grid->ColCount(); ++c) {
            const TGridColumnItem *column = m_grid->Columns()[c];
            if (column->Tag() == 0)
                addColumnItem(columnCaption(*m_grid, c), column->Visible(), c);
        }
    }
    ApplyColorOption();
}

void TFrmChooseFields::ApplyColorOption()
{
    ::ApplyColorOption(this, m_settings);
}

void TFrmChooseFields::btnokClick()
{
    if (m_grid) {
        forEachTick([this](int col, bool visible) {
            if (TGridColumnItem *column = m_grid->Columns()[col])
                column->SetVisible(visible);
        });
    }
    accept();
}

void ApplyColorOption(QWidget *form, const SettingsStore &settings)
{
    const ChooserColorOption option = ReadChooserColorOption(settings);
    // When the option does not apply, the form keeps its colours untouched.
    if (!option.applies())
        return;
    const QColor back = ColorFromNumber(option.backColor);
    const QColor line = ColorFromNumber(option.lineColor);
    const QColor green = ColorFromNumber(kModuleGreen);
    SetBackgroundNumber(form, option.backColor);
    for (TShape *shape : form->findChildren<TShape *>())
        shape->setPenColor(line);
    for (QListWidget *list : form->findChildren<QListWidget *>())
        SetTickListBackgroundNumber(list, option.backColor);
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    for (QLabel *label : form->findChildren<QLabel *>()) {
        // Labels on the button face or kLabelFaceColor keep that background; the others take the
        // back colour.
        const QColor labelBack = label->palette().color(QPalette::Window);
        if (labelBack != buttonFace && labelBack != ColorFromNumber(kLabelFaceColor))
            SetBackgroundNumber(label, option.backColor);
        // Labels and button borders drawn in the module green are the ones re-coloured, to the
        // title and line colours.
        if (label->palette().color(QPalette::WindowText) == green) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, ColorFromNumber(option.titleColor));
            label->setPalette(palette);
        }
    }
    for (TFlatButton *button : form->findChildren<TFlatButton *>()) {
        button->setColor(back);
        if (button->colorBorder() == green) {
            button->setColorBorder(line);
            button->setColorHighLight(line);
            button->setColorFocused(Qt::white);
        }
    }
}

void ShowChooseFields(TAdvColumnGrid *grid, const SettingsStore &settings)
{
    // The grid also parents the dialog, which lives on the stack until exec returns.
    TFrmChooseFields chooser(grid, settings, grid);
    chooser.exec();
}
