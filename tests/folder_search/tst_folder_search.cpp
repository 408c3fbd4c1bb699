// Searching a folder: the same sentence in each encoding, what a reader sees of a page, the two
// options, files that are not what they seem, and a search stopped on its way.

#include "fixture_files.h"
#include "legacy_names.h"
#include "temporary_folder.h"
#include "unprivileged.h"
#include "folder_search/folder_search.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <unistd.h>

using namespace folder_search;

namespace {

// kWord starts at the tenth character of this sentence: "Memo: " takes six and three characters
// come before it. That is why so many expected places end in :10.
const QString kLine = QString::fromUtf8("Memo: 会議の議事録です。");
const QString kWord = QString::fromUtf8("議事録");

// Holds everything one search reported, flattened so that a test can compare it with a
// QStringList. places and hits grow together, one entry per hit, in the order the reports arrive.
struct Found {
    QStringList places;  // "path:line:column" of each hit
    QStringList notes;   // "path: note" of each note
    std::vector<Hit> hits;
    Summary summary;
};

// Gives the text of a note as the tests spell it in their expected lists. None gives an empty
// string, but SearchIn never asks for it.
QString NoteName(FileReport::Note note)
{
    switch (note) {
    case FileReport::Note::Unreadable:
        return QStringLiteral("unreadable");
    case FileReport::Note::Binary:
        return QStringLiteral("binary");
    case FileReport::Note::TooLarge:
        return QStringLiteral("too large");
    case FileReport::Note::LinkLoop:
        return QStringLiteral("link loop");
    case FileReport::Note::Mixed:
        return QStringLiteral("mixed");
    case FileReport::Note::Faulty:
        return QStringLiteral("faulty");
    case FileReport::Note::LongLine:
        return QStringLiteral("long line");
    case FileReport::Note::None:
        break;
    }
    return {};
}

// Runs one search over folder and gathers what each file report holds. A report can carry both
// hits and a note, as the mixed file does, so both are recorded; a report with neither adds
// nothing.
Found SearchIn(const QString& folder, const QString& word, Options options = {})
{
    Found found;
    Request request;
    request.folder = folder;
    request.word = word;
    request.options = options;
    // Search hands over reports only through this callback, once per file, and returns its Summary
    // when the search has ended.
    found.summary = Search(request, [&](FileReport&& report) {
        for (const Hit& hit : report.hits) {
            // report.path is relative to the searched folder, as the expected lists show, e.g.
            // sub/o_utf8.txt:1:10.
            found.places << QStringLiteral("%1:%2:%3").arg(report.path).arg(hit.line).arg(hit.column);
            found.hits.push_back(hit);
        }
        if (report.note != FileReport::Note::None)
            found.notes << report.path + QStringLiteral(": ") + NoteName(report.note);
    });
    return found;
}

QByteArray Page(const QByteArray& body) { return "<html><head><title>x</title></head><body>\n" + body + "\n</body></html>\n"; }

}  // namespace

class TestFolderSearch : public QObject {
    Q_OBJECT

private slots:
    // Each file in its own encoding, found at its place as an editor counts lines and columns;
    // files of other types, and names beginning with a dot, are not read.
    void sameSentenceInEachEncoding()
    {
        // Each test builds its fixtures in a fresh folder, so hits from one test cannot show up in
        // another.
        RemovableTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        const QString second = QStringLiteral("一行目\n") + kLine + u'\n';
        const QString withMark = QString(QChar(0xFEFF)) + second;
        struct File {
            const char* name;
            QByteArray bytes;
        };
        const File files[] = {
            {"a_utf8.txt", second.toUtf8()},
            {"b_utf8_mark.txt", withMark.toUtf8()},
            {"c_sjis.txt", Encoded("windows-31j", second)},
            {"d_eucjp.txt", Encoded("EUC-JP", second)},
            {"e_iso2022jp.txt", Encoded("ISO-2022-JP", second)},
            {"f_utf16le_mark.txt", Encoded("UTF-16LE", withMark)},
            {"g_utf16be.txt", Encoded("UTF-16BE", second)},
            {"h_crlf.txt", Encoded("windows-31j", QStringLiteral("一\r\n\r\n") + kLine)},
            {"i_cr.txt", Encoded("EUC-JP", QStringLiteral("一\r二\r") + kLine)},
            {"j_declared.htm", "<meta charset=\"Shift_JIS\">\n<p>" + Encoded("windows-31j", kLine) + "</p>"},
            {"k_undeclared.html", "<html>\n\n<p>" + Encoded("EUC-JP", kLine) + "</p>"},
            {"l_mixed.txt", kLine.toUtf8() + '\n' + Encoded("windows-31j", kLine) + '\n'},
            {"m_other_type.md", kLine.toUtf8()},
            {".n_hidden.txt", kLine.toUtf8()},
            {"sub/o_utf8.txt", kLine.toUtf8()},
        };
        for (const File& file : files)
            QVERIFY(WriteFile(dir.filePath(QString::fromUtf8(file.name)), file.bytes));
        // The file is made from the name's bytes, yet its expected place uses legacy.text(), so
        // the report's path must be that decoded text.
        const LegacyName legacy = LegacyNames().front();  // a Shift_JIS name
        QVERIFY(MakeNative(dir.path(), legacy.bytes, Encoded("windows-31j", kLine)));

        const Found found = SearchIn(dir.path(), kWord);
        const QStringList expected{
            "a_utf8.txt:2:10", "b_utf8_mark.txt:2:10", "c_sjis.txt:2:10", "d_eucjp.txt:2:10",
            "e_iso2022jp.txt:2:10", "f_utf16le_mark.txt:2:10", "g_utf16be.txt:2:10", "h_crlf.txt:3:10",
            "i_cr.txt:3:10", "j_declared.htm:2:13", "k_undeclared.html:3:13", "l_mixed.txt:1:10",
            "l_mixed.txt:2:10", "sub/o_utf8.txt:1:10", legacy.text() + ":1:10"};
        // Comparing lists checks the order of the reports too. m_other_type.md and .n_hidden.txt
        // are absent although they hold the sentence.
        QCOMPARE(found.places, expected);
        // Only the mixed file carries a note; the other encodings, marks and line ends are read
        // without one.
        QCOMPARE(found.notes, QStringList{QStringLiteral("l_mixed.txt: mixed")});
        // Every hit's shown line must be exactly the sentence, even in pages, where <p> and </p>
        // are dropped. start and length point at the word inside that shown text, not into the
        // file's bytes.
        for (const Hit& hit : found.hits) {
            QCOMPARE(hit.text, kLine);
            QCOMPARE(hit.text.mid(hit.start, hit.length), kWord);
            QCOMPARE(hit.found, kWord);
        }
        QCOMPARE(found.summary.files, qint64(14));
    }

    // Of a page, only the text a reader sees: not what lies in tags, comments, scripts and
    // styles; references read; blanks as the view shows them.
    void pageTextAsAReaderSeesIt_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("places");
        const QByteArray word = kWord.toUtf8();
        // A row with an empty list expects no hit at all. Text inside markup is not searched, even
        // when a quoted value holds a > or a comment stays open to the end of the file.
        QTest::newRow("in a tag") << "<p title=\"" + word + "\">x</p>" << kWord << QStringList();
        QTest::newRow("in a quoted value holding >") << "<p title='a>" + word + "'>x</p>" << kWord << QStringList();
        QTest::newRow("in a comment") << "<!-- " + word + " -->" << kWord << QStringList();
        QTest::newRow("in a comment never closed") << "<!-- " + word << kWord << QStringList();
        QTest::newRow("in a script") << "<script>var s = \"" + word + "\";</script>" << kWord << QStringList();
        QTest::newRow("in a style") << "<style>/* " + word + " */</style>" << kWord << QStringList();
        // The tag splits the word in the source, so the word is not found although a reader sees
        // it whole.
        QTest::newRow("parted by a tag") << QByteArray("<p>議事<b>録</b></p>") << kWord << QStringList();
        // Columns count characters of the source line: <p> is 3, so the word starts at 4.
        QTest::newRow("in text") << "<p>" + word + "</p>" << kWord << QStringList{QStringLiteral("2:4")};
        QTest::newRow("in the title") << QByteArray("<title>") + word + "</title>" << kWord << QStringList{QStringLiteral("2:8")};
        QTest::newRow("with a named reference") << QByteArray("<p>AT&amp;T</p>") << QStringLiteral("AT&T")
                                                << QStringList{QStringLiteral("2:4")};
        // A hit starts where the reference starts: <p>x takes 4 characters, so the reference is at
        // 5. The reference and the two characters after it are found together as the word.
        QTest::newRow("with a numeric reference") << QByteArray("<p>x&#x8B70;事録</p>") << kWord << QStringList{QStringLiteral("2:5")};
        // A < that opens no tag stays text: <p>if and a blank take 6 characters, so a is at 7.
        QTest::newRow("a < of the text") << QByteArray("<p>if a < b</p>") << QStringLiteral("a < b")
                                         << QStringList{QStringLiteral("2:7")};
        // The line break and the three blanks collapse into the single blank of the word, as a
        // view shows them.
        QTest::newRow("blanks and a line break") << QByteArray("<p>meeting\n   notes</p>")
                                                 << QStringLiteral("meeting notes") << QStringList{QStringLiteral("2:4")};
        // The < inside the script must not open a tag. <script> (8), the 13 characters of code and
        // </script> (9) take 30, so the word is at 31.
        QTest::newRow("after a script") << "<script>if (a<b) x();</script>" + word << kWord << QStringList{QStringLiteral("2:31")};
    }
    void pageTextAsAReaderSeesIt()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, word);
        QFETCH(QStringList, places);
        RemovableTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("page.htm")), Page(body)));
        QStringList expected;
        for (const QString& place : places)
            expected << QStringLiteral("page.htm:") + place;
        const Found found = SearchIn(dir.path(), word);
        QCOMPARE(found.places, expected);
        if (!found.hits.empty())
            QCOMPARE(found.hits.front().found, word);
    }

    // The line shown with a hit in a page is its text as a reader sees it: a blank where a block
    // ends, nothing where a tag within a line or a comment stands.
    void pageLineAsAReaderSeesIt_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("shown");
        // The gap between cells becomes one blank, while <b> inside a cell adds nothing.
        QTest::newRow("cells and bold") << QByteArray("<tr><td>一</td><td>二<b>議事録</b>三</td></tr>")
                                        << QString::fromUtf8("一 二議事録三");
        QTest::newRow("a comment") << QByteArray("<p>前<!-- x -->議事録</p>") << QString::fromUtf8("前議事録");
        QTest::newRow("a line break") << QByteArray("<p>上<br>議事録</p>") << QString::fromUtf8("上 議事録");
        // The end of the title gives a blank before the paragraph, and &amp; is shown as &.
        QTest::newRow("a title on the line") << QByteArray("<title>表紙</title><p>議事録 &amp; メモ</p>")
                                             << QString::fromUtf8("表紙 議事録 & メモ");
    }
    void pageLineAsAReaderSeesIt()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, shown);
        RemovableTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("page.htm")), Page(line)));
        const Found found = SearchIn(dir.path(), kWord);
        QCOMPARE(found.hits.size(), size_t(1));
        const Hit& hit = found.hits.front();
        QCOMPARE(hit.text, shown);
        QCOMPARE(hit.text.mid(hit.start, hit.length), kWord);
    }

    // The two options, in a note in UTF-8 and one in Shift_JIS.
    void options_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("matchWidth");
        QTest::addColumn<bool>("found");
        // Without matchWidth, full-width and half-width forms of a letter match each other both
        // ways, even when they are mixed within one word.
        QTest::newRow("ＡＢＣ finds ABC") << QString::fromUtf8("xABCx") << QString::fromUtf8("ＡＢＣ") << false << false << true;
        QTest::newRow("abc finds ＡＢＣ") << QString::fromUtf8("xＡＢＣx") << QString::fromUtf8("abc") << false << false << true;
        QTest::newRow("mixed widths") << QString::fromUtf8("xAＢcx") << QString::fromUtf8("abc") << false << false << true;
        QTest::newRow("ｶﾀｶﾅ finds カタカナ") << QString::fromUtf8("カタカナ語") << QString::fromUtf8("ｶﾀｶﾅ") << false << false << true;
        // A half-width kana followed by its separate voiced mark ﾞ matches one full-width voiced
        // kana, so the word and the hit differ in length.
        QTest::newRow("ガイド finds ｶﾞｲﾄﾞ") << QString::fromUtf8("ｶﾞｲﾄﾞ本") << QString::fromUtf8("ガイド") << false << false << true;
        QTest::newRow("case ignored") << QString::fromUtf8("about Sorvane here") << QString::fromUtf8("sORVANE") << false << false << true;
        QTest::newRow("case told apart") << QString::fromUtf8("about Sorvane here") << QString::fromUtf8("sorvane") << true << false << false;
        QTest::newRow("case told apart, same case") << QString::fromUtf8("about Sorvane here") << QString::fromUtf8("Sorvane") << true << false << true;
        QTest::newRow("widths told apart") << QString::fromUtf8("xABCx") << QString::fromUtf8("ＡＢＣ") << false << true << false;
        QTest::newRow("kana widths told apart") << QString::fromUtf8("カタカナ語") << QString::fromUtf8("ｶﾀｶﾅ") << false << true << false;
        // Case and width are separate options: with widths told apart, full-width lowercase still
        // matches full-width capitals when case is ignored.
        QTest::newRow("case ignored, widths told apart") << QString::fromUtf8("xａｂｃx") << QString::fromUtf8("ＡＢＣ") << false << true << true;
    }
    // Each row is searched in a UTF-8 file and in a Shift_JIS one with a prefix. A row hits in
    // both files or in neither, hence 2 or 0 places.
    void options()
    {
        QFETCH(QString, text);
        QFETCH(QString, word);
        QFETCH(bool, matchCase);
        QFETCH(bool, matchWidth);
        QFETCH(bool, found);
        RemovableTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("utf8.txt")), text.toUtf8()));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("sjis.txt")), Encoded("windows-31j", QStringLiteral("日本語 ") + text)));
        const Found result = SearchIn(dir.path(), word, Options{matchCase, matchWidth});
        QCOMPARE(result.places.size(), found ? 2 : 0);
    }

    // A binary file of a listed type and a link back up are told of; the rest is searched.
    void binaryFileAndLinkLoop()
    {
        RemovableTemporaryDir dir;
        // 4096 zero bytes with the word's UTF-8 bytes at offset 100, under a .txt name: the file
        // must be noted as binary and its word not reported.
        QByteArray binary(4096, '\0');
        binary.replace(100, kWord.toUtf8().size(), kWord.toUtf8());
        binary[7] = '\x89';
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("a.txt")), binary));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("b")));
        // b/up points back to the searched folder, and following it would reach b/c.txt again. The
        // expected list still holds that file once, and the link is noted under its own path.
        QVERIFY(QFile::link(dir.path(), dir.filePath(QStringLiteral("b/up"))));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("b/c.txt")), kLine.toUtf8()));
        const Found found = SearchIn(dir.path(), kWord);
        QCOMPARE(found.places, QStringList{QStringLiteral("b/c.txt:1:10")});
        QCOMPARE(found.notes, (QStringList{QStringLiteral("a.txt: binary"), QStringLiteral("b/up: link loop")}));
    }

    void unreadableFileAndFolder()
    {
        SORVANE_AS_UNPRIVILEGED();  // root reads every file
        RemovableTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("a.txt")), kLine.toUtf8()));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("b.txt")), kLine.toUtf8()));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("c")));
        // Empty permissions leave neither the file nor the folder readable for an unprivileged
        // user.
        QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("a.txt")), {}));
        QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("c")), {}));
        const Found found = SearchIn(dir.path(), kWord);
        // This is put back before any comparison, so that a failing QCOMPARE returning early still
        // leaves c open for removal. a.txt needs no such step, because removing a file depends on
        // its folder's permissions.
        QFile::setPermissions(dir.filePath(QStringLiteral("c")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(found.places, QStringList{QStringLiteral("b.txt:1:10")});
        // A folder that cannot be listed is noted as a file is, and b.txt is still searched.
        QCOMPARE(found.notes, (QStringList{QStringLiteral("a.txt: unreadable"), QStringLiteral("c: unreadable")}));
    }

    // A note larger than what is read at once, with a hit astride where a piece ends, and a line
    // of 10 MB: each hit at its place, the line shown cut around it.
    void bigNoteAndLongLine()
    {
        RemovableTemporaryDir dir;
        const QByteArray filler = QByteArray(99, 'x') + '\n';  // 100 bytes a line
        // The line is 25 bytes: six ASCII characters, nine double-byte ones and the line break.
        const QByteArray sjisLine = Encoded("windows-31j", kLine) + '\n';
        const QByteArray sjisWord = Encoded("windows-31j", kWord);
        const qsizetype piece = 16 << 20;  // what is read at once
        QByteArray big;
        big.reserve(40 << 20);
        QStringList expected;
        for (int line = 1; big.size() < (40 << 20); ++line) {
            // Once another filler line would reach 40 MiB, sentences are added until the size
            // does, so the file ends with hits.
            if (line == 1 || line == 200000 || big.size() + filler.size() >= (40 << 20)) {
                big += sjisLine;
                expected << QStringLiteral("big.txt:%1:10").arg(line);
            } else if (big.size() < piece && big.size() + filler.size() > piece - 3) {
                // The word's bytes begin 3 before the piece's end and end 3 after it.
                const qsizetype before = piece - 3 - big.size();
                big += QByteArray(before, 'y') + sjisWord + "z\n";
                expected << QStringLiteral("big.txt:%1:%2").arg(line).arg(before + 1);
            } else {
                big += filler;
            }
        }
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("big.txt")), big));
        // Frees the 40 MiB before the next fixture is built.
        big.clear();
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("long.txt")), "\n" + QByteArray(10 << 20, 'y') + kWord.toUtf8() + "z\n"));
        expected << QStringLiteral("long.txt:2:%1").arg((10 << 20) + 1);
        const Found found = SearchIn(dir.path(), kWord);
        QCOMPARE(found.places, expected);
        // Neither file draws a note: their size and their line length stay within what is
        // searched.
        QCOMPARE(found.notes, QStringList());
        // The long file's hit is the last one, because the expected list orders big.txt before
        // long.txt.
        const Hit& longHit = found.hits.back();
        // The shown line is cut around the hit to under 300 characters and begins with an
        // ellipsis. start and length still point at the word within the cut text.
        QVERIFY2(longHit.text.size() < 300, qPrintable(QString::number(longHit.text.size())));
        QCOMPARE(longHit.text.mid(longHit.start, longHit.length), kWord);
        QVERIFY(longHit.text.startsWith(QStringLiteral("…y")));
    }

    // Stopped on its way, a search tells of nothing more and ends.
    void stopping()
    {
        RemovableTemporaryDir dir;
        // Makes 300 files, 000.txt to 299.txt, each with one hit, so a search that is not stopped
        // would report many more than one.
        for (int i = 0; i < 300; ++i)
            QVERIFY(WriteFile(dir.filePath(QStringLiteral("%1.txt").arg(i, 3, 10, QLatin1Char('0'))), kLine.toUtf8()));
        // Search is given a pointer to this flag, and the callback sets it on the first report.
        std::atomic<bool> stop = false;
        Request request;
        request.folder = dir.path();
        request.word = kWord;
        int told = 0;
        const Summary summary = Search(request, [&](FileReport&&) {
            ++told;
            stop = true;
        }, &stop);
        QVERIFY(summary.stopped);
        // Once the flag is set, no further report arrives, and the summary counts only the one hit
        // that was reported.
        QCOMPARE(told, 1);
        QCOMPARE(summary.hits, qint64(1));
    }

    void wordOrFolderThatCannotBeSearched()
    {
        RemovableTemporaryDir dir;
        // A word of blanks alone is refused as empty, and a word holding a line break is refused
        // for that; neither is searched.
        QCOMPARE(SearchIn(dir.path(), QStringLiteral(" \t")).summary.wordFault, Word::Fault::Empty);
        QCOMPARE(SearchIn(dir.path(), QStringLiteral("a\nb")).summary.wordFault, Word::Fault::LineBreak);
        const Found missing = SearchIn(dir.filePath(QStringLiteral("missing")), kWord);
        // A missing folder gives a summary that did not run, with the folder's error as text.
        QVERIFY(!missing.summary.ran());
        QVERIFY(!missing.summary.folderError.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFolderSearch)
#include "tst_folder_search.moc"
