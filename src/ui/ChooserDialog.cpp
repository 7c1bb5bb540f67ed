/*
 * Builds the frame shared by the column choosers: a fixed-size dialog with a tickable list across
 * the top, a one-pixel line under it and four flat buttons below, centred on the primary screen.
 * Each list item carries its column index under Qt::UserRole. A subclass refills the list in
 * FormShow, which runs after every show, through clearItems and addColumnItem, and reads the ticks
 * back in btnokClick through tickedCount and forEachTick. The all and none buttons only set every
 * item's check state, and cancel rejects the dialog.
 */
#include "ui/ChooserDialog.h"

#include "ui/ColorOption.h"
#include "ui/FlatControls.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QPainter>
#include <QScreen>

TShape::TShape(QWidget *parent) : QWidget(parent), m_pen(ColorFromNumber(kModuleGreen)) {}

void TShape::setPenColor(const QColor &color)
{
    m_pen = color;
    // Schedules a repaint so that a new colour from the colour option appears at once.
    update();
}

void TShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The widget is one pixel tall, so filling its whole rectangle with the pen colour draws the
    // line.
    p.fillRect(rect(), m_pen);
}

namespace {

TFlatButton *chooserButton(QWidget *parent, const QString &caption, const QString &name, int x)
{
    auto *button = new TFlatButton(caption, parent);
    button->setObjectName(name);
    // All four buttons sit at y 176 with size 64 × 23, so they end at 199, inside the 204-pixel
    // height; only x differs.
    button->setGeometry(x, 176, 64, 23);
    return button;
}

} // namespace

TChooserDialog::TChooserDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_list(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("选择项目"));
    setFont(ModuleFont(12));
    setFixedSize(312, 204);
    SetBackgroundNumber(this, kModuleBackground);

    m_list->setObjectName(QStringLiteral("ltvChoose"));
    // The list takes rows 0 to 168, the line sits at row 169 and the buttons start at 176.
    m_list->setGeometry(0, 0, 312, 169);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setViewMode(QListView::ListMode);
    m_list->setFlow(QListView::TopToBottom);
    // With top-to-bottom flow and wrapping, items fill one column and then continue in the next;
    // Adjust lays them out again when the list is resized.
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    SetTickListBackgroundNumber(m_list, kModuleBackground);

    auto *shape = new TShape(this);
    shape->setObjectName(QStringLiteral("Shape"));
    shape->setGeometry(0, 169, 312, 1);

    connect(chooserButton(this, QStringLiteral("全  选(&A)"), QStringLiteral("btnAll"), 24), &QPushButton::clicked,
            this, &TChooserDialog::btnAllClick);
    connect(chooserButton(this, QStringLiteral("全不选(&N)"), QStringLiteral("btnno"), 93), &QPushButton::clicked,
            this, &TChooserDialog::btnnoClick);
    connect(chooserButton(this, QStringLiteral("确  定(&O)"), QStringLiteral("btnok"), 162), &QPushButton::clicked,
            this, [this] { btnokClick(); });
    connect(chooserButton(this, QStringLiteral("取  消(&C)"), QStringLiteral("btncancel"), 232), &QPushButton::clicked,
            this, &QDialog::reject);

    // Centres the dialog on the primary screen's full geometry, and leaves it in place when there
    // is no screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // For a 1920 × 1080 screen at the origin: x = (1920 − 312) / 2 = 804 and y = (1080 − 204)
        // / 2 = 438.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void TChooserDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs after the base class has shown the dialog, so the list is rebuilt from the
    // grid on every show.
    FormShow();
}

void TChooserDialog::clearItems()
{
    m_list->clear();
}

void TChooserDialog::addColumnItem(const QString &caption, bool visible, int column)
{
    auto *item = new QListWidgetItem(caption, m_list);
    // Items are checkable but not editable, so the user can tick a caption but cannot change it.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(visible ? Qt::Checked : Qt::Unchecked);
    // Keeps the column index on the item so that forEachTick can map each tick back to its column.
    item->setData(Qt::UserRole, column);
}

int TChooserDialog::tickedCount() const
{
    int ticked = 0;
    for (int i = 0; i < itemCount(); ++i)
        ticked += itemTicked(i) ? 1 : 0;
    return ticked;
}

void TChooserDialog::btnAllClick()
{
    setAllTicks(Qt::Checked);
}

void TChooserDialog::btnnoClick()
{
    setAllTicks(Qt::Unchecked);
}

void TChooserDialog::setAllTicks(Qt::CheckState state)
{
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(state);
}

int TChooserDialog::itemCount() const
{
    return m_list->count();
}

int TChooserDialog::itemColumn(int item) const
{
    return m_list->item(item)->data(Qt::UserRole).toInt();
}

bool TChooserDialog::itemTicked(int item) const
{
    return m_list->item(item)->checkState() == Qt::Checked;
}
