// The bulk deletion of returnable-goods settings, "退货商品成批操作": lists
// every live setting of every distribution centre, the user ticks rows and
// deletes them directly in the live table, without a settings bill. The
// entry form opens it modally from its returnable-goods page.
#pragma once

#include "dataservice/ClientDataSet.h"
#include "host/ModuleSession.h"

#include <QDialog>

class QFrame;
class TAdvDBGridEh;
class TFlatButton;

class TFrmOperator : public QDialog {
    Q_OBJECT
public:
    // `owner` is the entry form; `pageText` the page that opened the dialog
    // ("1"). Loads the grid's column layout; no rows until the user queries.
    TFrmOperator(const ModuleSession &session, QWidget *owner, const QString &pageText);
    ~TFrmOperator() override;

    TAdvDBGridEh *Grid() const { return m_grid; }
    // The rows the grid shows, and the last query result.
    const ClientDataSet &CdsLoad() const { return m_cdsload; }
    const ClientDataSet &CdsOper() const { return m_cdsoper; }
    QString PageText() const { return m_pageText; }
    TFlatButton *Button(const QString &name) const;

    void btnqueryClick();
    void btnAllselectClick();
    void btnNoselectClick();
    void btnloadClick();
    void btncancelClick();

    // Closing keeps the column layout.
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildGrid();
    void buildButtonBar();
    // Runs the listing statement; false (rows kept) when the service refused.
    bool runQuery();
    void loadRows();
    void setAllTicks(const QString &value);
    void updateFooter();
    void saveLayout();

    ModuleSession m_session;
    QString m_pageText;
    ClientDataSet m_cdsload;
    ClientDataSet m_cdsoper;
    bool m_queried = false;
    bool m_layoutSaved = false;
    TAdvDBGridEh *m_grid = nullptr;
    QFrame *m_panel2 = nullptr;
};
