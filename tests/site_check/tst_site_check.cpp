// The check of a site: one small site with a fault of each kind at a known place, one clean site
// that gives nothing, the inputs that cannot be read, and the style sheet's tokenizer.

#include "fixture_files.h"
#include "legacy_names.h"
#include "temporary_folder.h"
#include "unprivileged.h"
#include "site_check/site_check.h"
#include "site_check/style_sheet.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTest>
#include <unistd.h>

using namespace site_check;

namespace {

// The faulty site: each line that holds a fault says so, and the table below names its place.
const char kIndex[] =
    "<!DOCTYPE html>\n"                                                           // 1
    "<html><head><meta charset=\"utf-8\"><title>Site</title>\n"                   // 2
    "<link rel=\"stylesheet\" href=\"style.css\"></head><body>\n"                  // 3
    "<p><a href=\"missing.html\">missing-file</a>\n"                              // 4
    "<p><a href=\"page.html#nowhere\">missing-anchor</a>\n"                       // 5
    "<p><img alt=\"a > b\" title='<img src=x>'\n"                                 // 6
    "       src=\"Photo.JPG\">letter-case, the tag over two lines\n"              // 7
    "<p><a href=\"sub\\page.html\">backslash</a>\n"                               // 8
    "<p><a href=\"file:///C:/site/page.html\">local-path</a>\n"                   // 9
    "<p><a href=\"../outside.html\">outside-site</a>\n"                           // 10
    "<p><a href=\"page.html#Here\">an anchor in another letter case</a>\n"        // 11
    "<p><a href=\"page.html#here\">fine</a> <a href=\"sub/\">fine</a>\n"          // 12
    "<p><a href=\"http://example.com/\">web</a> <a href=\"mailto:a@example.com\">web</a>\n"  // 13
    "<p><a href=\"%E5%90%8D%E5%89%8D%20%E4%BB%98%E3%81%8D.html\">fine</a>\n"     // 14
    "<p><a href=\"sjis.html\">fine</a> <a href=\"mismatch.html\">fine</a>\n"      // 15
    "<p style=\"background: url('gone.png')\">missing-file in a style attribute\n"  // 16
    "<!-- <a href=\"commented.html\">not a link</a> -->\n"                        // 17
    "<script>var a = '<a href=\"scripted.html\">';</script>\n"                    // 18
    "<p><a href=\"#top\">fine</a> <a href=\"#local\" id=\"local\">fine</a> <a href=\"#Local\">letter-case</a>\n"  // 19
    "<style>\np { background: url(gone.png) }</style>\n"                       // 20, 21
    "<form action=\"/cgi-bin/mail.cgi\"></form> <form action=\"sent.html\"></form>\n"  // 22
    "</body></html>\n";

const char kPage[] = "<!DOCTYPE html><html><head><meta charset=utf-8><title>Page</title></head>\n"
                     "<body><h1 id=\"here\">Here</h1><a href=\"index.html\">back</a></body></html>\n";

struct Expected {
    Kind kind;
    const char* path;
    int line;
    int column;
};

// Every fault the faulty site holds, in the report's order.
const Expected kFaults[] = {
    {Kind::MissingFile, "index.html", 4, 13},
    {Kind::MissingAnchor, "index.html", 5, 13},
    {Kind::LetterCase, "index.html", 7, 13},
    {Kind::Backslash, "index.html", 8, 13},
    {Kind::LocalPath, "index.html", 9, 13},
    {Kind::OutsideSite, "index.html", 10, 13},
    {Kind::LetterCase, "index.html", 11, 13},
    {Kind::MissingFile, "index.html", 16, 28},
    {Kind::LetterCase, "index.html", 19, 74},
    {Kind::MissingFile, "index.html", 21, 21},
    {Kind::MissingFile, "index.html", 22, 56},
    {Kind::CharsetMismatch, "mismatch.html", 2, 16},
    {Kind::Orphan, "orphan.html", 1, 1},
    {Kind::Charset, "sjis.html", 3, 4},
    {Kind::MissingFile, "style.css", 2, 24},
    {Kind::Name, "名前 付き.html", 1, 1},
};

// Writes the files that kFaults expects. photo.jpg is lower case against index.html's "Photo.JPG".
// sub/index.html makes "sub/" resolve. orphan.html is linked from nowhere. A failing QVERIFY here
// returns only from this helper, but the running test is still marked failed.
void MakeFaultySite(const QString& root)
{
    QVERIFY(QDir(root).mkpath(QStringLiteral("sub")));
    QVERIFY(WriteFile(root + QStringLiteral("/index.html"), kIndex));
    QVERIFY(WriteFile(root + QStringLiteral("/page.html"), kPage));
    QVERIFY(WriteFile(root + QStringLiteral("/sub/page.html"), kPage));
    QVERIFY(WriteFile(root + QStringLiteral("/sub/index.html"), "<p><a href=\"../index.html#top\">up</a>\n"));
    QVERIFY(WriteFile(root + QStringLiteral("/photo.jpg"), "\xFF\xD8\xFF\xE0 a picture"));
    QVERIFY(WriteFile(root + QStringLiteral("/orphan.html"), "<p>nobody links here\n"));
    QVERIFY(WriteFile(root + QStringLiteral("/名前 付き.html"), "<p><a href=\"index.html\">back</a>\n"));
    // Shift_JIS-style bytes with no charset declared give the Charset fault at 3:4, the first byte
    // after "<p>".
    QVERIFY(WriteFile(root + QStringLiteral("/sjis.html"),
                      "<html><head><title>sjis</title></head>\n<body>\n<p>" +
                          Encoded("windows-31j", QStringLiteral("日本語のページ")) + "\n</body></html>\n"));
    // Declares Shift_JIS but holds UTF-8 bytes, so the fault sits at 2:16, the first letter of the
    // declared name.
    QVERIFY(WriteFile(root + QStringLiteral("/mismatch.html"),
                      "<html><head>\n<meta charset=\"Shift_JIS\"><title>m</title></head>\n<body><p>" +
                          QStringLiteral("日本語のページ").toUtf8() + "</body></html>\n"));
    // The url in the comment gives nothing. images/h1.png does not exist, which gives 2:24, just
    // inside the quote. The @import target is written below, so it is fine.
    QVERIFY(WriteFile(root + QStringLiteral("/style.css"),
                      "/* url(commented.png) */ body { color: black }\n"
                      "h1 { background: url( \"images/h1.png\" ) }\n"
                      "@import \"page.css\" screen;\n"));
    QVERIFY(WriteFile(root + QStringLiteral("/page.css"), "p { margin: 0 }\n"));
}

// A listing of every entry as "path size mtime-ms", sorted. Two snapshots are equal only if no
// file was added, removed, resized or touched.
struct Snapshot {
    QStringList entries;  // each with its size and time
    bool operator==(const Snapshot&) const = default;
};

// Walks the tree with hidden entries included. The list is sorted so that the iterator's order has
// no effect on the comparison.
Snapshot Snap(const QString& root)
{
    Snapshot snapshot;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        snapshot.entries << QStringLiteral("%1 %2 %3").arg(info.filePath()).arg(info.size()).arg(
                                info.lastModified().toMSecsSinceEpoch());
    }
    snapshot.entries.sort();
    return snapshot;
}

// Gives one "path:line:column [kind] message" line per fault. It is used only as failure text, so
// a failing row shows the whole report.
QString Describe(const Report& report)
{
    QStringList lines;
    for (const Fault& fault : report.faults)
        lines << QStringLiteral("%1:%2:%3 [%4] %5").arg(fault.path).arg(fault.line).arg(fault.column).arg(
                     KindName(fault.kind), fault.message);
    return lines.join(u'\n');
}

}  // namespace

// faulty_ is filled once by faultOfEachKind_data and later read by messagesSayWhatIsRight. That
// relies on QtTest calling each _data function before its test and running the slots in the order
// declared.
class TestSiteCheck : public QObject {
    Q_OBJECT
private slots:
    void faultOfEachKind_data();
    void faultOfEachKind();
    void cleanSiteGivesNothing();
    void messagesSayWhatIsRight();
    void badInputIsToldAndPassedBy();
    void unreadableFilesAndFolders();
    void folderThatCannotBeChecked();
    void styleSheetAddresses_data();
    void styleSheetAddresses();

private:
    RemovableTemporaryDir faulty_;
};

// Each row carries only an index into kFaults. The row name, such as "missing-file at
// index.html:4", makes failures readable.
void TestSiteCheck::faultOfEachKind_data()
{
    MakeFaultySite(faulty_.path());
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(kFaults)); ++i)
        QTest::addRow("%s at %s:%d", KindName(kFaults[i].kind), kFaults[i].path, kFaults[i].line) << i;
}

// One fault of each kind, at its line and column; no others: the comment, the script, the fine
// links and the web addresses give nothing.
void TestSiteCheck::faultOfEachKind()
{
    // The report is static, so the site is checked once and every row reuses it. The site is not
    // changed between rows.
    QFETCH(int, index);
    static const Report report = CheckSite(faulty_.path());
    QVERIFY2(report.error.isEmpty(), qPrintable(report.error));
    // The count is checked on every row, so a missing or extra fault fails every row, not just the
    // shifted ones.
    QCOMPARE(report.faults.size(), std::size(kFaults));
    const Fault& fault = report.faults[size_t(index)];
    const Expected& expected = kFaults[index];
    const QString where = Describe(report);
    QVERIFY2(fault.kind == expected.kind, qPrintable(where));
    QCOMPARE(fault.path, QString::fromUtf8(expected.path));
    QCOMPARE(fault.line, expected.line);
    QCOMPARE(fault.column, expected.column);
    QVERIFY(!fault.message.isEmpty());
    QCOMPARE(report.webAddresses, 2);
    QCOMPARE(report.pages, 8);
    QCOMPARE(report.sheets, 2);
}

// A site whose every reference holds gives no fault, and the check writes nothing into it.
void TestSiteCheck::cleanSiteGivesNothing()
{
    RemovableTemporaryDir site;
    const QString root = site.path();
    QVERIFY(QDir(root).mkpath(QStringLiteral("img")));
    QVERIFY(WriteFile(root + QStringLiteral("/index.htm"),
                      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><link rel=stylesheet href=\"site.css\">\n"
                      "<title>t</title></head><body><a href=\"docs/guide.html#part-2\">guide</a>\n"
                      "<img src=\"img/logo.png\" srcset=\"img/logo.png 1x, img/logo%402x.png 2x\">\n"
                      "<a href=\"docs/\">docs</a> <a href=\"./docs/../index.htm?x=1#top\">self</a>\n"
                      "<a href=\"https://example.org/\">web</a> <a href=\"javascript:void(0)\">js</a>\n"
                      "</body></html>\n"));
    QVERIFY(QDir(root).mkpath(QStringLiteral("docs")));
    QVERIFY(WriteFile(root + QStringLiteral("/docs/guide.html"),
                      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\"></head>\n"
                      "<body><h2 id=\"part-2\">" + Encoded("windows-31j", QStringLiteral("第二部")) +
                          "</h2><a name=\"old\"></a><a href=\"#old\">up</a><a href=\"../index.htm\">home</a></body></html>\n"));
    QVERIFY(WriteFile(root + QStringLiteral("/docs/index.html"), "<a href=\"guide.html\">guide</a>\n"));
    QVERIFY(WriteFile(root + QStringLiteral("/site.css"), "body { background: url(img/logo.png) }\n"));
    QVERIFY(WriteFile(root + QStringLiteral("/img/logo.png"), "\x89PNG"));
    QVERIFY(WriteFile(root + QStringLiteral("/img/logo@2x.png"), "\x89PNG"));
    // Taken after the site is written and before the check, so that any write by CheckSite changes
    // a size, time or entry.
    const Snapshot before = Snap(root);

    const Report report = CheckSite(root);
    QVERIFY2(report.faults.empty(), qPrintable(Describe(report)));
    QVERIFY(report.error.isEmpty());
    // Three pages are index.htm and the two in docs. Only the https link counts as a web address,
    // not the javascript: one.
    QCOMPARE(report.pages, 3);
    QCOMPARE(report.sheets, 1);
    QCOMPARE(report.webAddresses, 1);
    QVERIFY(Snap(root) == before);
}

// The messages name the right spelling where there is one.
void TestSiteCheck::messagesSayWhatIsRight()
{
    // Builds a fresh report, not the static one. messageAt returns the first fault on that line of
    // index.html, or an empty string, which makes the contains() check fail.
    const Report report = CheckSite(faulty_.path());
    const auto messageAt = [&](int line) {
        for (const Fault& fault : report.faults) {
            if (fault.path == QStringLiteral("index.html") && fault.line == line)
                return fault.message;
        }
        return QString();
    };
    QVERIFY(messageAt(7).contains(QStringLiteral("「photo.jpg」")));
    QVERIFY(messageAt(8).contains(QStringLiteral("「sub/page.html」")));
    QVERIFY(messageAt(11).contains(QStringLiteral("「#here」")));
    QVERIFY(messageAt(19).contains(QStringLiteral("「#local」")));
}

// A binary file named .htm, a page too large to read, a link to nowhere, a link loop and names
// that are not UTF-8: each gives a line, and the rest of the site is checked all the same.
void TestSiteCheck::badInputIsToldAndPassedBy()
{
    RemovableTemporaryDir site;
    const QString root = site.path();
    // Bytes, not a QString: the file gets a name that is not valid UTF-8.
    const QByteArray legacyPage = kLegacyFolder + ".htm";  // 資料.htm in Shift_JIS
    QVERIFY(WriteFile(root + QStringLiteral("/index.htm"),
                      "<meta charset=utf-8><a href=\"%8E%91%97%BF.htm\">legacy</a> <a href=\"binary.htm\">b</a>\n"
                      "<a href=\"huge.htm\">h</a> <a href=\"nowhere.htm\">n</a> <a href=\"gone.htm\">g</a>\n"));
    // The percent-escaped link on the line above must reach this file. Otherwise pages would be 1
    // and a missing-file fault would appear.
    QVERIFY(MakeNative(root, legacyPage, "<a href=\"index.htm\">back</a>\n"));
    // The explicit length of 16 is needed because the literal holds NUL bytes, and a plain char*
    // constructor would stop at the first one.
    QVERIFY(WriteFile(root + QStringLiteral("/binary.htm"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
    QFile huge(root + QStringLiteral("/huge.htm"));
    // One byte over kLargestFile, so the size limit alone makes it unreadable.
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(kLargestFile + 1));  // sparse: costs no disk
    huge.close();
    // A dangling symlink gives two faults: missing-file for the link to it from index.htm, and
    // unreadable for the entry itself.
    QVERIFY(::symlink("missing-target.htm", NativeOfText(root + QStringLiteral("/nowhere.htm"))->constData()) == 0);
    QVERIFY(QDir(root).mkpath(QStringLiteral("loop")));
    // loop/up points back at the root. It must be reported once as the folder "loop/up/", without
    // the walk descending into it again.
    QVERIFY(::symlink("..", NativeOfText(root + QStringLiteral("/loop/up"))->constData()) == 0);

    const Report report = CheckSite(root);
    QVERIFY(report.error.isEmpty());
    QStringList got;
    for (const Fault& fault : report.faults)
        got << QStringLiteral("%1 %2").arg(KindName(fault.kind), LegibleText(fault.path));
    // The faults follow the order of their paths, with the non-UTF-8 name last.
    QCOMPARE(got, (QStringList{
                      QStringLiteral("unreadable binary.htm"),
                      QStringLiteral("unreadable huge.htm"),
                      QStringLiteral("missing-file index.htm"),  // gone.htm
                      QStringLiteral("missing-file index.htm"),  // nowhere.htm, a link to nothing
                      QStringLiteral("unreadable loop/up/"),
                      QStringLiteral("unreadable nowhere.htm"),
                      QStringLiteral("name 資料.htm"),
                  }));
    // The page with the legacy name was found and read: its link back counts, and no missing-file.
    QCOMPARE(report.pages, 2);
    // Even for names that are not UTF-8, each message must be non-empty and free of U+FFFD
    // replacement characters.
    for (const Fault& fault : report.faults)
        QVERIFY2(!fault.message.isEmpty() && !fault.message.contains(QChar::ReplacementCharacter), qPrintable(fault.message));
}

// A page and a folder the user may not read: a line each, and the others are checked. Root reads
// everything, so the site is made and checked by the test user in a child process.
void TestSiteCheck::unreadableFilesAndFolders()
{
    // The lambda cannot use QVERIFY. Its result is the list of faults as text, which the parent
    // compares with out.
    QByteArray out;
    const int status = unprivileged::RunInChild(
        [] {
            RemovableTemporaryDir site;
            const QString root = site.path();
            WriteFile(root + QStringLiteral("/index.html"),
                      "<a href=\"locked.html\">l</a> <a href=\"closed/a.html\">a</a> <a href=\"gone.html\">g</a>\n");
            WriteFile(root + QStringLiteral("/locked.html"), "<p>secret\n");
            // Empty permissions remove the owner's read access, so the file cannot be opened.
            QFile::setPermissions(root + QStringLiteral("/locked.html"), QFileDevice::Permissions());
            QDir(root).mkpath(QStringLiteral("closed"));
            WriteFile(root + QStringLiteral("/closed/a.html"), "<p>a\n");
            QFile::setPermissions(root + QStringLiteral("/closed"), QFileDevice::Permissions());
            const Report report = CheckSite(root);
            // Read and search rights are restored before the RemovableTemporaryDir is destroyed.
            // Without them, closed/ could not be listed and emptied.
            QFile::setPermissions(root + QStringLiteral("/closed"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                         QFileDevice::ExeOwner);
            QStringList got;
            for (const Fault& fault : report.faults)
                got << QStringLiteral("%1 %2").arg(KindName(fault.kind), fault.path);
            return got.join(u'\n').toUtf8();
        },
        true, &out);
    QCOMPARE(status, 0);
    QCOMPARE(QString::fromUtf8(out), QStringLiteral("unreadable closed/\n"
                                                    "missing-file index.html\n"  // gone.html, found all the same
                                                    "unreadable locked.html"));
}

// A path that does not exist, and a plain file, each set report.error instead of giving faults.
void TestSiteCheck::folderThatCannotBeChecked()
{
    RemovableTemporaryDir site;
    QVERIFY(!CheckSite(site.filePath(QStringLiteral("not-there"))).error.isEmpty());
    QVERIFY(WriteFile(site.filePath(QStringLiteral("file.html")), "<p>\n"));
    QVERIFY(!CheckSite(site.filePath(QStringLiteral("file.html"))).error.isEmpty());
}

// Offsets count bytes from 0 and point at the first character of the address, inside any quote.
// For example, in "c{d:url( 'y.png' )}", which starts at 16, the quote is at 25, so y is at 26.
// Escapes are decoded in url, but the offset stays on the source text. "\31 " is the CSS hex
// escape for the digit one.
void TestSiteCheck::styleSheetAddresses_data()
{
    QTest::addColumn<QByteArray>("css");
    QTest::addColumn<QByteArrayList>("urls");
    QTest::addColumn<QList<int>>("offsets");
    QTest::newRow("plain, quoted and spaced") << QByteArray("a{b:url(x.png)} c{d:url( 'y.png' )} e{f:URL(\"z.png\")}")
                                              << QByteArrayList{"x.png", "y.png", "z.png"} << QList<int>{8, 26, 45};
    QTest::newRow("comments and strings hide nothing else")
        << QByteArray("/* url(a.png) */ p{content:'url(b.png)'} q{e:url(c.png)}") << QByteArrayList{"c.png"}
        << QList<int>{49};
    QTest::newRow("imports") << QByteArray("@import 'a.css';\n@IMPORT url(b.css) print;\n@import \"c\\\".css\";")
                             << QByteArrayList{"a.css", "b.css", "c\".css"} << QList<int>{9, 29, 52};
    QTest::newRow("escapes") << QByteArray("a{b:url(sp\\ ace.png)} c{d:url(\\31 x.png)}")
                             << QByteArrayList{"sp ace.png", "1x.png"} << QList<int>{8, 30};
    // Only a function named exactly url counts, so myurl and image-url give nothing.
    QTest::newRow("a function that only ends in url") << QByteArray("a{b:myurl(x.png); c:image-url(y.png)}")
                                                      << QByteArrayList{} << QList<int>{};
    // Whitespace inside an unquoted url makes a bad url, which is dropped. The scan still finds
    // the next one at 26.
    QTest::newRow("a bad url is dropped") << QByteArray("a{b:url(x y.png)} c{d:url(z.png)}") << QByteArrayList{"z.png"}
                                          << QList<int>{26};
    QTest::newRow("unterminated") << QByteArray("a{b:url(x.png") << QByteArrayList{"x.png"} << QList<int>{8};
}

// Both lists are compared whole, so the order, the count and each offset must match.
void TestSiteCheck::styleSheetAddresses()
{
    QFETCH(QByteArray, css);
    QFETCH(QByteArrayList, urls);
    QFETCH(QList<int>, offsets);
    QByteArrayList gotUrls;
    QList<int> gotOffsets;
    for (const StyleReference& found : StyleReferences(css)) {
        gotUrls << found.url;
        gotOffsets << int(found.offset);
    }
    QCOMPARE(gotUrls, urls);
    QCOMPARE(gotOffsets, offsets);
}

// Runs the tests under a core application, with no GUI.
QTEST_GUILESS_MAIN(TestSiteCheck)
#include "tst_site_check.moc"
