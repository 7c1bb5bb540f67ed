// The column chooser: a list of the grid's columns (those with tag 0) with a
// tick for each visible one; confirming shows and hides the columns at once.
#pragma once

#include <QDialog>

class QListWidget;
class SettingsStore;
class TAdvColumnGrid;
class TFlatButton;

// A one-pixel line whose colour the colour option can change.
class TShape : public QWidget {
    Q_OBJECT
public:
    explicit TShape(QWidget *parent = nullptr);
    QColor penColor() const { return m_pen; }
    void setPenColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_pen;
};

class TFrmChooseFields : public QDialog {
    Q_OBJECT
public:
    // `grid` is the grid whose columns are chosen; anything that is not a
    // column grid gives an empty list.
    // `settings` holds the colour option.
    TFrmChooseFields(QWidget *grid, const SettingsStore &settings, QWidget *parent = nullptr);

    QListWidget *ltvChoose() const { return m_list; }
    // Fills the list from the grid and applies the colour option; runs each
    // time the dialog shows.
    void FormShow();
    void ApplyColorOption();

public slots:
    void btnAllClick();
    void btnnoClick();
    void btnokClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TAdvColumnGrid *m_grid;
    const SettingsStore &m_settings;
    QListWidget *m_list;
};

// Re-colours a form of the module from the "ColorOption" section: the form,
// its lines, lists, labels and flat buttons. Does nothing when "colorstyle" is 0.
void ApplyColorOption(QWidget *form, const SettingsStore &settings);

// Runs the chooser modally for `grid`; its changes are applied on OK.
void ShowChooseFields(TAdvColumnGrid *grid, const SettingsStore &settings);
