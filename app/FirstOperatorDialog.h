// 初始化新数据库: asks for the first operator of a database being set up. The
// code and name are checked as `goodsback init` checks them (GBK bytes
// against the operator table's columns), and the password typed twice must
// agree, before the dialog accepts.
#pragma once

#include "service/DatabaseInit.h"

#include <QDialog>

class QLineEdit;

class FirstOperatorDialog : public QDialog {
    Q_OBJECT
public:
    explicit FirstOperatorDialog(const QString &suggestedCode, QWidget *parent = nullptr);

    // The operator as typed (trimmed), to set the database up with.
    DatabaseInitialisation initialisation() const;

private:
    void tryAccept();

    QLineEdit *m_code;
    QLineEdit *m_name;
    QLineEdit *m_password;
    QLineEdit *m_again;
};
