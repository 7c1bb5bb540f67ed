#include "ui/UnitChooseDBFields.h"

#include "ui/AdvDBEh.h"
#include "ui/ColorOption.h"
#include "ui/FlatControls.h"
#include "ui/MessageBoxes.h"
#include "ui/UnitChooseFields.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>

namespace {

TFlatButton *chooserButton(QWidget *parent, const QString &caption, const QString &name, int x)
{
    auto *button = new TFlatButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(x, 176, 64, 23);
    return button;
}

void setAllTicks(QListWidget *list, Qt::CheckState state)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(state);
}

} // namespace

TFrmChooseDBFields::TFrmChooseDBFields(TAdvDBGridEh *grid, const UiContext &ui)
    : QDialog(grid, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_grid(grid),
      m_ui(ui),
      m_list(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("选择项目"));
    setFont(ModuleFont(12));
    setFixedSize(312, 204);
    SetBackgroundNumber(this, kModuleBackground);

    m_list->setObjectName(QStringLiteral("ltvChoose"));
    m_list->setGeometry(0, 0, 312, 169);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setViewMode(QListView::ListMode);
    m_list->setFlow(QListView::TopToBottom);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    SetBackgroundNumber(m_list, kModuleBackground);
    m_list->viewport()->setAutoFillBackground(false);

    auto *shape = new TShape(this);
    shape->setObjectName(QStringLiteral("Shape"));
    shape->setGeometry(0, 169, 312, 1);

    connect(chooserButton(this, QStringLiteral("全  选(&A)"), QStringLiteral("btnAll"), 24), &QPushButton::clicked,
            this, &TFrmChooseDBFields::btnAllClick);
    connect(chooserButton(this, QStringLiteral("全不选(&N)"), QStringLiteral("btnno"), 93), &QPushButton::clicked,
            this, &TFrmChooseDBFields::btnnoClick);
    connect(chooserButton(this, QStringLiteral("确  定(&O)"), QStringLiteral("btnok"), 162), &QPushButton::clicked,
            this, &TFrmChooseDBFields::btnokClick);
    connect(chooserButton(this, QStringLiteral("取  消(&C)"), QStringLiteral("btncancel"), 232),
            &QPushButton::clicked, this, &QDialog::reject);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void TFrmChooseDBFields::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFrmChooseDBFields::FormShow()
{
    m_list->clear();
    if (!m_grid)
        return;
    for (int c = 0; c < m_grid->ColumnCount(); ++c) {
        const TColumnEh *column = m_grid->Column(c);
        if (column->Tag() != 0)
            continue;
        auto *item = new QListWidgetItem(column->TitleCaption(), m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(column->Visible() ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, c);
    }
}

void TFrmChooseDBFields::btnAllClick()
{
    setAllTicks(m_list, Qt::Checked);
}

void TFrmChooseDBFields::btnnoClick()
{
    setAllTicks(m_list, Qt::Unchecked);
}

void TFrmChooseDBFields::btnokClick()
{
    int ticked = 0;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            ++ticked;
    if (m_grid && m_grid->FrozenCols() >= ticked) {
        ShowMessageBox(this, QMessageBox::Warning, QStringLiteral("警告"), QString::fromUtf8(kMsgTooFewColumns));
        return;
    }
    try {
        for (int i = 0; m_grid && i < m_list->count(); ++i) {
            const QListWidgetItem *item = m_list->item(i);
            if (TColumnEh *column = m_grid->Column(item->data(Qt::UserRole).toInt()))
                column->SetVisible(item->checkState() == Qt::Checked);
        }
    } catch (const std::exception &e) {
        ShowMessageBox(this, QMessageBox::Critical, QStringLiteral("错误"), QString::fromUtf8(e.what()));
    }
    accept();
}
