// A page's source read from its file and decoded as the view decoded the page.

#include "fixture_files.h"
#include "legacy_names.h"
#include "platform/browser/page_source.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

}  // namespace

class TestPageSource : public QObject {
    Q_OBJECT

private slots:
    void decodedAsTheViewDecodedIt_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");  // as the engine names it
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decodedFrom");

        // Second bytes that are a backslash or a bracket in ASCII, and a wave dash as the desktop writes it.
        const QString page = QString::fromUtf8("<html><body><p>表示、ソフト、能力、予定表～。</p>\r\n<p>次</p></body></html>");
        QTest::newRow("Shift_JIS") << Encoded("Shift_JIS", page) << "Shift_JIS" << page << "Shift_JIS";
        QTest::newRow("EUC-JP") << Encoded("EUC-JP", page) << "EUC-JP" << page << "EUC-JP";
        QTest::newRow("ISO-2022-JP") << Encoded("ISO-2022-JP", page) << "ISO-2022-JP" << page << "ISO-2022-JP";
        QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF") + page.toUtf8() << "UTF-8" << page << "UTF-8";
        // Where the reader chose an encoding over the file's mark, the engine never saw the mark.
        QTest::newRow("byte-order mark of another encoding") << QByteArray("\xEF\xBB\xBF") + Encoded("Shift_JIS", page)
                                                             << "Shift_JIS" << page << "Shift_JIS";
        QTest::newRow("UTF-16LE, zero bytes and all") << Encoded("UTF-16LE", page) << "UTF-16LE" << page << "UTF-16LE";
        QTest::newRow("windows-1252") << QByteArray("caf\xe9") << "windows-1252" << QString::fromUtf8("café") << "windows-1252";
        QTest::newRow("an encoding not known here") << page.toUtf8() << "x-no-such-encoding" << page << "UTF-8";
        QTest::newRow("no encoding given") << page.toUtf8() << "" << page << "UTF-8";
        QTest::newRow("empty file") << QByteArray() << "UTF-8" << QString() << "UTF-8";
    }

    void decodedAsTheViewDecodedIt()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(QString, text);
        QFETCH(QString, decodedFrom);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("page.htm"));
        QVERIFY(WriteFile(path, bytes));

        const PageSource source = SourceOfFile(path, encoding);
        QCOMPARE(source.failure, QString());
        QCOMPARE(source.path, path);
        QCOMPARE(source.text, text);
        QCOMPARE(source.encoding, decodedFrom);
    }

    // A file whose name is not UTF-8 is read by its own bytes, never the file of a look-alike name.
    void nameThatIsNotUtf8()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(MakeLegacyNames(dir.path()));
        for (const LegacyName& name : LegacyNames()) {
            const PageSource source = SourceOfFile(dir.path() + u'/' + name.text(), QStringLiteral("UTF-8"));
            QCOMPARE(source.failure, QString());
            QCOMPARE(source.text, QString::fromLatin1(name.content));
        }
        for (const LegacyName& name : LegacyNames())
            RemoveNative(dir.path(), name.bytes);
    }

    void noSourceToShow_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("told");
        QTest::newRow("gone") << "gone" << "ファイル %1 は存在しません";
        QTest::newRow("a folder") << "folder" << "ファイル %1 は存在しません";
        QTest::newRow("a picture") << "picture" << "ファイル %1 はテキストではないため、ソースを表示できません";
        QTest::newRow("larger than shown") << "large" << "ファイル %1 は大きすぎるため、ソースを表示できません";
    }

    void noSourceToShow()
    {
        QFETCH(QString, what);
        QFETCH(QString, told);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("page.htm"));
        if (what == u"folder") {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("page.htm")));
        } else if (what != u"gone") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (what == u"picture")
                file.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
            else
                QVERIFY(file.resize(kLargestSource + 1));  // sparse: takes no room on the disk
        }
        const PageSource source = SourceOfFile(path, QStringLiteral("UTF-8"));
        QCOMPARE(source.failure, told.arg(path));
        QCOMPARE(source.text, QString());
    }
};

QTEST_MAIN(TestPageSource)
#include "tst_page_source.moc"
