// The column chooser as a dialog: its design, the colour option it applies
// each time it shows, and ShowChooseFields run modally.
#include "common/SettingsStore.h"
#include "support/TempDir.h"
#include "ui/AdvCGrid.h"
#include "ui/ColorOption.h"
#include "ui/FlatControls.h"
#include "ui/UnitChooseFields.h"
#include "ModalHelper.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Three columns of width 80; the third is tagged -5, so the chooser lists only the first two.
struct Chooser : ::testing::Test {
    void SetUp() override
    {
        for (const char *h : {"商品编码", "商品名称", "操作"}) {
            TGridColumnItem *c = grid.Columns().Add();
            c->SetHeader(QString::fromUtf8(h));
            c->SetWidth(80);
        }
        grid.Columns()[2]->SetTag(-5);
        grid.SetRowCount(5);
    }

    // Writes the ini file in the same folder the settings store reads. An ASSERT failure here
    // returns only from this helper, not from the calling test.
    void writeOption(const QString &body)
    {
        QFile f(dir.file(QStringLiteral("Halvanepos.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body.toUtf8());
    }
    // Window background as a number, so it can be compared with the numbers written into the
    // option.
    static int back(const QWidget *w) { return ColorToNumber(w->palette().color(QPalette::Window)); }

    TempDir dir;
    // The store reads the folder that writeOption writes to, so each chooser built after a write
    // sees the new option.
    IniSettingsStore settings{dir.path()};
    TAdvColumnGrid grid;
};

} // namespace

TEST_F(Chooser, DesignWithoutColourOption)
{
    TFrmChooseFields chooser(&grid, settings);
    chooser.show();
    EXPECT_EQ(chooser.windowTitle(), QStringLiteral("选择项目"));
    EXPECT_EQ(chooser.size(), QSize(312, 204));
    // The default background number, which is also expected whenever the option is switched off.
    EXPECT_EQ(back(&chooser), 14614267);
    EXPECT_EQ(chooser.ltvChoose()->geometry(), QRect(0, 0, 312, 169));
    const struct {
        const char *name;
        const char *caption;
        int x;
    } buttons[] = {{"btnAll", "全  选(&A)", 24}, {"btnno", "全不选(&N)", 93}, {"btnok", "确  定(&O)", 162},
                   {"btncancel", "取  消(&C)", 232}};
    for (const auto &b : buttons) {
        auto *button = chooser.findChild<TFlatButton *>(QString::fromLatin1(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(button->geometry(), QRect(b.x, 176, 64, 23));
        // Without an option every button border is in module green.
        EXPECT_EQ(ColorToNumber(button->colorBorder()), kModuleGreen);
    }
    // The frame shape's pen uses the same module green.
    EXPECT_EQ(ColorToNumber(chooser.findChild<TShape *>(QStringLiteral("Shape"))->penColor()), kModuleGreen);
    // The tagged column is not listed.
    EXPECT_EQ(chooser.ltvChoose()->count(), 2);
}

TEST_F(Chooser, ColourOptionRecoloursEveryShowing)
{
    // colorstyle=1 switches the option on. backcolor, linecolor and titlecolor feed the 255, 65280
    // and 16711680 checked below for backgrounds, borders and lines, and title text.
    writeOption(QStringLiteral("[ColorOption]\ncolorstyle=1\nbackcolor=255\nlinecolor=65280\ntitlecolor=16711680\n"));
    TFrmChooseFields chooser(&grid, settings);
    // This label is added after construction, with its text in module green. It still takes the
    // title colour and the background at show, so recolouring happens when the dialog shows and
    // covers labels added before that.
    auto *title = new QLabel(QStringLiteral("标题"), &chooser);
    QPalette green = title->palette();
    green.setColor(QPalette::WindowText, ColorFromNumber(kModuleGreen));
    title->setPalette(green);
    chooser.show();
    EXPECT_EQ(back(&chooser), 255);
    // The list takes the option background too, not only the window.
    EXPECT_EQ(back(chooser.ltvChoose()), 255);
    EXPECT_EQ(ColorToNumber(chooser.findChild<TShape *>()->penColor()), 65280);
    auto *ok = chooser.findChild<TFlatButton *>(QStringLiteral("btnok"));
    EXPECT_EQ(ColorToNumber(ok->color()), 255);
    EXPECT_EQ(ColorToNumber(ok->colorBorder()), 65280);
    // The highlight colour follows the line colour.
    EXPECT_EQ(ColorToNumber(ok->colorHighLight()), 65280);
    // The focus colour stays white whatever the option says.
    EXPECT_EQ(ok->colorFocused(), QColor(Qt::white));
    EXPECT_EQ(ColorToNumber(title->palette().color(QPalette::WindowText)), 16711680);
    EXPECT_EQ(back(title), 255);
}

TEST_F(Chooser, ColorstyleZeroOrNoNumberChangesNothing)
{
    // colorstyle=0 leaves the default background even though backcolor is set.
    writeOption(QStringLiteral("[ColorOption]\ncolorstyle=0\nbackcolor=255\n"));
    TFrmChooseFields chooser(&grid, settings);
    chooser.show();
    EXPECT_EQ(back(&chooser), 14614267);
    // A colorstyle that is not a number is treated the same as off.
    writeOption(QStringLiteral("[ColorOption]\ncolorstyle=x\nbackcolor=255\n"));
    TFrmChooseFields again(&grid, settings);
    again.show();
    EXPECT_EQ(back(&again), 14614267);
}

// An unticked item shows its empty tick box: the box stands out from the
// list's background, with and without a colour option.
TEST_F(Chooser, AnUntickedItemShowsItsTickBox)
{
    // Hiding column 1 makes item 1 open unticked.
    grid.Columns()[1]->SetVisible(false);
    // The same check runs with no option and then with an option that sets the list background.
    for (const bool coloured : {false, true}) {
        if (coloured)
            writeOption(QStringLiteral("[ColorOption]\ncolorstyle=1\nbackcolor=12632256\n"));
        TFrmChooseFields chooser(&grid, settings);
        chooser.show();
        QListWidget *list = chooser.ltvChoose();
        ASSERT_EQ(list->count(), 2);
        ASSERT_EQ(list->item(1)->checkState(), Qt::Unchecked);
        list->doItemsLayout(); // laid out now, not at the next idle moment
        // The viewport pixels exactly as painted.
        const QImage shown = list->viewport()->grab().toImage();
        const QColor background = list->palette().color(QPalette::Window);
        // Rebuilds the style option the view would use for item 1, so the style reports where it
        // draws that item's check indicator.
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualItemRect(list->item(1));
        option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.checkState = Qt::Unchecked;
        const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
        // An empty rectangle would mean the style draws no indicator at all.
        ASSERT_FALSE(box.isEmpty());
        // The inside of the box differs clearly from the background.
        const QColor inside = shown.pixelColor(box.center());
        // Sum of the channel differences between the box centre and the background. For example,
        // (200,200,200) against (192,192,192) gives 24, which is below 30 and counts as not
        // standing out.
        const int difference = std::abs(inside.red() - background.red()) + std::abs(inside.green() - background.green())
            + std::abs(inside.blue() - background.blue());
        EXPECT_GE(difference, 30) << (coloured ? "coloured" : "plain") << " inside " << inside.name().toStdString()
                                  << " background " << background.name().toStdString();
    }
}

TEST_F(Chooser, ShowChooseFieldsRunsModallyAndAppliesOnOk)
{
    // The modal callback unticks item 1 and presses OK inside ShowChooseFields, so the grid has
    // already changed when the call returns.
    whenModalShows([](QWidget *w) {
        auto *chooser = qobject_cast<TFrmChooseFields *>(w);
        ASSERT_NE(chooser, nullptr);
        chooser->ltvChoose()->item(1)->setCheckState(Qt::Unchecked);
        chooser->findChild<TFlatButton *>(QStringLiteral("btnok"))->click();
    });
    ShowChooseFields(&grid, settings);
    EXPECT_TRUE(grid.Columns()[0]->Visible());
    EXPECT_FALSE(grid.Columns()[1]->Visible());
    // The tagged column is never listed, so it keeps its visibility.
    EXPECT_TRUE(grid.Columns()[2]->Visible());
}

TEST_F(Chooser, AnythingButAColumnGridGivesAnEmptyList)
{
    // A plain widget in place of a column grid gives an empty list.
    QWidget notAGrid;
    TFrmChooseFields chooser(&notAGrid, settings);
    chooser.show();
    EXPECT_EQ(chooser.ltvChoose()->count(), 0);
    // Calling the OK handler directly with an empty list must not touch anything.
    chooser.btnokClick(); // nothing to apply, nothing breaks
    SUCCEED();
}
