// The column chooser: a list of the grid's columns (those with tag 0) with a
// tick for each visible one; confirming shows and hides the columns at once.
#pragma once

#include "ui/ChooserDialog.h"

class QListWidget;
class SettingsStore;
class TAdvColumnGrid;
class TFlatButton;

class TFrmChooseFields : public TChooserDialog {
    Q_OBJECT
public:
    // `grid` is the grid whose columns are chosen; anything that is not a
    // column grid gives an empty list. `settings` holds the colour option.
    TFrmChooseFields(QWidget *grid, const SettingsStore &settings, QWidget *parent = nullptr);

    // Fills the list from the grid and applies the colour option; runs each
    // time the dialog shows.
    void FormShow() override;
    void ApplyColorOption();
    void btnokClick() override;

private:
    TAdvColumnGrid *m_grid;
    const SettingsStore &m_settings;
};

// Re-colours a form of the module from the "ColorOption" section: the form,
// its lines, lists, labels and flat buttons. Does nothing when "colorstyle" is 0.
void ApplyColorOption(QWidget *form, const SettingsStore &settings);

// Runs the chooser modally for `grid`; its changes are applied on OK.
void ShowChooseFields(TAdvColumnGrid *grid, const SettingsStore &settings);
