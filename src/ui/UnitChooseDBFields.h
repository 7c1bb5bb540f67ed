// The query grid's column chooser: a list of the grid's columns (those with
// tag 0) by their title captions, ticked when shown; confirming shows and
// hides the columns at once, provided more columns stay than are frozen.
#pragma once

#include "ui/ChooserDialog.h"

class TAdvDBGridEh;

inline constexpr char kMsgTooFewColumns[] = "所选列数必须大于固定列数!";

class TFrmChooseDBFields : public TChooserDialog {
    Q_OBJECT
public:
    // Owned by `grid`; `grid` may be null (an empty list).
    explicit TFrmChooseDBFields(TAdvDBGridEh *grid);

    // Fills the list from the grid; runs each time the dialog shows.
    void FormShow() override;
    void btnokClick() override;

private:
    TAdvDBGridEh *m_grid;
};
