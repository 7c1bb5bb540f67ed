// Runs a check on the modal window the code under test is about to show, then
// makes sure that window goes, so that a failed check cannot hang the test.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ui/FlatDialog.h"
#include "ui/UnitQuerySet.h"

#include <gtest/gtest.h>

#include <functional>

inline void whenModalShows(std::function<void(QWidget *)> act)
{
    QTimer::singleShot(0, [act] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            modal = QApplication::activePopupWidget();
        act(modal);
        if (modal && modal->isVisible()) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->done(-1);
            else
                modal->close();
        }
    });
}

// One expression typed into the condition builder.
struct BuilderExpression {
    QString field, factor, value;
};

// Answers the condition builder the code under test is about to show: types
// each expression and adds it with Enter (answering the relation question
// with `relation`), then confirms with OK.
inline void fillBuilder(const QList<BuilderExpression> &expressions, const QString &relation)
{
    whenModalShows([expressions, relation](QWidget *w) {
        auto *builder = qobject_cast<TFrmQuerySet *>(w);
        ASSERT_NE(builder, nullptr);
        for (qsizetype i = 0; i < expressions.size(); ++i) {
            const BuilderExpression &e = expressions.at(i);
            builder->cbxField()->setCurrentIndex(builder->cbxField()->findText(e.field));
            builder->cbxFactor()->setCurrentIndex(builder->cbxFactor()->findText(e.factor));
            builder->editValue()->setText(e.value);
            if (i > 0 || !builder->Items().isEmpty()) {
                whenModalShows([relation](QWidget *question) {
                    auto *form = qobject_cast<TFlatInputForm *>(question);
                    ASSERT_NE(form, nullptr);
                    form->list()->setCurrentIndex(form->list()->findText(relation));
                    form->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
                });
            }
            QTest::keyClick(builder->editValue(), Qt::Key_Return);
        }
        builder->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
}
