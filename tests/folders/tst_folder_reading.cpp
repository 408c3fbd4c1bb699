// What the folder and file lists read from a folder.

#include "fixture_files.h"
#include "legacy_names.h"
#include "temporary_folder.h"
#include "folders/file_pattern.h"
#include "folders/folder_reading.h"
#include "folders/name_list.h"
#include "folders/spare_buffers.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {


// Makes a file of each name in folder and checks that the file list gives them in the order of
// their case-folded names, equal ones by their own.
void ListsInOrder(const QString& folder, QStringList names)
{
    names.removeDuplicates();
    for (const QString& name : names)
        QVERIFY(WriteFile(folder + u'/' + name));
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const QString foldedA = a.toCaseFolded(), foldedB = b.toCaseFolded();
        return foldedA != foldedB ? foldedA < foldedB : a < b;
    });
    const FolderListing listing = ReadFiles(folder, FilePattern(QStringLiteral("*.txt")));
    QVERIFY(listing.ok());
    QCOMPARE(listing.names.toStringList(), names);
}

}  // namespace

class TestFolderReading : public QObject {
    Q_OBJECT

private slots:
    // Names are kept a byte a character where they can be and in UTF-16 where not, side by side:
    // each must come back as it went in, whatever its neighbours.
    // The room of a big listing is kept for the next while the user moves between folders, and
    // goes back to the system once nothing has been given back for a while.
    void spareRoomIsKeptForAWhileOnly()
    {
        ReleaseSpareBuffers();
        QString big;
        big.reserve(1 << 20);
        SpareBuffers<QString>::Give(std::move(big));
        QVERIFY(SpareBuffers<QString>::KeptCapacity() >= 1 << 20);
        QString taken = SpareBuffers<QString>::Take();
        QVERIFY(taken.capacity() >= 1 << 20);
        QCOMPARE(SpareBuffers<QString>::KeptCapacity(), qsizetype(0));
        SpareBuffers<QString>::Give(std::move(taken));
        QTRY_COMPARE_WITH_TIMEOUT(SpareBuffers<QString>::KeptCapacity(), qsizetype(0), kSpareBuffersKeptMs + 5000);
    }

    void nameListGivesBackEveryName()
    {
        const QStringList names{QStringLiteral("a.htm"), QString::fromUtf8("日本語.htm"),  // wide after an odd end
                                QStringLiteral("ab"), QString::fromUtf8("Äpfel.txt"),
                                QString(QChar(0xDC81)) + QStringLiteral("x.txt"),  // a raw byte of a name
                                QString::fromUtf8("😀"), QString(), QStringLiteral("b"),
                                QString::fromUtf8("ｶﾅ"), QString(QChar(0)) + QStringLiteral("z")};
        const NameList list(names);
        QCOMPARE(list.size(), names.size());
        QCOMPARE(list.toStringList(), names);
        for (qsizetype i = 0; i < names.size(); ++i) {
            QVERIFY2(list.at(i) == QAnyStringView(names[i]), qPrintable(names[i]));
            if (!names[i].isEmpty())
                QCOMPARE(list.indexOf(names[i]), i);
        }
        QCOMPARE(list.indexOf(QStringLiteral("missing")), qsizetype(-1));
        QVERIFY(list == NameList(names));
        QStringList other = names;
        other[1] = QString::fromUtf8("日本誤.htm");
        QVERIFY(!(list == NameList(other)));
    }

    // Many names over a few letters: long shared beginnings, names that begin others, names equal
    // but for case, in groups big enough to be dealt out by letter at every depth.
    void manyLookalikeNamesSortedAsOneByOne()
    {
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString letters = QString::fromUtf8("aAtT.x0アｱ");
        QRandomGenerator random(19);
        QStringList names;
        for (int i = 0; i < 3000; ++i) {
            QString name;
            for (int length = random.bounded(1, 9); length > 0; --length)
                name += letters[random.bounded(letters.size())];
            if (!name.startsWith(u'.'))  // dot-names are hidden, not listed
                names << name + QStringLiteral(".txt");
        }
        ListsInOrder(dir.path(), names);
    }

    void filesSortedByNameWithCaseIgnored()
    {
        // Enough names, sharing long beginnings and differing in case, to sort in several passes.
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        QStringList names{QStringLiteral("a.txt"), QStringLiteral("A.TXT"), QStringLiteral("a.txt.txt"),
                          QStringLiteral("B.txt"), QStringLiteral("b0.txt"), QStringLiteral("_.txt"),
                          QStringLiteral("Zeta.txt"), QString::fromUtf8("日本語.txt"),
                          QString::fromUtf8("にほんご.txt"), QString::fromUtf8("Äpfel.txt")};
        for (int i = 0; i < 300; i += 7)
            names << QStringLiteral("page%1.txt").arg(i, 6, 10, QChar(u'0'))
                  << QStringLiteral("Page%1.TXT").arg(i * 3, 4, 10, QChar(u'0'))
                  << QStringLiteral("page%1").arg(i) + QStringLiteral(".txt");
        // Equal but for case, more of them than one pass sorts directly.
        for (int variant = 0; variant < 32; ++variant) {
            QString name = QStringLiteral("abcde.txt");
            for (int letter = 0; letter < 5; ++letter)
                if (variant & (1 << letter))
                    name[letter] = name[letter].toUpper();
            names << name;
        }
        ListsInOrder(dir.path(), names);
        const FolderListing listing = ReadFiles(dir.path(), FilePattern(QStringLiteral("*.txt")));
        QCOMPARE(listing.names.toStringList().first(), QStringLiteral("_.txt"));
        QCOMPARE(listing.names.toStringList().mid(1, 3),
                 (QStringList{QStringLiteral("A.TXT"), QStringLiteral("a.txt"), QStringLiteral("a.txt.txt")}));
    }

    void dotNamesAndFoldersLeftOut()
    {
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("shown.htm"))));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral(".hidden.htm"))));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.htm")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral(".config")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Sub")));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("shown.htm")), dir.filePath(QStringLiteral("link.htm"))));
        // Links count as what they lead to; one that leads nowhere is no folder.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("Sub")), dir.filePath(QStringLiteral("linked.htm"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("dangling.htm"))));

        const FolderReading reading = ReadFolder(dir.path());
        QVERIFY(reading.ok());
        const FolderListing files = FilesOf(reading, FilePattern(QStringLiteral("*.htm")));
        QCOMPARE(files.names.toStringList(), (QStringList{QStringLiteral("dangling.htm"), QStringLiteral("link.htm"), QStringLiteral("shown.htm")}));
        const FolderListing folders = SubfoldersOf(reading);
        QCOMPARE(folders.names.toStringList(), (QStringList{QStringLiteral("folder.htm"), QStringLiteral("linked.htm"), QStringLiteral("Sub")}));
    }

    void namesKeepTheirBytes()
    {
        // Names that are not UTF-8 beside UTF-8 names that look the same: each is read as a
        // text of its own that gives back its bytes, in a folder whose name is not UTF-8 either.
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = MakeLegacyFolder(dir.path());
        QVERIFY(!folder.isEmpty());
        QVERIFY(MakeLegacyNames(folder));

        const FolderListing folders = ReadSubfolders(dir.path());
        QCOMPARE(folders.names.toStringList(), QStringList{TextOfNative(kLegacyFolder)});
        const FolderListing files = ReadFiles(folder, FilePattern(QStringLiteral("*.txt")));
        QVERIFY2(files.ok(), qPrintable(files.error));
        QStringList expected;
        for (const LegacyName& name : LegacyNames())
            expected << name.text();
        QStringList read = files.names.toStringList();
        read.sort();
        expected.sort();
        QCOMPARE(read, expected);
    }

    void unreadableFolder_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing" << QString::fromUtf8("見つかりません。");
        QTest::newRow("a file") << "file.txt" << QString::fromUtf8("フォルダではありません。");
    }

    void unreadableFolder()
    {
        QFETCH(QString, relative);
        QFETCH(QString, reason);
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("file.txt"))));
        const FolderListing files = ReadFiles(dir.filePath(relative), FilePattern(QStringLiteral("*.*")));
        QCOMPARE(files.error, reason);
        QVERIFY(files.names.toStringList().isEmpty());
        QCOMPARE(ReadSubfolders(dir.filePath(relative)).error, reason);
    }
};

QTEST_GUILESS_MAIN(TestFolderReading)
#include "tst_folder_reading.moc"
