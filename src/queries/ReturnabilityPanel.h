// The panel "查询退货资格" of the settings browser: store, goods, centre and a
// date in, the answer of the live settings out (可以退货 or 不可退货, why, the
// row that decided and the store's return day), and a button that asks the
// browser to show that row in its grid. A refused question shows its reason
// in place of the answer.
#pragma once

#include "dataservice/DataServiceClient.h"
#include "queries/ReturnabilityCheck.h"

#include <QFrame>
#include <QPointer>

class TDatePicker;
class QLabel;
class QLineEdit;
class QPushButton;
class TQuernClass;

class ReturnabilityPanel : public QFrame {
    Q_OBJECT
public:
    // `today` (YYYYMMDD) is the date the picker starts with.
    ReturnabilityPanel(const DataServiceClient &service, const QString &today, QWidget *parent);

    // Enter in a code edit opens the module's lookup, its list shown in
    // `listHost`; without a lookup service the codes are typed only.
    void setLookups(TQuernClass *quern, QWidget *listHost);

    Returnability::Question question() const;
    void setQuestion(const Returnability::Question &question);
    // Asks the live settings and shows the answer (the 查询 button).
    void check();
    const Returnability::Result &result() const { return m_result; }
    // What became of "在表格中显示", as the browser reports it.
    void showGridStatus(const QString &text, bool problem);
    // Puts the keyboard into the store edit.
    void focusFirst();

signals:
    void showInGridRequested(const Returnability::Answer &answer);
    void closeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Code { Store, Goods, Centre };

    void build();
    QLineEdit *codeEdit(const QString &name);
    QLabel *valueLabel(const QString &name);
    void lookUp(Code which);
    void showResult();
    void showAnswer(const Returnability::Answer &answer);
    void showRefusal(const QString &text);
    void clearAnswer();

    DataServiceClient m_service;
    QPointer<TQuernClass> m_quern;
    QPointer<QWidget> m_listHost;
    Returnability::Result m_result;
    bool m_answered = false;

    QLineEdit *m_store = nullptr;
    QLineEdit *m_goods = nullptr;
    QLineEdit *m_centre = nullptr;
    QLabel *m_storeName = nullptr;
    QLabel *m_goodsName = nullptr;
    QLabel *m_centreName = nullptr;
    TDatePicker *m_date = nullptr;
    QPushButton *m_checkButton = nullptr;
    QLabel *m_verdict = nullptr;
    QLabel *m_explanation = nullptr;
    QLabel *m_rowCentre = nullptr;
    QLabel *m_rowType = nullptr;
    QLabel *m_rowDepartment = nullptr;
    QLabel *m_rowGoods = nullptr;
    QLabel *m_rowWindow = nullptr;
    QLabel *m_rowRemark = nullptr;
    QLabel *m_returnDay = nullptr;
    QPushButton *m_showButton = nullptr;
    QLabel *m_gridStatus = nullptr;
};
