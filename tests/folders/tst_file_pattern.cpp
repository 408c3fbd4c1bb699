// The file list's name pattern.

#include "folders/file_pattern.h"

#include <QTest>

class TestFilePattern : public QObject {
    Q_OBJECT

private slots:
    // Rows feed matches(): pieces are split on ';' and compared with case ignored on both sides,
    // and a '*.ext' piece is checked against the text after the name's last dot, so "a.txt.bak"
    // fails "*.txt" while "a.b.txt" passes.
    void matches_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");

        const QString designed = QStringLiteral("*.htm;*.html;*.txt");
        QTest::newRow("first piece") << designed << "index.htm" << true;
        QTest::newRow("last piece") << designed << "note.txt" << true;
        QTest::newRow("letter case ignored") << designed << "INDEX.HtMl" << true;
        QTest::newRow("pattern case ignored") << "*.HTM" << "a.htm" << true;
        QTest::newRow("other type") << designed << "style.css" << false;
        QTest::newRow("longer extension") << designed << "a.html5" << false;
        QTest::newRow("only the last dot counts") << designed << "a.txt.bak" << false;
        QTest::newRow("several dots") << designed << "a.b.txt" << true;
        QTest::newRow("no extension, no piece for it") << designed << "README" << false;
        // A "*." piece takes names with nothing after a last dot: "README", which has no dot, and
        // "odd." both pass, while "a.htm" fails.
        QTest::newRow("'*.' takes a name without a dot") << "*.htm;*." << "README" << true;
        QTest::newRow("'*.' takes a name ending in a dot") << "*." << "odd." << true;
        QTest::newRow("'*.' refuses an extension") << "*." << "a.htm" << false;
        QTest::newRow("Japanese extension") << QString::fromUtf8("*.テキスト")
                                            << QString::fromUtf8("メモ.テキスト") << true;
        // A piece with a wildcard before its dot or a second dot of its own still matches, as
        // "a?c.*" takes "abc.log" and "*.tar.gz" takes "x.TAR.GZ".
        QTest::newRow("wildcard piece") << "a?c.*;*.txt" << "abc.log" << true;
        QTest::newRow("wildcard piece refuses") << "a?c.*" << "abbc.log" << false;
        QTest::newRow("dotted extension piece") << "*.tar.gz" << "x.TAR.GZ" << true;
        // "*.*" takes even a name with no dot, while an empty pattern takes no name at all.
        QTest::newRow("all files") << "*.*" << "README" << true;
        QTest::newRow("empty pattern") << "" << "a.txt" << false;
    }

    void matches()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, name);
        QFETCH(bool, expected);
        // Each row builds its own FilePattern, so no state is carried from one row to the next.
        QCOMPARE(FilePattern(pattern).Matches(name), expected);
    }

    void largestPattern()
    {
        // The largest extension table the profile can hold: 32,767 pieces.
        QStringList pieces;
        for (int i = 0; i < 32767; ++i)
            pieces << QStringLiteral("*.e%1").arg(i);
        const FilePattern pattern(pieces.join(u';'));
        QVERIFY(pattern.Matches(QStringLiteral("a.e0")));
        QVERIFY(pattern.Matches(QStringLiteral("a.E32766")));
        QVERIFY(pattern.Matches(QStringLiteral("a.e16000")));
        // The loop's pieces run e0 through e32766, so e32767 is one past the last; "E32766" checks
        // that case is ignored at the far end of the table too.
        QVERIFY(!pattern.Matches(QStringLiteral("a.e32767")));
        QVERIFY(!pattern.Matches(QStringLiteral("a.txt")));
    }
};

QTEST_GUILESS_MAIN(TestFilePattern)
#include "tst_file_pattern.moc"
