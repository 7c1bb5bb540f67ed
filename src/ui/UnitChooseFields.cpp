#include "ui/UnitChooseFields.h"

#include "ui/AdvCGrid.h"
#include "ui/ColorOption.h"
#include "ui/ColumnLayout.h"
#include "ui/FlatControls.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScreen>

TShape::TShape(QWidget *parent) : QWidget(parent), m_pen(ColorFromNumber(kModuleGreen)) {}

void TShape::setPenColor(const QColor &color)
{
    m_pen = color;
    update();
}

void TShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_pen);
}

namespace {

TFlatButton *chooserButton(QWidget *parent, const QString &caption, const QString &name, int x)
{
    auto *button = new TFlatButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(x, 176, 64, 23);
    return button;
}

// The caption of a column in the chooser: its plain header, then the texts
// of further header rows that differ from the header.
QString columnCaption(const TAdvColumnGrid &grid, int col)
{
    const TGridColumnItem *column = grid.Columns()[col];
    QString caption = StripTags(column->Header());
    for (int r = 1; r < grid.FixedRows(); ++r)
        if (grid.Cells(col, r).trimmed() != column->Header().trimmed())
            caption += QLatin1Char('|') + grid.Cells(col, r);
    return caption;
}

} // namespace

TFrmChooseFields::TFrmChooseFields(QWidget *grid, const SettingsStore &settings, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_grid(qobject_cast<TAdvColumnGrid *>(grid)),
      m_settings(settings),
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
            this, &TFrmChooseFields::btnAllClick);
    connect(chooserButton(this, QStringLiteral("全不选(&N)"), QStringLiteral("btnno"), 93), &QPushButton::clicked,
            this, &TFrmChooseFields::btnnoClick);
    connect(chooserButton(this, QStringLiteral("确  定(&O)"), QStringLiteral("btnok"), 162), &QPushButton::clicked,
            this, &TFrmChooseFields::btnokClick);
    connect(chooserButton(this, QStringLiteral("取  消(&C)"), QStringLiteral("btncancel"), 232), &QPushButton::clicked,
            this, &QDialog::reject);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void TFrmChooseFields::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFrmChooseFields::FormShow()
{
    m_list->clear();
    if (m_grid) {
        for (int c = 0; c < m_grid->ColCount(); ++c) {
            const TGridColumnItem *column = m_grid->Columns()[c];
            if (column->Tag() != 0)
                continue;
            auto *item = new QListWidgetItem(columnCaption(*m_grid, c), m_list);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(column->Visible() ? Qt::Checked : Qt::Unchecked);
            item->setData(Qt::UserRole, c);
        }
    }
    ApplyColorOption();
}

void TFrmChooseFields::ApplyColorOption()
{
    ::ApplyColorOption(this, m_settings);
}

void TFrmChooseFields::btnAllClick()
{
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(Qt::Checked);
}

void TFrmChooseFields::btnnoClick()
{
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(Qt::Unchecked);
}

void TFrmChooseFields::btnokClick()
{
    if (m_grid) {
        for (int i = 0; i < m_list->count(); ++i) {
            const QListWidgetItem *item = m_list->item(i);
            if (TGridColumnItem *column = m_grid->Columns()[item->data(Qt::UserRole).toInt()])
                column->SetVisible(item->checkState() == Qt::Checked);
        }
    }
    accept();
}

void ApplyColorOption(QWidget *form, const SettingsStore &settings)
{
    const ChooserColorOption option = ReadChooserColorOption(settings);
    if (!option.applies())
        return;
    const QColor back = ColorFromNumber(option.backColor);
    const QColor line = ColorFromNumber(option.lineColor);
    const QColor green = ColorFromNumber(kModuleGreen);
    SetBackgroundNumber(form, option.backColor);
    for (TShape *shape : form->findChildren<TShape *>())
        shape->setPenColor(line);
    for (QListWidget *list : form->findChildren<QListWidget *>())
        SetBackgroundNumber(list, option.backColor);
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    for (QLabel *label : form->findChildren<QLabel *>()) {
        const QColor labelBack = label->palette().color(QPalette::Window);
        if (labelBack != buttonFace && labelBack != ColorFromNumber(kLabelFaceColor))
            SetBackgroundNumber(label, option.backColor);
        if (label->palette().color(QPalette::WindowText) == green) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, ColorFromNumber(option.titleColor));
            label->setPalette(palette);
        }
    }
    for (TFlatButton *button : form->findChildren<TFlatButton *>()) {
        button->setColor(back);
        if (button->colorBorder() == green) {
            button->setColorBorder(line);
            button->setColorHighLight(line);
            button->setColorFocused(Qt::white);
        }
    }
}

void ShowChooseFields(TAdvColumnGrid *grid, const SettingsStore &settings)
{
    TFrmChooseFields chooser(grid, settings, grid);
    chooser.exec();
}
