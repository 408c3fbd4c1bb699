// The profile format as ReadIni and WriteIni see it: what a read finds, what a write changes, and
// the bytes that it must leave alone.

#include "platform/paths/native_path.h"
#include "settings/profile_io.h"
#include "settings/pub_mod.h"
#include "fixture_files.h"

#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// TestProfileFile drives the profile through PubMod's ReadIni and WriteIni, and through
// profile::ProfileFile and profile::io directly where a case needs a WriteResult, the write lock
// or a Stamp; every case that uses sorvy.ini first writes or removes it, because all cases share
// one directory.
class TestProfileFile : public QObject {
    Q_OBJECT

private slots:
    void readFindsValue_data();
    void readFindsValue();
    void readGivesLongValuesWhole_data();
    void readGivesLongValuesWhole();
    void writeChangesOnlyItsKey_data();
    void writeChangesOnlyItsKey();
    void writeRefusesWhatTheFormatCannotHold_data();
    void writeRefusesWhatTheFormatCannotHold();
    void legacyCp932FileKeepsItsBytes();
    void writtenValueReadsBackInEitherEncoding_data();
    void writtenValueReadsBackInEitherEncoding();
    void twoWritersAtOnceLoseNothing();
    void writerThatCannotGetItsTurnFails();
    void movingToUtf8KeepsEveryByte_data();
    void movingToUtf8KeepsEveryByte();
    void everyReadSeesTheFileAsItIsNow_data();
    void everyReadSeesTheFileAsItIsNow();
    void stampVouchesOnlyForSettledFiles_data();
    void stampVouchesOnlyForSettledFiles();

private:
    // One directory serves the whole run; QTemporaryDir removes it when the test object goes away.
    QTemporaryDir dir_;
    // The tests build PubMod from dir_.path() and then look at this file, so the name must be the
    // one PubMod reads and writes.
    QString ProfilePath() const { return dir_.filePath(QStringLiteral("sorvy.ini")); }
};

// The rows pin down the lookup rules: letter case is ignored in section and key names, full-width
// letters included; blanks and tabs are trimmed; one matching pair of quotes is removed; ';' lines
// are comments; and the first matching section and key win.
void TestProfileFile::readFindsValue_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");  // the default is always "dflt"

    const QString dflt = QStringLiteral("dflt");
    // With fileExists false the content is never written, so an empty array stands in the row.
    QTest::newRow("no file") << false << QByteArray() << "A" << "x" << dflt;
    QTest::newRow("missing section") << true << QByteArray("[B]\r\nx=1\r\n") << "A" << "x" << dflt;
    QTest::newRow("missing key") << true << QByteArray("[A]\r\ny=1\r\n") << "A" << "x" << dflt;
    // Case is ignored on both names: "[extension]" and "nUMext" match "Extension" and "NumExt".
    QTest::newRow("names in other letter case") << true << QByteArray("[extension]\r\nnUMext=7\r\n") << "Extension"
                                                << "NumExt" << "7";
    QTest::newRow("full-width names in other letter case")
        << true << QString("[Ｅｘｔ]\r\nＫｅｙ=v\r\n").toUtf8() << QString("ｅｘｔ") << QString("ｋｅｙ") << "v";
    QTest::newRow("blanks and tabs around key and value")
        << true << QByteArray("[A]\r\n \t x \t= \t 5 \t\r\n") << "A" << "x" << "5";
    QTest::newRow("blanks inside the value kept") << true << QByteArray("[A]\r\nx=a  b\r\n") << "A" << "x" << "a  b";
    QTest::newRow("equals sign inside the value") << true << QByteArray("[A]\r\nx=a=b\r\n") << "A" << "x" << "a=b";
    QTest::newRow("double quotes removed") << true << QByteArray("[A]\r\nx=\"a b\"\r\n") << "A" << "x" << "a b";
    QTest::newRow("single quotes removed") << true << QByteArray("[A]\r\nx='a'\r\n") << "A" << "x" << "a";
    // Only the outer pair is taken off: ""a"" gives "a" with its inner quotes.
    QTest::newRow("only one pair of quotes removed") << true << QByteArray("[A]\r\nx=\"\"a\"\"\r\n") << "A" << "x"
                                                     << "\"a\"";
    QTest::newRow("unmatched quotes kept") << true << QByteArray("[A]\r\nx=\"a'\r\n") << "A" << "x" << "\"a'";
    QTest::newRow("lone quote kept") << true << QByteArray("[A]\r\nx=\"\r\n") << "A" << "x" << "\"";
    // Blanks are trimmed again once the quotes are gone: "  a  " gives "a".
    QTest::newRow("blanks inside quotes trimmed") << true << QByteArray("[A]\r\nx=\"  a  \"\r\n") << "A" << "x" << "a";
    // A key that is present but empty gives "", so it is told apart from a missing key, which
    // gives the default.
    QTest::newRow("empty value is not the default") << true << QByteArray("[A]\r\nx=\r\n") << "A" << "x" << "";
    // The U+3000 on either side is not trimmed the way blanks and tabs are.
    QTest::newRow("ideographic blanks kept")
        << true << QString("[A]\r\nx=\u3000a\u3000\r\n").toUtf8() << "A" << "x" << QString("\u3000a\u3000");
    QTest::newRow("comment") << true << QByteArray("[A]\r\n;x=1\r\n") << "A" << "x" << dflt;
    QTest::newRow("comment after blanks") << true << QByteArray("[A]\r\n \t;x=1\r\n") << "A" << "x" << dflt;
    QTest::newRow("line without equals is not a key") << true << QByteArray("[A]\r\nx\r\n") << "A" << "x" << dflt;
    QTest::newRow("first of two equal keys wins") << true << QByteArray("[A]\r\nx=1\r\nX=2\r\n") << "A" << "x" << "1";
    // Lookup stops at the first section named A in any case, so y under the later [a] is not
    // found.
    QTest::newRow("second of two equal sections not searched")
        << true << QByteArray("[A]\r\nx=1\r\n[B]\r\n[a]\r\ny=2\r\n") << "A" << "y" << dflt;
    QTest::newRow("key before any section") << true << QByteArray("x=1\r\n[A]\r\n") << "A" << "x" << dflt;
    // A header without its "]" still opens section A.
    QTest::newRow("header without its closing bracket") << true << QByteArray("[A\r\nx=1\r\n") << "A" << "x" << "1";
    // "[B" still ends section A, so y belongs to no section named A.
    QTest::newRow("keys under an unclosed header not the section above's")
        << true << QByteArray("[A]\r\nx=1\r\n[B\r\ny=2\r\n") << "A" << "y" << dflt;
    QTest::newRow("text after the closing bracket") << true << QByteArray("[A] ; note\r\nx=1\r\n") << "A" << "x"
                                                    << "1";
    QTest::newRow("LF line ends") << true << QByteArray("[A]\nx=1\ny=2\n") << "A" << "y" << "2";
    // Bare CR ends lines too, and the last line needs no line end.
    QTest::newRow("CR line ends") << true << QByteArray("[A]\rx=1\ry=2") << "A" << "y" << "2";
    QTest::newRow("mixed line ends") << true << QByteArray("[A]\r\nx=1\ny=2\rz=3") << "A" << "z" << "3";
    // The byte order mark is skipped, so the first header is still seen.
    QTest::newRow("UTF-8 byte order mark") << true << QByteArray("\xEF\xBB\xBF[A]\r\nx=1\r\n") << "A" << "x" << "1";
    // In CP932 "‐" ends in the byte of "]" and "ソ" and "表" in the byte of "\".
    QTest::newRow("CP932 second bytes that look like brackets")
        << true << Encoded("windows-31j", QString("[設定‐A]\r\nソフト=表示\r\n")) << QString("設定‐A") << QString("ソフト")
        << QString("表示");
}

void TestProfileFile::readFindsValue()
{
    QFETCH(bool, fileExists);
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    // Removing first means no row reads what the row before it left behind.
    QFile::remove(ProfilePath());
    if (fileExists)
        QVERIFY(WriteFile(ProfilePath(), content));
    PubMod pub(dir_.path());
    QCOMPARE(pub.ReadIni(section, key, QStringLiteral("dflt")), expected);
    QCOMPARE(QFile::exists(ProfilePath()), fileExists);  // reading never creates the file
}

// The cut of the desktop's service to 254 bytes would only lose what a save stored whole: 84
// Japanese characters in UTF-8 are enough to lose an editor's path.
void TestProfileFile::readGivesLongValuesWhole_data()
{
    QTest::addColumn<bool>("cp932");
    QTest::addColumn<QString>("value");

    // 300 ASCII bytes and 100 characters of three bytes each (300 bytes) both pass 254 bytes; 70
    // four-byte characters make 280 bytes.
    QTest::newRow("UTF-8, 300 ASCII letters") << false << QString(300, u'a');
    QTest::newRow("UTF-8, 100 three-byte characters") << false << QString("あ").repeated(100);
    QTest::newRow("UTF-8, 70 four-byte characters") << false << QString("😀").repeated(70);
    // 100,000 three-byte characters make a value of 300,000 bytes.
    QTest::newRow("UTF-8, 100,000 characters") << false << QString("ア").repeated(100000);
    // CP932 gives 400 bytes for 200 two-byte characters and 300 bytes for 300 half-width katakana.
    QTest::newRow("CP932, 200 two-byte characters") << true << QString("あ").repeated(200);
    QTest::newRow("CP932, 300 half-width katakana") << true << QString("ｱ").repeated(300);
}

void TestProfileFile::readGivesLongValuesWhole()
{
    QFETCH(bool, cp932);
    QFETCH(QString, value);

    const QString text = QStringLiteral("[A]\r\nx=") + value + QStringLiteral("\r\n");
    // The row chooses the encoding of the whole file, and ReadIni must tell which one it is from
    // the bytes alone.
    QVERIFY(WriteFile(ProfilePath(), cp932 ? Encoded("windows-31j", text) : text.toUtf8()));
    PubMod pub(dir_.path());
    // The default is a null QString, so a failed read shows up as an empty value.
    QCOMPARE(pub.ReadIni(QStringLiteral("A"), QStringLiteral("x"), QString()), value);
}

// Each row gives the whole file before and after, so comparing bytes checks that every other line,
// the line-end style, the byte order mark and the spelling of names are kept.
void TestProfileFile::writeChangesOnlyItsKey_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // A file that does not exist yet gets CRLF line ends, as the empty file does in the next row.
    QTest::newRow("new file gets CRLF") << false << QByteArray() << "Extension" << "NumExt" << "3"
                                        << QByteArray("[Extension]\r\nNumExt=3\r\n");
    QTest::newRow("empty file") << true << QByteArray() << "A" << "x" << "1" << QByteArray("[A]\r\nx=1\r\n");
    // The blanks before the key, its spelling and the blank before "=" are kept; everything after
    // "=" is replaced, so " 1 " becomes "3" with no blank.
    QTest::newRow("key replaced in place, its spelling kept")
        << true << QByteArray("[extension]\r\n  numExt = 1 \r\nNext=x\r\n") << "Extension" << "NumExt" << "3"
        << QByteArray("[extension]\r\n  numExt =3\r\nNext=x\r\n");
    QTest::newRow("first of two equal keys replaced")
        << true << QByteArray("[A]\r\nx=1\r\nX=2\r\n") << "A" << "x" << "9" << QByteArray("[A]\r\nx=9\r\nX=2\r\n");
    // The value goes in byte for byte: quotes, tab and blanks at both ends, with nothing added or
    // trimmed.
    QTest::newRow("value written whole") << true << QByteArray("[A]\r\nx=1\r\n") << "A" << "x"
                                         << " \"a\"\t" + QString(300, u'b') + "  "
                                         << "[A]\r\nx= \"a\"\t" + QByteArray(300, 'b') + "  \r\n";
    // The new key goes right after the section's last key line, ahead of the blank line and
    // comment that follow it, and it takes the file's LF line ends.
    QTest::newRow("new key after the last key line, LF kept")
        << true << QByteArray("[A]\nx=1\n\n; note\n[B]\ny=2\n") << "A" << "z" << "3"
        << QByteArray("[A]\nx=1\nz=3\n\n; note\n[B]\ny=2\n");
    // ";y=2" is a comment and not a key line, so z goes after x=1 and before the comment.
    QTest::newRow("comment holding an equals sign is no key line")
        << true << QByteArray("[A]\r\nx=1\r\n;y=2\r\n") << "A" << "z" << "3"
        << QByteArray("[A]\r\nx=1\r\nz=3\r\n;y=2\r\n");
    // When the section has no key lines, the new key goes straight after its header.
    QTest::newRow("new key right after a header without keys")
        << true << QByteArray("[A]\r\n; note\r\n[B]\r\n") << "A" << "z" << "3"
        << QByteArray("[A]\r\nz=3\r\n; note\r\n[B]\r\n");
    // Writing follows the read rule: only the first section named A takes the key, although [a]
    // already holds a y.
    QTest::newRow("new key into the first of two equal sections")
        << true << QByteArray("[A]\r\nx=1\r\n[B]\r\n[a]\r\ny=2\r\n") << "A" << "y" << "3"
        << QByteArray("[A]\r\nx=1\r\ny=3\r\n[B]\r\n[a]\r\ny=2\r\n");
    // The missing line end is added to "x=1" before the new line, in the CRLF the file uses.
    QTest::newRow("last key line without a line end") << true << QByteArray("[A]\r\nx=1") << "A" << "z" << "3"
                                                       << QByteArray("[A]\r\nx=1\r\nz=3\r\n");
    // A section that is not in the file is added at the end, after a line end is put on "y=2".
    QTest::newRow("missing section goes at the end") << true << QByteArray("; top\r\n[B]\r\ny=2") << "A" << "z"
                                                     << "3" << QByteArray("; top\r\n[B]\r\ny=2\r\n[A]\r\nz=3\r\n");
    QTest::newRow("CR line ends kept") << true << QByteArray("[A]\rx=1\r[B]\r") << "A" << "z" << "3"
                                       << QByteArray("[A]\rx=1\rz=3\r[B]\r");
    QTest::newRow("key under a header without its closing bracket")
        << true << QByteArray("[A\r\nx=1\r\n[B]\r\n") << "A" << "x" << "2" << QByteArray("[A\r\nx=2\r\n[B]\r\n");
    QTest::newRow("byte order mark kept") << true << QByteArray("\xEF\xBB\xBF[A]\r\nx=1\r\n") << "A" << "x" << "2"
                                          << QByteArray("\xEF\xBB\xBF[A]\r\nx=2\r\n");
    // Lines that are neither headers nor keys keep their bytes, and so does the unevenly spaced x
    // line, because only y changes.
    QTest::newRow("unknown lines kept byte for byte")
        << true << QByteArray("junk\r\n[A]\r\n\t; c = d\r\nodd line\r\n  x  =  1  \r\n[Z]\r\nq=\"r\"\r\n\r\n")
        << "A" << "y" << "2"
        << QByteArray("junk\r\n[A]\r\n\t; c = d\r\nodd line\r\n  x  =  1  \r\ny=2\r\n[Z]\r\nq=\"r\"\r\n\r\n");
}

void TestProfileFile::writeChangesOnlyItsKey()
{
    QFETCH(bool, fileExists);
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    QFile::remove(ProfilePath());
    if (fileExists)
        QVERIFY(WriteFile(ProfilePath(), before));
    PubMod pub(dir_.path());
    // WriteIni returns 1 for a stored value; the refusal cases below expect 0.
    QCOMPARE(pub.WriteIni(section, key, value), 1);
    QCOMPARE(ReadFile(ProfilePath()), after);
}

// Each row holds something the format cannot carry: a line break would start a new line, "=" in a
// key would move the split, ";" opening a key would make a comment, and "]" would end the header
// early.
void TestProfileFile::writeRefusesWhatTheFormatCannotHold_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("line feed in the value") << "A" << "x" << "1\nB=2";
    QTest::newRow("carriage return in the value") << "A" << "x" << "1\r";
    QTest::newRow("equals sign in the key") << "A" << "x=y" << "1";
    QTest::newRow("comment mark opening the key") << "A" << ";x" << "1";
    QTest::newRow("closing bracket in the section") << "A]" << "x" << "1";
    // A name from the file system whose bytes are not UTF-8 has no characters to be written as.
    QTest::newRow("bytes that are not UTF-8 in the value") << "A" << "x" << TextOfNative("/opt/\x8e\x91\x97\xbf/ed");
}

void TestProfileFile::writeRefusesWhatTheFormatCannotHold()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);

    const QByteArray before("[A]\r\nx=0\r\n");
    QVERIFY(WriteFile(ProfilePath(), before));
    PubMod pub(dir_.path());
    // A refused write returns 0 and leaves every byte as it was, x=0 included.
    QCOMPARE(pub.WriteIni(section, key, value), 0);
    QCOMPARE(ReadFile(ProfilePath()), before);
}

void TestProfileFile::legacyCp932FileKeepsItsBytes()
{
    // "ⅰ" has two codes in CP932 (0xEEEF and 0xFA40), and 0x80 is no character at all: only a
    // writer that keeps the bytes of the lines it does not change gives them back as they were.
    const QByteArray head = Encoded("windows-31j", QString("; 表示‐ソフト\r\n[Extension]\r\nNumExt=1\r\nExt0=1,htm\r\n"));
    // These bytes are written raw because encoding text could never produce them.
    const QByteArray oddComment = QByteArray("; \xEE\xEF \x80\r\n");
    const QByteArray entry = Encoded("windows-31j", QString("Ext1=0,テキスト\r\n"));
    const QByteArray tail = Encoded("windows-31j", QString("[Plug-In]\r\nHTMLEditor=C:\\エディタ\\ed.exe\r\n"));
    // The file is built from pieces, so the expected bytes after the write can be put together
    // from the same pieces.
    QVERIFY(WriteFile(ProfilePath(), head + oddComment + entry + tail));

    PubMod pub(dir_.path());
    // 0x80 makes the file invalid UTF-8, so reads take it as CP932 and the katakana come back.
    QCOMPARE(pub.ReadIni("Extension", "Ext1", ""), QString("0,テキスト"));
    QCOMPARE(pub.ReadIni("Plug-In", "HTMLEditor", ""), QString("C:\\エディタ\\ed.exe"));

    QCOMPARE(pub.WriteIni("Extension", "Ext1", QString("1,ソース")), 1);
    // Only the Ext1 line is new, and it is encoded in CP932 because every character of "1,ソース" has
    // a CP932 code; the odd comment's bytes come back unchanged.
    const QByteArray stillCp932 = head + oddComment + Encoded("windows-31j", QString("Ext1=1,ソース\r\n")) + tail;
    QCOMPARE(ReadFile(ProfilePath()), stillCp932);
    QCOMPARE(pub.ReadIni("Extension", "Ext1", ""), QString("1,ソース"));
}

// The file's encoding is told from its bytes at every read: valid UTF-8 is UTF-8, anything else
// CP932. Whatever a write leaves must read back as written, and the lines it did not touch as
// they read before, so a write never leaves a file that the next read takes for the other one.
void TestProfileFile::writtenValueReadsBackInEitherEncoding_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("otherKey");
    QTest::addColumn<QString>("otherValue");  // what it read before and must still read
    // Whether the bytes left after the write are expected to be invalid UTF-8, and so read as
    // CP932 next time.
    QTest::addColumn<bool>("staysCp932");

    // 表 is 0x95 0x5C in Shift_JIS, never UTF-8; ﾊｲ is 0xCA 0xB2, which is also the UTF-8 of ʲ.
    const QString hai = QString::fromUtf8("ﾊｲ");
    // With the only Shift_JIS line replaced, the file becomes valid UTF-8; had ﾊｲ gone in as 0xCA
    // 0xB2, the next read would give ʲ, so it must be written in UTF-8.
    QTest::newRow("last Shift_JIS line replaced by half-width kana")
        << QByteArray("[S]\r\nK=\x95\x5c\r\nL=plain\r\n") << "S" << "K" << hai << "L" << "plain" << false;
    // L keeps the file invalid UTF-8, so it stays CP932, ﾊｲ goes in as CP932 bytes and L still
    // reads 表.
    QTest::newRow("half-width kana beside a line that stays Shift_JIS")
        << QByteArray("[S]\r\nK=\x95\x5c\r\nL=\x95\x5c\r\n") << "S" << "K" << hai << "L" << QString::fromUtf8("表") << true;
    // Under CP932, Editor's bytes 0xCA 0xB2 read as ﾊｲ; once K's line goes, the file would turn
    // UTF-8 and read ʲ, so the write must rewrite Editor's line in UTF-8 as well.
    QTest::newRow("path in a half-width folder kept when the last Shift_JIS line goes")
        << QByteArray("[S]\r\nEditor=/opt/\xca\xb2/ed\r\nK=\x95\x5c\r\n") << "S" << "K" << "/usr/bin/ftp" << "Editor"
        << QString::fromUtf8("/opt/ﾊｲ/ed") << false;
    // The lone 0x80 keeps the file invalid UTF-8 whatever replaces K, so it stays CP932.
    QTest::newRow("Shift_JIS file with a byte that is no character stays Shift_JIS")
        << QByteArray("[S]\r\nK=\x95\x5c\r\n; \x80\r\nL=\x95\x5c\r\n") << "S" << "K" << hai << "L" << QString::fromUtf8("表")
        << true;
    QTest::newRow("half-width kana into a UTF-8 file") << QByteArray("[S]\r\nK=x\r\nL=ｱ\r\n") << "S" << "K" << hai << "L"
                                                       << QString::fromUtf8("ｱ") << false;
    // Qt's CP932 table swaps three control bytes with UTF-8's: a file left with ASCII alone reads
    // them otherwise. The value of v is U+007F in CP932, U+001C in UTF-8.
    QTest::newRow("Shift_JIS file left with ASCII alone, a control byte untouched")
        << QByteArray::fromHex("5b415d0d0a763d1c0d0a6b3d82a00d0a") << "A" << "k" << "x" << "v" << QString(QChar(0x7F))
        << false;
    // 0x81 before "=" is no character and reads as U+001A, which CP932 writes as 0x7F.
    QTest::newRow("key that is no CP932 character rewritten with its own bytes")
        << QByteArray::fromHex("5b020d813d") << QString(QChar(0x02)) << QString(QChar(0x1A)) << "" << QString(QChar(0x1A))
        << "" << true;
}

void TestProfileFile::writtenValueReadsBackInEitherEncoding()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, otherKey);
    QFETCH(QString, otherValue);
    QFETCH(bool, staysCp932);

    QVERIFY(WriteFile(ProfilePath(), before));
    // This first read checks what the row takes for granted about the file before the write.
    QCOMPARE(PubMod(dir_.path()).ReadIni(section, otherKey, "?"), otherValue);
    // The PubMod used for the write is a temporary, so nothing it keeps can carry over into the
    // reads that follow.
    QCOMPARE(PubMod(dir_.path()).WriteIni(section, key, value), 1);
    // A new reader, which knows nothing of what was written, reads what was written.
    PubMod next(dir_.path());
    QCOMPARE(next.ReadIni(section, key, "?"), value);
    QCOMPARE(next.ReadIni(section, otherKey, "?"), otherValue);
    const QByteArray after = ReadFile(ProfilePath());
    // A read takes valid UTF-8 as UTF-8, so the check on the bytes left says which encoding the
    // next read will choose.
    QCOMPARE(!QByteArrayView(after).isValidUtf8(), staysCp932);
}

// Saves by two programs at once each read the file, change their key and replace the file: without
// taking turns, the later replacement drops the key the other one wrote.
void TestProfileFile::twoWritersAtOnceLoseNothing()
{
    // Neither writer touches NumExt; at the end it shows whether a replacement dropped lines it
    // did not write.
    QVERIFY(WriteFile(ProfilePath(), "[Extension]\r\nNumExt=0\r\n"));
    constexpr int kRounds = 30;
    std::vector<pid_t> writers;
    // Two forked children, A and B, at the same time each store 30 keys of their own under Keys,
    // A0 to A29 and B0 to B29.
    for (const char* name : {"A", "B"}) {
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        // The child ends with _exit, so the atexit handlers and stdio buffers it shares with the
        // parent through fork are not run or flushed twice.
        if (pid == 0) {
            PubMod pub(dir_.path());
            int stored = 0;
            // Each successful WriteIni adds 1, so the child exits 0 only when all 30 writes
            // succeeded.
            for (int i = 0; i < kRounds; ++i)
                stored += pub.WriteIni("Keys", QString("%1%2").arg(name).arg(i), QString::number(i));
            ::_exit(stored == kRounds ? 0 : 1);
        }
        writers.push_back(pid);
    }
    for (const pid_t pid : writers) {
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "a writer reported a failure");
    }
    // A new reader checks all 60 keys and lists any that are missing in the failure message.
    PubMod pub(dir_.path());
    QStringList missing;
    for (const char* name : {"A", "B"}) {
        for (int i = 0; i < kRounds; ++i) {
            if (pub.ReadIni("Keys", QString("%1%2").arg(name).arg(i), "-") != QString::number(i))
                missing << QString("%1%2").arg(name).arg(i);
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
    QCOMPARE(pub.ReadIni("Extension", "NumExt", "-"), QString("0"));
}

void TestProfileFile::writerThatCannotGetItsTurnFails()
{
    const QByteArray before("[A]\r\nx=0\r\n");
    QVERIFY(WriteFile(ProfilePath(), before));
    // Another program that saves and does not end: it holds the turn from the start.
    int ready[2];
    // ready carries the holder's report from child to parent; done tells the holder when to let
    // go.
    int done[2];
    QVERIFY(::pipe(ready) == 0 && ::pipe(done) == 0);
    const pid_t holder = ::fork();
    QVERIFY(holder >= 0);
    if (holder == 0) {
        // The lock lives in the child until its _exit, which comes only after something arrives on
        // done.
        profile::io::WriteLock lock;
        const bool taken = !lock.Take(QFile::encodeName(ProfilePath()), 1000).failed();
        char c = taken ? '1' : '0';
        (void)::write(ready[1], &c, 1);
        (void)::read(done[0], &c, 1);  // until the test is done
        ::_exit(0);
    }
    char taken = 0;
    // The parent blocks here, so Put below runs only while the holder has the lock.
    QCOMPARE(::read(ready[0], &taken, 1), ssize_t(1));
    QCOMPARE(taken, '1');

    profile::ProfileFile file;
    // ProfileFile is used directly because the case checks the WriteResult number and description,
    // which WriteIni's return does not give.
    const profile::WriteResult result = file.Put(ProfilePath(), {{"A", "x", "1"}});
    (void)::write(done[1], "x", 1);
    // The holder is released and reaped before any check, so a failing QCOMPARE cannot leave it
    // waiting on done.
    int status = 0;
    ::waitpid(holder, &status, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        ::close(fd);

    // A writer that never gets its turn fails with number 70 and a description naming the file,
    // and does not write without the lock.
    QCOMPARE(result.number, 70);
    QVERIFY2(result.description.startsWith("ファイル " + ProfilePath() + " に書き込めません: "),
             qPrintable(result.description));
    QCOMPARE(ReadFile(ProfilePath()), before);
    // Its turn come, the write goes ahead.
    QCOMPARE(file.Put(ProfilePath(), {{"A", "x", "1"}}).number, 0);
    // With the holder gone, the same ProfileFile object gets the lock and writes.
    QCOMPARE(ReadFile(ProfilePath()), QByteArray("[A]\r\nx=1\r\n"));
}

// A value with a character that CP932 lacks moves the whole file to UTF-8. That is safe only when
// every line's decoded text gives back the bytes that it came from; otherwise the write fails and
// names the first line that would lose bytes.
void TestProfileFile::movingToUtf8KeepsEveryByte_data()
{
    QTest::addColumn<QByteArray>("oddLine");  // between the Extension and the Plug-In sections
    // The WriteResult number expected: 0 when the move to UTF-8 goes ahead, 5 when it is refused.
    QTest::addColumn<int>("number");

    // This line decodes and encodes back to the same bytes, so the move is allowed.
    QTest::newRow("every line plain CP932") << Encoded("windows-31j", QString("; 表示‐ソフト\r\n")) << 0;
    QTest::newRow("Latin-1 comment") << QByteArray("; caf\xE9 au lait\r\n") << 5;
    // "; 設定ファイル" in EUC-JP
    QTest::newRow("EUC-JP line") << QByteArray("; \xC0\xDF\xC4\xEA\xA5\xD5\xA5\xA1\xA5\xA4\xA5\xEB\r\n") << 5;
    // Neither 0x80, a lead byte standing alone, nor 0xEEEF, which decodes to ⅰ and encodes back as
    // 0xFA40, gives back its bytes.
    QTest::newRow("byte that is no character") << QByteArray("; \x80\r\n") << 5;
    QTest::newRow("lead byte without its second byte") << QByteArray("; \x82\r\n") << 5;
    QTest::newRow("second of two codes for one character") << QByteArray("; \xEE\xEF\r\n") << 5;  // ⅰ, also 0xFA40
}

void TestProfileFile::movingToUtf8KeepsEveryByte()
{
    QFETCH(QByteArray, oddLine);
    QFETCH(int, number);

    // head is three lines, so oddLine is the file's fourth line, the one a refusal must name.
    const QByteArray head = Encoded("windows-31j", QString("[Extension]\r\nNumExt=0\r\nExt0=1,テキスト\r\n"));
    const QByteArray tail = Encoded("windows-31j", QString("[Plug-In]\r\nFTP=C:\\転送\\f.exe\r\n"));
    const QByteArray before = head + oddLine + tail;
    QVERIFY(WriteFile(ProfilePath(), before));

    // "−" (U+2212) has no CP932 code.
    profile::ProfileFile file;
    const profile::WriteResult result =
        file.Put(ProfilePath(), {{"Extension", "NumExt", "1"}, {"Extension", "Ext1", QString("1,−")}});
    QCOMPARE(result.number, number);
    if (number == 0) {
        // What is expected is the old text decoded as CP932, with NumExt changed and Ext1 added
        // after Ext0, the last key line of Extension, all encoded as UTF-8.
        QString expected = QStringDecoder("windows-31j").decode(before);
        expected.replace("NumExt=0", "NumExt=1");
        expected.replace(QString("Ext0=1,テキスト\r\n"), QString("Ext0=1,テキスト\r\nExt1=1,−\r\n"));
        QCOMPARE(ReadFile(ProfilePath()), expected.toUtf8());
        PubMod pub(dir_.path());
        // The code that reads the extension list gets both names back from the UTF-8 file.
        QVERIFY(pub.LoadExtList());
        QCOMPARE(pub.ExtList(), (std::vector<QString>{QString("テキスト"), QString("−")}));
        return;
    }
    QVERIFY2(result.description.startsWith("ファイル " + ProfilePath() + " に書き込めません: "),
             qPrintable(result.description));
    // "4 行目" is oddLine's place in the file.
    QVERIFY2(result.description.contains("4 行目"), qPrintable(result.description));
    // A refused move changes nothing: neither of the two changes is stored.
    QCOMPARE(ReadFile(ProfilePath()), before);
}

void TestProfileFile::everyReadSeesTheFileAsItIsNow_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("settled");  // whether the file is older than file times can tell apart
    QTest::addColumn<QString>("expected");

    // Each change is tried on a file old enough to trust its times and on one just written.
    for (const bool settled : {true, false}) {
        const char* const age = settled ? "settled file" : "file just written";
        // Rewritten in place without truncation, the file keeps its inode and its size, so only
        // its content and times differ.
        QTest::addRow("%s rewritten in place, same size", age) << "rewrite" << settled << "2";
        // With atime and mtime put back, only the content and the change time, which utimensat
        // itself moves, show that the file changed.
        QTest::addRow("%s rewritten, modification time put back", age) << "rewrite and restore time" << settled << "2";
        QTest::addRow("%s replaced by a rename", age) << "rename" << settled << "2";
        QTest::addRow("%s removed", age) << "remove" << settled << "dflt";
    }
}

void TestProfileFile::everyReadSeesTheFileAsItIsNow()
{
    QFETCH(QString, change);
    QFETCH(bool, settled);
    QFETCH(QString, expected);

    // When settled, the test waits 100 ms, more than the 50 ms that the stamp rows below accept as
    // settled.
    QVERIFY(WriteFile(ProfilePath(), "[A]\r\nx=1\r\n"));
    if (settled)
        QThread::msleep(100);
    PubMod pub(dir_.path());
    // Two reads come before the change, so the read after it cannot gain from anything the second
    // read kept.
    QCOMPARE(pub.ReadIni("A", "x", "dflt"), QString("1"));
    QCOMPARE(pub.ReadIni("A", "x", "dflt"), QString("1"));

    // The times are taken before the change, so the restore row can put them back.
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(ProfilePath()).constData(), &before), 0);
    if (change == "rewrite" || change == "rewrite and restore time") {
        QFile file(ProfilePath());
        QVERIFY(file.open(QIODevice::ReadWrite));  // no truncation: the inode and size stay
        QCOMPARE(file.write("[A]\r\nx=2\r\n"), qint64(10));
        file.close();
        if (change == "rewrite and restore time") {
            // utimensat sets atime and mtime only; the kernel still moves ctime to the present.
            const timespec times[2] = {before.st_atim, before.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(ProfilePath()).constData(), times, 0), 0);
        }
    } else if (change == "rename") {
        const QString other = dir_.filePath("other.ini");
        QVERIFY(WriteFile(other, "[A]\r\nx=2\r\n"));
        // rename swaps in a new inode under the same name in one step.
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(ProfilePath()).constData()) == 0);
    } else {
        QVERIFY(QFile::remove(ProfilePath()));
    }
    // The same PubMod that read before the change must see the file as it is now in every row.
    QCOMPARE(pub.ReadIni("A", "x", "dflt"), expected);
}

// A kernel with fine-grained file times makes the row above pass even without this rule, so the
// rule is checked on its own: file times from a coarse clock or a whole-second file system.
void TestProfileFile::stampVouchesOnlyForSettledFiles_data()
{
    QTest::addColumn<qint64>("modifiedNs");
    QTest::addColumn<qint64>("changedNs");
    QTest::addColumn<bool>("reliable");

    // Times here are in nanoseconds; ms is one millisecond.
    const qint64 ms = 1000000;
    // The read begins at 1,700,000,000.5 s, half a second past a whole second.
    const qint64 read = 1700000000LL * 1000 * ms + 500 * ms;  // when the read began
    // mtime 100 ms back is not enough when ctime is only 1 ms back: both times must be old enough.
    QTest::newRow("changed 1 ms before the read") << read - 100 * ms << read - 1 * ms << false;
    QTest::newRow("modified 1 ms before the read") << read - 1 * ms << read - 100 * ms << false;
    QTest::newRow("changed 50 ms before the read") << read - 50 * ms << read - 50 * ms << true;
    // A time after the read began never vouches for the file.
    QTest::newRow("changed after the read began") << read + 1 * ms << read + 1 * ms << false;
    // read minus 1.5 s lands on a whole second, like a whole-second file system's times; such a
    // stamp is trusted at 3.5 s back but not at 1.5 s back.
    QTest::newRow("whole seconds, 1.5 s before") << read - 1500 * ms << read - 1500 * ms << false;
    QTest::newRow("whole seconds, 3.5 s before") << read - 3500 * ms << read - 3500 * ms << true;
}

void TestProfileFile::stampVouchesOnlyForSettledFiles()
{
    QFETCH(qint64, modifiedNs);
    QFETCH(qint64, changedNs);
    QFETCH(bool, reliable);

    // The same read moment as in the rows, written out in nanoseconds.
    const qint64 read = 1700000000LL * 1000000000 + 500000000;
    // The Stamp is made by hand with exists set, so StampIsReliable judges only the two times.
    profile::io::Stamp stamp;
    stamp.exists = true;
    stamp.modifiedNs = modifiedNs;
    stamp.changedNs = changedNs;
    QCOMPARE(profile::io::StampIsReliable(stamp, read), reliable);
}

// QTEST_GUILESS_MAIN gives the run a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_profile_file.moc"
