// The warning the entry form shows before it saves a bill that contradicts
// itself or the settings in force: a panel in the progress panel's look (a
// title bar and a list of lines) with two buttons, 返回修改 (back to the
// bill, nothing saved) and 仍然保存 (save anyway). Escape goes back. For
// settings entered twice, which no save can store, it offers 返回修改 only.
#pragma once

#include <QFrame>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class ConflictPanel : public QFrame {
    Q_OBJECT
public:
    explicit ConflictPanel(QWidget *parent);

    // Lists `lines`, centres the panel over `area` (in the parent's
    // coordinates), shows it and gives the focus to 返回修改.
    void showConflicts(const QStringList &lines, const QRect &area);
    // The same for rows entered twice: the bill must change before it can be saved.
    void showDuplicates(const QStringList &lines, const QRect &area);
    // The button that keeps the focus while the panel shows.
    QPushButton *backButton() const { return m_back; }
    QPushButton *saveButton() const { return m_save; }
    QString text() const;

signals:
    void backToEditing();
    void saveAnyway();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showLines(const QString &title, const QStringList &lines, const QRect &area, bool saveOffered);

private:
    QLabel *m_title = nullptr;
    QPlainTextEdit *m_list = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_save = nullptr;
};
