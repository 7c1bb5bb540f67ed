/*
 * Builds the panel's widgets once, hidden, and reuses them for both warnings. showConflicts and
 * showDuplicates differ only in the title and in whether 仍然保存 is visible. Both go through
 * showLines, which fills the list, centres the frame over the given area and gives 返回修改 the focus.
 * Button clicks are forwarded as the backToEditing and saveAnyway signals, and Escape also emits
 * backToEditing, so the owner decides what each answer does.
 */
#include "entry/ConflictPanel.h"

#include "ui/FlatControls.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ConflictPanel::ConflictPanel(QWidget *parent) : QFrame(parent)
{
    // The progress panel's look: a box, a green title bar, the lines below.
    setObjectName(QStringLiteral("pnlConflicts"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    // showLines centres the frame using its current width() and height(), which start at this
    // size.
    resize(460, 261);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_title = new QLabel(QStringLiteral("保存前检查：本单有以下矛盾"), this);
    m_title->setObjectName(QStringLiteral("conflictTitle"));
    m_title->setStyleSheet(QStringLiteral("background: rgb(0, 128, 0); color: white; padding: 2px;"));
    m_list = new QPlainTextEdit(this);
    m_list->setObjectName(QStringLiteral("conflictList"));
    m_list->setReadOnly(true);
    m_list->setFocusPolicy(Qt::NoFocus); // the focus stays on the buttons
    // The module's flat buttons: the focused one shows it and takes Enter.
    m_back = new TFlatButton(QStringLiteral("返回修改"), this);
    m_back->setObjectName(QStringLiteral("btnBackToEdit"));
    m_save = new TFlatButton(QStringLiteral("仍然保存"), this);
    m_save->setObjectName(QStringLiteral("btnSaveAnyway"));
    connect(m_back, &QPushButton::clicked, this, &ConflictPanel::backToEditing);
    connect(m_save, &QPushButton::clicked, this, &ConflictPanel::saveAnyway);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_back);
    buttons->addWidget(m_save);
    buttons->addStretch(1);
    layout->addWidget(m_title);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    // The panel stays hidden until one of the show calls.
    hide();
}

void ConflictPanel::showConflicts(const QStringList &lines, const QRect &area)
{
    showLines(QStringLiteral("保存前检查：本单有以下矛盾"), lines, area, true);
}

void ConflictPanel::showDuplicates(const QStringList &lines, const QRect &area)
{
    showLines(QStringLiteral("保存前检查：以下设置在本单中出现两次，请删去其中一行再保存"), lines, area, false);
}

void ConflictPanel::showLines(const QString &title, const QStringList &lines, const QRect &area, bool saveOffered)
{
    m_title->setText(title);
    // False for duplicates, which leaves 返回修改 as the only button.
    m_save->setVisible(saveOffered);
    m_list->setPlainText(lines.join(QLatin1Char('\n')));
    // For an area at (0,0) of 800×600 and a 460×261 frame, the panel lands at x = (800−460)/2 =
    // 170 and y = (600−261)/2 = 169, using integer division.
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    show();
    // Keeps the panel above its sibling widgets in the parent.
    raise();
    // Going back is the safe answer, so the focus starts there; Enter presses
    // whichever button has the focus.
    m_back->setDefault(true);
    m_back->setFocus();
}

QString ConflictPanel::text() const
{
    return m_list->toPlainText();
}

void ConflictPanel::keyPressEvent(QKeyEvent *event)
{
    // Escape is accepted here and does not reach the parent. Every other key gets QFrame's usual
    // handling.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        emit backToEditing();
        return;
    }
    QFrame::keyPressEvent(event);
}
