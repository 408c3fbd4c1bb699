// Paths of the file system held as text: every byte comes back, and names show legibly.

#include "legacy_names.h"
#include "platform/paths/native_path.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Neither array is valid UTF-8, so each row and check built on them expects text that holds raw
// bytes.
const QByteArray kSjisMemo("\x89\xef\x8b\x63\x83\x81\x83\x82.txt");  // 会議メモ.txt in Shift_JIS
const QByteArray kSjisHyouji("\x95\x5c\x8e\xa6.txt");               // 表示.txt: 表 ends in "\"

}  // namespace

class TestNativePath : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a byte path with whether it is valid UTF-8; the rows marked false cover
    // several ways a sequence fails to decode, from a lone byte to an overlong form, an encoded
    // surrogate and a code point past the top of Unicode.
    void everyByteComesBack_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8");
        // The empty array counts as UTF-8 and must map to an empty text and back again.
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("ASCII") << QByteArray("/home/u/a b.htm") << true;
        QTest::newRow("UTF-8 Japanese") << QString::fromUtf8("/home/u/会議メモ.txt").toUtf8() << true;
        QTest::newRow("UTF-8 outside the BMP") << QByteArray("\xf0\x9f\x98\x80.txt") << true;
        // U+FFFD written as real UTF-8 is ordinary text, so it must not be mistaken for a byte
        // that failed to decode.
        QTest::newRow("UTF-8 name holding U+FFFD") << QByteArray("\xef\xbf\xbd.txt") << true;
        QTest::newRow("Shift_JIS") << QByteArray("/home/u/") + kSjisMemo << false;
        QTest::newRow("Shift_JIS with a backslash byte") << kSjisHyouji << false;
        QTest::newRow("a byte that is never UTF-8") << QByteArray("\xff") << false;
        QTest::newRow("a continuation byte alone") << QByteArray("a\x80z") << false;
        QTest::newRow("a sequence cut short") << QByteArray("\xe3\x81") << false;
        QTest::newRow("an overlong slash") << QByteArray("\xc0\xaf") << false;
        QTest::newRow("an encoded surrogate") << QByteArray("\xed\xa0\x80") << false;
        QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false;
        // These four bytes are not UTF-8 themselves, so they are kept raw; the round trip must
        // still return all four and not the shorter bytes whose text they spell.
        QTest::newRow("raw bytes that spell UTF-8 of a raw byte's text")
            << QByteArray("\xed\xb2\x82\x82") << false;
    }

    // The round trip is checked for every row; only rows that are UTF-8 must also match plain
    // decoding, since raw bytes have no such text.
    void everyByteComesBack()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8);
        const QString text = TextOfNative(bytes);
        // The expected value is wrapped in an optional, so a nullopt result fails the comparison.
        QCOMPARE(NativeOfText(text), std::optional<QByteArray>(bytes));
        // HoldsRawBytes must be true exactly for the rows that are not UTF-8.
        QCOMPARE(HoldsRawBytes(text), !utf8);
        if (utf8)
            QCOMPARE(text, QString::fromUtf8(bytes));
    }

    void namesThatLookAlikeStayApart()
    {
        // Shift_JIS bytes and the UTF-8 name they read as; bytes that are not CP932 and the
        // UTF-8 name of the replacement character they show as.
        const QString memo = QString::fromUtf8("会議メモ.txt");
        QVERIFY(TextOfNative(kSjisMemo) != memo);
        QCOMPARE(LegibleName(TextOfNative(kSjisMemo)), memo);
        const QByteArray notCp932("\x82\xff.txt");
        const QString replaced = QString::fromUtf8("\xef\xbf\xbd\xef\xbf\xbd.txt");
        QVERIFY(TextOfNative(notCp932) != replaced);
        // Two undecodable bytes show as two U+FFFD, yet the underlying text still differs from the
        // real UTF-8 name of those characters.
        QCOMPARE(LegibleName(TextOfNative(notCp932)), replaced);
    }

    // NativeOfText gives nullopt for text that no byte sequence could have produced, while
    // LegibleText shows such a lone surrogate as U+FFFD instead of failing.
    void textsThatNameNoBytes()
    {
        QCOMPARE(NativeOfText(u"a\xD800z"), std::nullopt);   // a high surrogate alone
        QCOMPARE(NativeOfText(u"a\xDC10z"), std::nullopt);   // a low one below the raw bytes
        // A proper surrogate pair is valid and comes out as its four UTF-8 bytes.
        QCOMPARE(NativeOfText(QString::fromUtf8("😀")), std::optional<QByteArray>("\xf0\x9f\x98\x80"));
        QCOMPARE(LegibleText(u"a\xD800z"), QString::fromUtf8("a\xef\xbf\xbdz"));
    }

    // Rows map a text, often built from raw bytes by the raw helper, to what LegibleText shows for
    // it.
    void legible_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const auto raw = [](const QByteArray& bytes) { return TextOfNative(bytes); };
        QTest::newRow("UTF-8 unchanged") << QString::fromUtf8("会議 #1.htm") << QString::fromUtf8("会議 #1.htm");
        QTest::newRow("Shift_JIS name") << raw(kSjisMemo) << QString::fromUtf8("会議メモ.txt");
        // The second byte of 表 is an ASCII backslash; the expected name shows it read as part of
        // the character, not as a separator.
        QTest::newRow("second bytes in ASCII") << raw(kSjisHyouji) << QString::fromUtf8("表示.txt");
        QTest::newRow("half-width katakana") << raw("\xb1\xb2.txt") << QString::fromUtf8("ｱｲ.txt");
        QTest::newRow("CP932's own characters") << raw("\x87\x40\x81\x60") << QString::fromUtf8("①～");
        QTest::newRow("not CP932") << raw("a\x82\xff.txt") << QString::fromUtf8("a\xef\xbf\xbd\xef\xbf\xbd.txt");
        // Raw bytes inside ordinary UTF-8 text are converted in place, and the text around them is
        // left as it is.
        QTest::newRow("a path in a message")
            << QString::fromUtf8("ファイル /tmp/") + raw(kSjisMemo) + QString::fromUtf8(" は存在しません")
            << QString::fromUtf8("ファイル /tmp/会議メモ.txt は存在しません");
        // Both the folder and the file name are raw, with the slashes between them kept as they
        // are.
        QTest::newRow("Shift_JIS folder and name") << raw("/\x8e\x91\x97\xbf/" + kSjisHyouji)
                                                   << QString::fromUtf8("/資料/表示.txt");
    }

    void legible()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(LegibleText(text), shown);
    }

    void legibleNameTriesTheWholeName()
    {
        // ｱﾃｩ in Shift_JIS: its last two bytes happen to be UTF-8 for é.
        const QString text = TextOfNative("\xb1\xc3\xa9");
        // The expected text shows the whole name decoded as CP932, not the valid UTF-8 tail kept
        // as é.
        QCOMPARE(LegibleName(text), QString::fromUtf8("ｱﾃｩ"));
    }

    void fileSystemReachedByTheBytes()
    {
        // A folder that is not UTF-8, files in it whose names look alike, and a link to the folder.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // canonicalPath resolves any link in the temporary path, so the expected paths match what
        // CanonicalPath returns.
        const QString root = QDir(dir.path()).canonicalPath();
        const QString folder = MakeLegacyFolder(root);
        QVERIFY(!folder.isEmpty());
        QVERIFY(MakeLegacyNames(folder));
        QVERIFY(::symlink(kLegacyFolder.constData(), (root.toUtf8() + "/link").constData()) == 0);

        const std::optional<NativeStatus> shownFolder = StatusOf(folder);
        QVERIFY(shownFolder && shownFolder->folder && !shownFolder->file);
        for (const LegacyName& name : LegacyNames()) {
            const std::optional<NativeStatus> status = StatusOf(folder + u'/' + name.text());
            QVERIFY2(status && status->file, qPrintable(name.shown));
            QCOMPARE(status->size, qint64(name.content.size()));
            QVERIFY(status->modified.isValid());
            // The path passes through the link and back up with .., so CanonicalPath must resolve
            // both to reach the real folder.
            QCOMPARE(CanonicalPath(root + QStringLiteral("/link/../link/") + name.text()),
                     folder + u'/' + name.text());
        }
        // A missing file gives nullopt from StatusOf and an empty string from CanonicalPath; an
        // empty path gives nullopt.
        QCOMPARE(StatusOf(folder + QStringLiteral("/none.txt")), std::nullopt);
        QCOMPARE(CanonicalPath(folder + QStringLiteral("/none.txt")), QString());
        QCOMPARE(StatusOf(QString()), std::nullopt);
    }
};

// QTEST_APPLESS_MAIN runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestNativePath)
#include "tst_native_path.moc"
