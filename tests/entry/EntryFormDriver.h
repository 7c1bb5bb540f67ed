// Drives the entry form as a user would: a real SQLite demo database behind
// the data service, the form embedded in a host window offscreen, keys typed
// into the focused control, messages answered and recorded.
#pragma once

#include "entry/UnitGBackSetInput.h"
#include "support/DemoFormHarness.h"
#include "ui/AdvCGrid.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

class EntryFormDriver : public DemoFormHarness {
public:
    explicit EntryFormDriver(const QString &today = QStringLiteral("20050706")) : DemoFormHarness(today)
    {
        form = open();
    }
    explicit EntryFormDriver(const Existing &existing) : DemoFormHarness(existing) { form = open(); }
    ~EntryFormDriver() { delete form.data(); }

    // The new form; null when it has closed itself already.
    QPointer<TFrmGBackSetInput> open()
    {
        return openForm<TFrmGBackSetInput>(CreateInputForm);
    }

    TAdvColumnGrid *grid(int p) const { return form->PageGrid(p); }

    // Chooses the distribution centre of page `p` by its code in the header.
    void chooseCentre(int p, const QString &code)
    {
        form->SetActivePage(p);
        settle();
        form->CodeEdit(p)->setFocus();
        settle();
        type(code);
        press(Qt::Key_Return);
    }

    // Puts the cursor on a cell of page `p`'s grid and types into it.
    void typeCell(int p, int col, int row, const QString &text)
    {
        TAdvColumnGrid *g = grid(p);
        g->setFocus();
        g->FocusCell(col, row);
        settle();
        type(text);
    }

    // The type drop-down of column 0: opens the list and takes entry `index`.
    void pickType(int p, int row, int index)
    {
        TAdvColumnGrid *g = grid(p);
        g->setFocus();
        g->FocusCell(0, row);
        settle();
        ASSERT_TRUE(UiDriver::pickFromDropDown(g, index));
    }

    void save()
    {
        press(Qt::Key_S, Qt::ControlModifier);
    }

    void confirmSave()
    {
        form->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        settle();
    }

    QString logText() const
    {
        return form->findChild<QWidget *>(QStringLiteral("listInfo"))->property("plainText").toString();
    }

    QPointer<TFrmGBackSetInput> form;
};
