// The pictures of the screenshot mode: those of the shared widgets, written
// by the gallery library the host loads, and the whole run of the host over
// the demo database (its forms, the preview and the printed report of the
// bill search, the query grid over the demo rows).
#include "gallery/WidgetGallery.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <QImage>
#include <QLibrary>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// A picture that is there, of some size, and not one plain colour.
void expectNonTrivialPicture(const QString &path)
{
    const QImage image(path);
    ASSERT_FALSE(image.isNull()) << path.toStdString();
    EXPECT_GT(image.width(), 100) << path.toStdString();
    EXPECT_GT(image.height(), 50) << path.toStdString();
    const QRgb first = image.pixel(0, 0);
    bool varied = false;
    for (int y = 0; y < image.height() && !varied; y += 3)
        for (int x = 0; x < image.width() && !varied; x += 3)
            varied = image.pixel(x, y) != first;
    EXPECT_TRUE(varied) << path.toStdString() << " is blank";
}

struct HostRun {
    int code = -1;
    QStringList written; // standard output, one path a line
    QString err;
};

// The host in screenshot mode on a demo database of its own in `dir`, with
// `path` as its PATH (the current one when empty).
HostRun runScreenshots(const TempDir &dir, const QString &path = {})
{
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Its settings kept in the test's folder, never the user's.
    environment.insert(QStringLiteral("HOME"), dir.file(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.file(QStringLiteral("home/.config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.file(QStringLiteral("home/.local/share")));
    if (!path.isEmpty())
        environment.insert(QStringLiteral("PATH"), path);
    host.setProcessEnvironment(environment);
    host.start(qEnvironmentVariable("GOODSBACK_HOST"),
               {QStringLiteral("--demo"), QStringLiteral("--database"), QStringLiteral("sqlite:") + dir.file(QStringLiteral("demo.sqlite")),
                QStringLiteral("--today"), QStringLiteral("20060706"), QStringLiteral("--screenshot"), dir.file(QStringLiteral("shots"))});
    const bool finished = host.waitForFinished(180000);
    EXPECT_TRUE(finished) << "the host is still running";
    if (!finished)
        host.kill();
    return {host.exitCode(), QString::fromUtf8(host.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            QString::fromUtf8(host.readAllStandardError())};
}

// The first page of an A4 report at 100 dpi, portrait.
void expectFirstPageAt100Dpi(const QString &path)
{
    const QImage page(path);
    ASSERT_FALSE(page.isNull()) << path.toStdString();
    EXPECT_NEAR(page.width(), 827, 3);
    EXPECT_NEAR(page.height(), 1169, 3);
}

// The goods names of the demo database.
QStringList demoGoodsNames(const QString &file)
{
    QStringList names;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo-goods"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("select f_spmc from tbspda where f_mj=1"));
            while (query.next())
                names.append(query.value(0).toString());
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("demo-goods"));
    return names;
}

} // namespace

TEST(WidgetGallery, WritesTheSharedWidgetsAndNoPictureOfTheHostsOwn)
{
    QLibrary library(qEnvironmentVariable("GOODSBACK_GALLERY"));
    const auto saveGallery = reinterpret_cast<GalleryEntryPoint>(library.resolve(kGalleryEntryPoint));
    ASSERT_NE(saveGallery, nullptr) << library.errorString().toStdString();

    TempDir dir;
    QString written;
    ASSERT_EQ(saveGallery(dir.file(QStringLiteral("shots")).toUtf8().constData(), &written), 6);
    EXPECT_EQ(written.split(QLatin1Char('\n')).size(), 6);
    for (const char *name : {"chooser.png", "message.png", "input-dialog.png", "wait.png", "help.png", "query-dialog.png"})
        expectNonTrivialPicture(dir.file(QStringLiteral("shots/") + QString::fromLatin1(name)));
    // The host pictures these from the demo database: a made-up one of the
    // same name would replace it.
    for (const char *name : {"preview.png", "report-page1.png", "query-grid.png"})
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("shots/") + QString::fromLatin1(name)))) << name;
}

TEST(HostScreenshots, WritesEveryPictureOnceWithTheReportOfTheBillSearch)
{
    TempDir dir;
    const HostRun run = runScreenshots(dir);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QStringList pictures = {
        "input", "connection", "init-dialog", "sign-in", "about", "input-rows", "lookup", "import-log", "conflicts", "search-empty", "search",
        "browse", "query-grid", "returnable", "chooser", "input-dialog", "message", "wait", "help", "query-dialog",
        "operation", "preview", "page-setup", "report-page1"};
    QStringList expected;
    for (const QString &name : pictures) {
        const QString path = dir.file(QStringLiteral("shots/") + name + QStringLiteral(".png"));
        expected.append(path);
        expectNonTrivialPicture(path);
    }
    expected.append(dir.file(QStringLiteral("shots/report-page1.pdf")));
    // Each file listed once: no two steps write the same name.
    QStringList listed = run.written;
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);

    const QString pdf = dir.file(QStringLiteral("shots/report-page1.pdf"));
    ASSERT_GT(QFileInfo(pdf).size(), 0);
    expectFirstPageAt100Dpi(dir.file(QStringLiteral("shots/report-page1.png")));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        EXPECT_TRUE(run.err.contains(QStringLiteral("pdftoppm"))) << "the missing tool is named";
    else
        EXPECT_FALSE(run.err.contains(QStringLiteral("pdftoppm"))) << run.err.toStdString();

    // The PDF is the bill search's report of returnable goods over the demo data.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is missing: the PDF's text is not checked";
    QProcess text;
    text.start(pdftotext, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
                           QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString firstPage = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(firstPage.contains(QStringLiteral("设置单(退货商品)明细查询"))) << firstPage.left(200).toStdString();
    EXPECT_TRUE(firstPage.contains(QStringLiteral("部门|类型:等于具体"))) << "the condition pane is printed";
    const QStringList goods = demoGoodsNames(dir.file(QStringLiteral("demo.sqlite")));
    ASSERT_FALSE(goods.isEmpty());
    int found = 0;
    for (const QString &name : goods)
        found += firstPage.contains(name) ? 1 : 0;
    EXPECT_GE(found, 5) << "the first page lists goods of the demo database";
}

TEST(HostScreenshots, WithoutPdftoppmPaintsTheFirstPageAndSaysSo)
{
    TempDir dir;
    // A PATH that holds no pdftoppm.
    const HostRun run = runScreenshots(dir, dir.path());
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("pdftoppm (poppler-utils) is not on PATH"))) << run.err.toStdString();
    EXPECT_GT(QFileInfo(dir.file(QStringLiteral("shots/report-page1.pdf"))).size(), 0);
    expectNonTrivialPicture(dir.file(QStringLiteral("shots/report-page1.png")));
    expectFirstPageAt100Dpi(dir.file(QStringLiteral("shots/report-page1.png")));
}
