// The settings tables: what a load makes of a profile, what a save leaves in it, and what a save
// that cannot write reports.

#include "settings/profile_io.h"
#include "settings/pub_mod.h"
#include "legacy_names.h"
#include "fixture_files.h"
#include "unprivileged.h"

#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::vector<SettingsEntry> Entries(const QStringList& texts, const QList<int>& checked)
{
    std::vector<SettingsEntry> entries;
    for (qsizetype i = 0; i < texts.size(); ++i)
        entries.push_back({texts[i], checked.value(i) != 0});
    return entries;
}

QStringList ToList(const std::vector<QString>& v) { return QStringList(v.begin(), v.end()); }

QList<int> ToList(const std::vector<qint16>& v) { return QList<int>(v.begin(), v.end()); }

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// The status of the file or link itself, all zero when there is none.
struct stat LinkStatus(const QString& path)
{
    struct stat st {};
    if (::lstat(Native(path).constData(), &st) != 0)
        st = {};
    return st;
}

// What a symbolic link holds, or a null array for anything else.
QByteArray LinkText(const QString& path)
{
    char text[4096];
    const ssize_t size = ::readlink(Native(path).constData(), text, sizeof text);
    return size < 0 ? QByteArray() : QByteArray(text, size);
}

// A save's status, as a child process sends it back.
QByteArray Encoded(const SaveStatus& status)
{
    return QByteArray::number(status.number) + '\n' + status.description.toUtf8();
}

SaveStatus Decoded(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf('\n');
    return {bytes.left(end).toInt(), QString::fromUtf8(bytes.mid(end + 1))};
}

// With no home to move to, the profile stays beside the program whoever may write there: the
// cases of a folder that refuses the user then show how its save fails. Nor is there a folder for
// the copy that a rewrite in place keeps first.
const profile::ConfigEnvironment kNoHome{};

// No home either, but a state folder for the recovery copy of a rewrite in place.
profile::ConfigEnvironment StateOnly(const QString& stateHome) { return {{}, {}, stateHome}; }

// A profile listing count extensions, stem0 to stem<count - 1>, and what a load makes of it.
QByteArray ProfileOf(const QString& stem, int count)
{
    QByteArray bytes = "[Extension]\r\nNumExt=" + QByteArray::number(count - 1) + "\r\n";
    for (int i = 0; i < count; ++i)
        bytes += "Ext" + QByteArray::number(i) + "=1," + stem.toUtf8() + QByteArray::number(i) + "\r\n";
    return bytes;
}

QStringList ListOf(const QString& stem, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << stem + QString::number(i);
    return list;
}

// A folder that the test user owns and may write, for the tests run as that user.
bool GiveToTestUser(const QString& folder)
{
    return ::chown(QFile::encodeName(folder).constData(), unprivileged::TestUser(), unprivileged::TestGroup()) == 0;
}

QString PatternOf(const QStringList& exts)
{
    QStringList pieces;
    for (const QString& ext : exts)
        pieces << QStringLiteral("*.") + ext;
    return pieces.join(u';');
}

}  // namespace

class TestPubMod : public QObject {
    Q_OBJECT

private slots:
    void init();
    void profilePathJoinsOneSeparator_data();
    void profilePathJoinsOneSeparator();
    void loadWithoutFile();
    void loadFillsTables_data();
    void loadFillsTables();
    void loadFails_data();
    void loadFails();
    void saveThenLoad_data();
    void saveThenLoad();
    void shorterSaveKeepsHigherKeys();
    void saveKeepsEverythingElse();
    void saveReplacesTheFileWhole();
    void legacyFileRoundTrip_data();
    void legacyFileRoundTrip();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void saveRefusedBeforeAnything_data();
    void saveRefusedBeforeAnything();
    void permissionsDecideTheSave_data();
    void permissionsDecideTheSave();
    void replacedFileKeepsItsOwnerAndMode_data();
    void replacedFileKeepsItsOwnerAndMode();
    void saveWritesThroughLinks_data();
    void saveWritesThroughLinks();
    void killedSaveLeavesNothing_data();
    void killedSaveLeavesNothing();
    void interruptedRewriteReadsOldOrNew_data();
    void interruptedRewriteReadsOldOrNew();
    void stateFolderClosedToTheUser();
    void staleTemporariesCleared();
    void hugeProfileRefusedUnread_data();
    void hugeProfileRefusedUnread();
    void headerWithoutClosingBracket();
    void pathNotUtf8IsRefused_data();
    void pathNotUtf8IsRefused();
    void programFolderNotUtf8();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString ProfilePath() const { return dir_->filePath(QStringLiteral("sorvy.ini")); }
};

void TestPubMod::init() { dir_ = std::make_unique<QTemporaryDir>(); }

void TestPubMod::profilePathJoinsOneSeparator_data()
{
    QTest::addColumn<QString>("appDirectory");
    QTest::addColumn<QString>("expected");
    QTest::newRow("root") << "/" << "/sorvy.ini";
    QTest::newRow("folder") << "/opt/sorvane" << "/opt/sorvane/sorvy.ini";
    QTest::newRow("folder ending in a separator") << "/opt/sorvane/" << "/opt/sorvane/sorvy.ini";
}

void TestPubMod::profilePathJoinsOneSeparator()
{
    QFETCH(QString, appDirectory);
    QFETCH(QString, expected);
    QCOMPARE(PubMod(appDirectory, kNoHome).ProfilePath(), expected);
}

void TestPubMod::loadWithoutFile()
{
    PubMod pub(dir_->path());
    QVERIFY(pub.ExtList().empty());
    QVERIFY(pub.LoadExtList());
    pub.LoadPlugInPaths();
    QCOMPARE(ToList(pub.ExtList()), QStringList{"txt"});
    QCOMPARE(ToList(pub.TextAttr()), QList<int>{1});
    QCOMPARE(pub.BuildDisplayPattern(), QString("*.txt"));
    QCOMPARE(pub.PlugInPath()[0], QString());
    QCOMPARE(pub.PlugInPath()[1], QString());
    QVERIFY(!QFile::exists(pub.ProfilePath()));
}

void TestPubMod::loadFillsTables_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QStringList>("exts");
    QTest::addColumn<QList<int>>("attrs");

    QTest::newRow("NumExt beyond the Ext keys") << QByteArray("[Extension]\r\nNumExt=2\r\nExt0=0,htm\r\n")
                                                << QStringList{"htm", "txt", "txt"} << QList<int>{0, 1, 1};
    QTest::newRow("no NumExt reads as 0") << QByteArray("[Extension]\r\nExt0=0,htm\r\nExt1=0,x\r\n")
                                          << QStringList{"htm"} << QList<int>{0};
    QTest::newRow("keys above NumExt not read") << QByteArray("[Extension]\r\nNumExt=0\r\nExt0=1,a\r\nExt1=1,b\r\n")
                                                << QStringList{"a"} << QList<int>{1};
    QTest::newRow("two characters give an empty extension")
        << QByteArray("[Extension]\r\nNumExt=1\r\nExt0=1,\r\nExt1=0,htm\r\n") << QStringList{"", "htm"}
        << QList<int>{1, 0};
    QTest::newRow("separators other than a comma")
        << QString("[Extension]\r\nNumExt=3\r\nExt0=1;htm\r\nExt1=0 txt\r\nExt2=1あhtml\r\nExt3=0😀md\r\n").toUtf8()
        << QStringList{"htm", "txt", "html", "md"} << QList<int>{1, 0, 1, 0};
    QTest::newRow("flags other than 0 and 1") << QByteArray("[Extension]\r\nNumExt=1\r\nExt0=7,htm\r\nExt1=9,txt\r\n")
                                              << QStringList{"htm", "txt"} << QList<int>{7, 9};
    QTest::newRow("blank at the end lost, at the start kept")
        << QByteArray("[Extension]\r\nNumExt=0\r\nExt0=1, htm \t\r\n") << QStringList{" htm"} << QList<int>{1};
    QTest::newRow("comma inside an extension") << QByteArray("[Extension]\r\nNumExt=0\r\nExt0=1,a,b\r\n")
                                               << QStringList{"a,b"} << QList<int>{1};
    QTest::newRow("NumExt with a sign and leading zeros")
        << QByteArray("[Extension]\r\nNumExt=+001\r\nExt0=1,a\r\nExt1=0,b\r\n") << QStringList{"a", "b"}
        << QList<int>{1, 0};
    QTest::newRow("largest NumExt, 32766") << QByteArray("[Extension]\r\nNumExt=32766\r\nExt32766=0,end\r\n")
                                           << QStringList(32766, "txt") + QStringList{"end"}
                                           << QList<int>(32766, 1) + QList<int>{0};
}

void TestPubMod::loadFillsTables()
{
    QFETCH(QByteArray, profile);
    QFETCH(QStringList, exts);
    QFETCH(QList<int>, attrs);

    QVERIFY(WriteFile(ProfilePath(), profile));
    PubMod pub(dir_->path());
    QVERIFY(pub.LoadExtList());
    QCOMPARE(ToList(pub.ExtList()), exts);
    QCOMPARE(ToList(pub.TextAttr()), attrs);
    QCOMPARE(pub.BuildDisplayPattern(), PatternOf(exts));
    QCOMPARE(ReadFile(ProfilePath()), profile);  // a load never writes
}

void TestPubMod::loadFails_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QStringList>("exts");  // the tables after the failure
    QTest::addColumn<QList<int>>("attrs");

    // A fault of NumExt leaves the tables as the earlier load left them.
    const QStringList before{"old", "older"};
    const QList<int> beforeAttrs{1, 0};
    const char* const numExts[][2] = {
        {"empty", ""},          {"a word", "abc"},          {"sign alone", "-"},
        {"-1", "-1"},           {"32767", "32767"},         {"40000", "40000"},
        {"-40000", "-40000"},   {"a fraction", "1.5"},      {"an exponent", "1e1"},
        {"a group separator", "1,0"}, {"hexadecimal", "&H1"}, {"a full-width digit", "１"},
    };
    for (const auto& [name, value] : numExts)
        QTest::addRow("NumExt %s", name) << "[Extension]\r\nNumExt=" + QByteArray(value) + "\r\nExt0=1,a\r\n"
                                         << before << beforeAttrs;

    // A fault of an entry leaves the new tables holding the entries before it.
    const QByteArray head("[Extension]\r\nNumExt=2\r\nExt0=1,a\r\n");
    const QStringList partial{"a", "", ""};
    QTest::newRow("empty entry value") << head + "Ext1=\r\n" << partial << QList<int>{1, 0, 0};
    QTest::newRow("entry beginning with a letter") << head + "Ext1=x,htm\r\n" << partial << QList<int>{1, 0, 0};
    QTest::newRow("entry beginning with a full-width digit")
        << head + QString("Ext1=１,htm\r\n").toUtf8() << partial << QList<int>{1, 0, 0};
    QTest::newRow("entry of one character") << head + "Ext1=5\r\n" << partial << QList<int>{1, 5, 0};
    QTest::newRow("first entry") << QByteArray("[Extension]\r\nNumExt=1\r\nExt0=,\r\n") << QStringList{"", ""}
                                 << QList<int>{0, 0};
}

void TestPubMod::loadFails()
{
    QFETCH(QByteArray, profile);
    QFETCH(QStringList, exts);
    QFETCH(QList<int>, attrs);

    PubMod pub(dir_->path());
    QVERIFY(WriteFile(ProfilePath(), "[Extension]\r\nNumExt=1\r\nExt0=1,old\r\nExt1=0,older\r\n"));
    QVERIFY(pub.LoadExtList());
    QVERIFY(WriteFile(ProfilePath(), profile));
    QVERIFY(!pub.LoadExtList());
    QCOMPARE(ToList(pub.ExtList()), exts);
    QCOMPARE(ToList(pub.TextAttr()), attrs);
}

void TestPubMod::saveThenLoad_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("ftp");
    QTest::addColumn<QStringList>("loadedExts");
    QTest::addColumn<QString>("loadedEditor");

    QTest::newRow("Japanese extensions and paths")
        << QStringList{"テキスト", "htm", "ｈｔｍｌ"} << QList<int>{1, 0, 1} << QString("/opt/エディタ/ed")
        << QString("/opt/転送 ソフト/ftp") << QStringList{"テキスト", "htm", "ｈｔｍｌ"} << QString("/opt/エディタ/ed");
    QTest::newRow("comma inside an extension") << QStringList{"a,b", "c"} << QList<int>{0, 1} << "" << ""
                                               << QStringList{"a,b", "c"} << "";
    QTest::newRow("blanks at the ends of extensions")
        << QStringList{" htm ", "\ttxt", "md "} << QList<int>{1, 1, 0} << "" << "" << QStringList{" htm", "\ttxt", "md"}
        << "";
    QTest::newRow("empty extension") << QStringList{""} << QList<int>{1} << "" << "" << QStringList{""} << "";
    QTest::newRow("path longer than 254 bytes") << QStringList{"htm"} << QList<int>{0}
                                                << "/" + QString("エディタ").repeated(50) + "/ed" << ""
                                                << QStringList{"htm"} << "/" + QString("エディタ").repeated(50) + "/ed";
    QTest::newRow("quoted path loses its quotes") << QStringList{"htm"} << QList<int>{0} << "\"/opt/a b/ed\"" << ""
                                                  << QStringList{"htm"} << "/opt/a b/ed";
}

void TestPubMod::saveThenLoad()
{
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, checked);
    QFETCH(QString, editor);
    QFETCH(QString, ftp);
    QFETCH(QStringList, loadedExts);
    QFETCH(QString, loadedEditor);

    PubMod saving(dir_->path());
    QString given;
    const SaveStatus status =
        saving.SaveSettings(Entries(texts, checked), editor, ftp, [&](const QString& p) { given = p; });
    QVERIFY2(status.ok(), qPrintable(status.description));
    QCOMPARE(ToList(saving.ExtList()), texts);
    QCOMPARE(ToList(saving.TextAttr()), checked);
    QCOMPARE(saving.PlugInPath()[0], editor);
    QCOMPARE(given, PatternOf(texts));
    // Written whole, however long.
    QVERIFY(ReadFile(ProfilePath()).contains("\r\nHTMLEditor=" + editor.toUtf8() + "\r\n"));

    PubMod loading(dir_->path());
    QVERIFY(loading.LoadExtList());
    loading.LoadPlugInPaths();
    QCOMPARE(ToList(loading.ExtList()), loadedExts);
    QCOMPARE(ToList(loading.TextAttr()), checked);
    QCOMPARE(loading.PlugInPath()[0], loadedEditor);
    QCOMPARE(loading.PlugInPath()[1], ftp);
}

void TestPubMod::shorterSaveKeepsHigherKeys()
{
    PubMod pub(dir_->path());
    QVERIFY(pub.SaveSettings(Entries({"a", "b", "c", "d", "e"}, {1, 0, 1, 0, 1}), "/ed", "/ftp", {}).ok());
    QVERIFY(pub.SaveSettings(Entries({"x", "y", "z"}, {0, 1, 0}), "", "/ftp2", {}).ok());
    QCOMPARE(ReadFile(ProfilePath()),
             QByteArray("[Extension]\r\nNumExt=2\r\nExt0=0,x\r\nExt1=1,y\r\nExt2=0,z\r\nExt3=0,d\r\nExt4=1,e\r\n"
                        "[Plug-In]\r\nHTMLEditor=\r\nFTP=/ftp2\r\n"));
    QVERIFY(pub.LoadExtList());
    QCOMPARE(ToList(pub.ExtList()), (QStringList{"x", "y", "z"}));
}

void TestPubMod::saveKeepsEverythingElse()
{
    QVERIFY(WriteFile(ProfilePath(), "; Sorvane\n[Window]\nMaximized=1\n\n[extension]\nnumext = 0\n"
                                              "Ext0=1,htm\nColor=red\n; end of list\n\n[Other]\nx=1\n"));
    PubMod pub(dir_->path());
    QVERIFY(pub.SaveSettings(Entries({"htm", "txt"}, {1, 0}), "/e", "", {}).ok());
    QCOMPARE(ReadFile(ProfilePath()),
             QByteArray("; Sorvane\n[Window]\nMaximized=1\n\n[extension]\nnumext =1\nExt0=1,htm\nColor=red\n"
                        "Ext1=0,txt\n; end of list\n\n[Other]\nx=1\n[Plug-In]\nHTMLEditor=/e\nFTP=\n"));
}

void TestPubMod::saveReplacesTheFileWhole()
{
    QVERIFY(WriteFile(ProfilePath(), "[Extension]\r\nNumExt=0\r\nExt0=1,htm\r\n"));
    QCOMPARE(::chmod(QFile::encodeName(ProfilePath()).constData(), 0640), 0);
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(ProfilePath()).constData(), &before), 0);

    PubMod pub(dir_->path());
    QVERIFY(pub.SaveSettings(Entries({"txt"}, {1}), "", "", {}).ok());
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(ProfilePath()).constData(), &after), 0);
    QVERIFY(after.st_ino != before.st_ino);  // a new file renamed over the old one, not a rewrite
    QCOMPARE(after.st_mode & 07777, mode_t(0640));
    QCOMPARE(FolderEntries(dir_->path()), QStringList{"sorvy.ini"});
}

void TestPubMod::legacyFileRoundTrip_data()
{
    QTest::addColumn<QString>("added");
    QTest::addColumn<bool>("staysCp932");
    QTest::newRow("everything fits CP932") << QString("ソース") << true;
    QTest::newRow("a character CP932 lacks") << QString("−") << false;
}

void TestPubMod::legacyFileRoundTrip()
{
    QFETCH(QString, added);
    QFETCH(bool, staysCp932);

    const QString comment = QString("; 表示拡張子\r\n");
    QVERIFY(WriteFile(ProfilePath(),
                               Encoded("windows-31j", comment + QString("[Extension]\r\nNumExt=1\r\nExt0=1,テキスト\r\n"
                                                                "Ext1=0,htm\r\n[Plug-In]\r\nFTP=C:\\転送\\f.exe\r\n"))));
    PubMod pub(dir_->path());
    QVERIFY(pub.LoadExtList());
    pub.LoadPlugInPaths();
    QCOMPARE(ToList(pub.ExtList()), (QStringList{"テキスト", "htm"}));
    QCOMPARE(pub.PlugInPath()[1], QString("C:\\転送\\f.exe"));

    QVERIFY(pub.SaveSettings(Entries({"テキスト", "htm", added}, {1, 0, 1}), "", pub.PlugInPath()[1], {}).ok());
    const QByteArray bytes = ReadFile(ProfilePath());
    const QByteArray head = staysCp932 ? Encoded("windows-31j", comment) : comment.toUtf8();
    QVERIFY(bytes.startsWith(head));
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString asUtf8 = utf8.decode(bytes);
    QCOMPARE(utf8.hasError(), staysCp932);

    PubMod next(dir_->path());
    QVERIFY(next.LoadExtList());
    next.LoadPlugInPaths();
    QCOMPARE(ToList(next.ExtList()), (QStringList{"テキスト", "htm", added}));
    QCOMPARE(next.PlugInPath()[1], QString("C:\\転送\\f.exe"));
}

void TestPubMod::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<int>("number");
    QTest::newRow("file size limit reached") << "size limit" << 61;
    QTest::newRow("folder missing") << "missing folder" << 76;
    QTest::newRow("profile is a folder") << "profile is a folder" << 75;
    QTest::newRow("line break in an extension") << "line break" << 5;
}

void TestPubMod::failedSaveKeepsOldFile()
{
    QFETCH(QString, obstacle);
    QFETCH(int, number);

    QString appDirectory = dir_->path();
    const QByteArray old("[Extension]\r\nNumExt=0\r\nExt0=1,htm\r\n");
    QVERIFY(WriteFile(ProfilePath(), old));
    if (obstacle == "missing folder") {
        appDirectory = dir_->filePath("gone");
    } else if (obstacle == "profile is a folder") {
        QVERIFY(QFile::remove(ProfilePath()));
        QVERIFY(QDir(dir_->path()).mkdir("sorvy.ini"));
    }
    const QStringList folderBefore = FolderEntries(dir_->path());

    PubMod pub(appDirectory, kNoHome);
    pub.LoadExtList();  // a profile that is a folder cannot be read, and leaves the tables empty
    const QStringList tablesBefore = ToList(pub.ExtList());
    QString given;
    QStringList texts{"txt", "html", QString(200, u'x')};
    if (obstacle == "line break")
        texts << "a\nb";
    const auto save = [&](PubMod::Unwritten unwritten) {
        const auto write = [&] {
            return pub.SaveSettings(Entries(texts, {0, 1, 0, 1}), "/ed", "/ftp", [&](const QString& p) { given = p; },
                                    unwritten);
        };
        if (obstacle != "size limit")
            return write();
        // Writing past the limit fails with EFBIG once SIGXFSZ no longer kills us; it binds root too.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit oldLimit{};
        ::getrlimit(RLIMIT_FSIZE, &oldLimit);
        rlimit small = oldLimit;
        small.rlim_cur = 64;
        ::setrlimit(RLIMIT_FSIZE, &small);
        const SaveStatus status = write();
        ::setrlimit(RLIMIT_FSIZE, &oldLimit);
        std::signal(SIGXFSZ, oldHandler);
        return status;
    };
    const SaveStatus status = save(PubMod::Unwritten::Discard);
    QCOMPARE(status.number, number);
    const QString where = "ファイル " + pub.ProfilePath() + " ";
    QVERIFY2(status.description.startsWith(where), qPrintable(status.description));
    QVERIFY2(status.description.section(": ", 1).size() > 0, qPrintable(status.description));  // the reason
    if (obstacle != "profile is a folder")
        QCOMPARE(ReadFile(ProfilePath()), old);
    QCOMPARE(FolderEntries(dir_->path()), folderBefore);  // no temporary file left behind
    // A save that could not be kept changes nothing: the next start would not find it.
    QVERIFY(!status.applied);
    QCOMPARE(ToList(pub.ExtList()), tablesBefore);
    QCOMPARE(pub.PlugInPath()[1], QString());
    QVERIFY(given.isEmpty());

    // Where the program cannot go on without them, the settings hold for this run all the same.
    const SaveStatus applied = save(PubMod::Unwritten::Apply);
    QCOMPARE(applied.number, number);
    QVERIFY(applied.applied);
    QCOMPARE(ToList(pub.ExtList()), texts);
    QCOMPARE(pub.PlugInPath()[1], QString("/ftp"));
    QCOMPARE(given, PatternOf(texts));
}

void TestPubMod::saveRefusedBeforeAnything_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("number");
    QTest::newRow("no entries") << 0 << 5;
    QTest::newRow("more entries than a load can read") << 32768 << 6;
}

void TestPubMod::saveRefusedBeforeAnything()
{
    QFETCH(int, count);
    QFETCH(int, number);

    PubMod pub(dir_->path());
    QVERIFY(pub.LoadExtList());
    bool given = false;
    const SaveStatus status = pub.SaveSettings(std::vector<SettingsEntry>(size_t(count), {"htm", true}), "/e", "/f",
                                               [&](const QString&) { given = true; });
    QCOMPARE(status.number, number);
    QVERIFY(!status.description.isEmpty());
    QVERIFY(!given);
    QCOMPARE(ToList(pub.ExtList()), QStringList{"txt"});
    QCOMPARE(pub.PlugInPath()[0], QString());
    QVERIFY(!QFile::exists(ProfilePath()));
}

// Who may write the file and its folder decides between a replacement, a rewrite in place and a
// refusal. Root may write anything, so the save runs in a child process as another user.
void TestPubMod::permissionsDecideTheSave_data()
{
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("sizeLimit");  // the largest file the saving process may make; 0 for no limit
    QTest::addColumn<bool>("stateHome");  // a folder for the copy a rewrite in place keeps first
    QTest::addColumn<int>("number");

    QTest::newRow("read-only file in a writable folder") << 0444 << 0755 << 0 << true << 70;
    QTest::newRow("read-only file in a read-only folder") << 0444 << 0555 << 0 << true << 70;
    QTest::newRow("folder closed to the user") << 0644 << 0000 << 0 << true << 70;
    QTest::newRow("writable file in a read-only folder") << 0644 << 0555 << 0 << true << 0;
    QTest::newRow("writable file in a read-only folder, no room to grow") << 0644 << 0555 << 200 << true << 61;
    // A rewrite that could be cut short with nothing to put the file back from is not begun.
    QTest::newRow("writable file in a read-only folder, nowhere to keep a copy") << 0644 << 0555 << 0 << false << 70;
}

void TestPubMod::permissionsDecideTheSave()
{
    QFETCH(int, fileMode);
    QFETCH(int, folderMode);
    QFETCH(int, sizeLimit);
    QFETCH(bool, stateHome);
    QFETCH(int, number);

    QTemporaryDir state;
    QVERIFY(GiveToTestUser(state.path()));
    // Both belong to the user who saves; only their modes differ.
    const QByteArray old("[Extension]\r\nNumExt=0\r\nExt0=1,htm\r\n; a comment\r\n");
    QVERIFY(WriteFile(ProfilePath(), old));
    QCOMPARE(::chown(Native(ProfilePath()).constData(), unprivileged::TestUser(), unprivileged::TestGroup()), 0);
    QCOMPARE(::chown(Native(dir_->path()).constData(), unprivileged::TestUser(), unprivileged::TestGroup()), 0);
    QCOMPARE(::chmod(Native(ProfilePath()).constData(), mode_t(fileMode)), 0);
    const struct stat before = LinkStatus(ProfilePath());
    QCOMPARE(::chmod(Native(dir_->path()).constData(), mode_t(folderMode)), 0);

    const QStringList texts{"htm", "txt", QString(300, u'x')};
    QByteArray sent;
    const int wait = unprivileged::RunInChild(
        [&] {
            if (sizeLimit > 0) {
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{};
                ::getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = rlim_t(sizeLimit);
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            PubMod pub(dir_->path(), stateHome ? StateOnly(state.path()) : kNoHome);
            return Encoded(pub.SaveSettings(Entries(texts, {1, 0, 1}), "/ed", "", {}));
        },
        true, &sent);
    QCOMPARE(::chmod(Native(dir_->path()).constData(), 0700), 0);
    QVERIFY(WIFEXITED(wait) && WEXITSTATUS(wait) == 0);

    const SaveStatus status = Decoded(sent);
    QCOMPARE(status.number, number);
    const struct stat after = LinkStatus(ProfilePath());
    QCOMPARE(after.st_ino, before.st_ino);  // kept, or rewritten in place
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(FolderEntries(dir_->path()), QStringList{"sorvy.ini"});
    QCOMPARE(FolderEntries(state.filePath("sorvane")), QStringList{});  // the copy goes with the rewrite
    if (number != 0) {
        QVERIFY2(status.description.startsWith("ファイル " + ProfilePath() + " "), qPrintable(status.description));
        QVERIFY2(status.description.section(": ", 1).size() > 0, qPrintable(status.description));
        QCOMPARE(ReadFile(ProfilePath()), old);
        return;
    }
    QVERIFY(status.description.isEmpty());
    QVERIFY(ReadFile(ProfilePath()).contains("; a comment\r\n"));
    PubMod loading(dir_->path());
    QVERIFY(loading.LoadExtList());
    loading.LoadPlugInPaths();
    QCOMPARE(ToList(loading.ExtList()), texts);
    QCOMPARE(loading.PlugInPath()[0], QString("/ed"));
}

// Root saving another user's profile must not lock that user out of it.
void TestPubMod::replacedFileKeepsItsOwnerAndMode_data()
{
    QTest::addColumn<bool>("userOwnsIt");  // else the tests' own user does, and the user's group
    QTest::addColumn<int>("mode");
    QTest::newRow("the user's private file") << true << 0600;
    QTest::newRow("file that the user's group may read") << false << 0640;
}

void TestPubMod::replacedFileKeepsItsOwnerAndMode()
{
    QFETCH(bool, userOwnsIt);
    QFETCH(int, mode);

    QVERIFY(WriteFile(ProfilePath(), "[Extension]\r\nNumExt=0\r\nExt0=1,htm\r\n"));
    QCOMPARE(::chown(Native(ProfilePath()).constData(), userOwnsIt ? unprivileged::TestUser() : ::geteuid(),
                     unprivileged::TestGroup()),
             0);
    QCOMPARE(::chmod(Native(ProfilePath()).constData(), mode_t(mode)), 0);
    QCOMPARE(::chmod(Native(dir_->path()).constData(), 0755), 0);  // the user may look in, not write
    const struct stat before = LinkStatus(ProfilePath());

    PubMod pub(dir_->path());
    QVERIFY(pub.SaveSettings(Entries({"htm", "txt"}, {1, 0}), "/ed", "", {}).ok());
    const struct stat after = LinkStatus(ProfilePath());
    QVERIFY(after.st_ino != before.st_ino);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode, before.st_mode);

    QByteArray loaded;
    const int wait = unprivileged::RunInChild(
        [&] {
            PubMod user(dir_->path(), kNoHome);
            return user.LoadExtList() ? ToList(user.ExtList()).join(u'|').toUtf8() : QByteArray("load failed");
        },
        true, &loaded);
    QVERIFY(WIFEXITED(wait) && WEXITSTATUS(wait) == 0);
    QCOMPARE(loaded, QByteArray("htm|txt"));
}

void TestPubMod::saveWritesThroughLinks_data()
{
    QTest::addColumn<QStringList>("links");  // what sorvy.ini points to, then second.lnk if given
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<int>("number");

    QTest::newRow("link to a file") << QStringList{"real/profile.ini"} << true << 0;
    QTest::newRow("dangling link") << QStringList{"real/profile.ini"} << false << 0;
    QTest::newRow("dangling absolute link") << QStringList{"DIR/real/profile.ini"} << false << 0;
    QTest::newRow("links ending in a dangling one") << QStringList{"second.lnk", "real/profile.ini"} << false << 0;
    QTest::newRow("dangling link into a missing folder") << QStringList{"gone/profile.ini"} << false << 76;
}

void TestPubMod::saveWritesThroughLinks()
{
    QFETCH(QStringList, links);
    QFETCH(bool, fileExists);
    QFETCH(int, number);

    links.replaceInStrings("DIR", dir_->path());
    QVERIFY(QDir(dir_->path()).mkdir("real"));
    const QString file = QDir(dir_->path()).absoluteFilePath(links.last());
    if (fileExists)
        QVERIFY(WriteFile(file, "[Extension]\r\nNumExt=0\r\nExt0=1,htm\r\n"));
    QVERIFY(QFile::link(links[0], ProfilePath()));
    if (links.size() > 1)
        QVERIFY(QFile::link(links[1], dir_->filePath("second.lnk")));
    const QStringList folderBefore = FolderEntries(dir_->path());

    PubMod pub(dir_->path());
    const SaveStatus status = pub.SaveSettings(Entries({"htm", "txt"}, {1, 0}), "/ed", "", {});
    QCOMPARE(status.number, number);
    QCOMPARE(LinkText(ProfilePath()), Native(links[0]));
    QCOMPARE(FolderEntries(dir_->path()), folderBefore);
    if (number != 0) {
        QVERIFY(!QFile::exists(file));
        return;
    }
    QCOMPARE(FolderEntries(dir_->filePath("real")), QStringList{"profile.ini"});
    PubMod loading(dir_->path());
    QVERIFY(loading.LoadExtList());
    QCOMPARE(ToList(loading.ExtList()), (QStringList{"htm", "txt"}));
}

void TestPubMod::killedSaveLeavesNothing_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::newRow("temporary file without a name") << true;
    QTest::newRow("named temporary file, where the file system has no other") << false;
}

void TestPubMod::killedSaveLeavesNothing()
{
    QFETCH(bool, unnamed);

    const QByteArray old("[Extension]\r\nNumExt=0\r\nExt0=1,htm\r\n");
    QVERIFY(WriteFile(ProfilePath(), old));
    const std::vector<SettingsEntry> entries = Entries(QStringList(1000, "html"), {});
    QByteArray unused;
    // Past its file size limit a process gets SIGXFSZ in the middle of a write; the child answers
    // it with SIGKILL, a death that no code of the save sees coming.
    const int wait = unprivileged::RunInChild(
        [&] {
            std::signal(SIGXFSZ, [](int) { ::kill(::getpid(), SIGKILL); });
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 4096;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            if (unnamed)
                PubMod(dir_->path()).SaveSettings(entries, "", "", {});
            else
                profile::io::ReplaceWhole(Native(ProfilePath()), QByteArray(16384, 'x'), {},
                                          profile::io::Temporary::Named);
            return QByteArray("not killed");
        },
        false, &unused);
    QVERIFY(WIFSIGNALED(wait) && WTERMSIG(wait) == SIGKILL);
    QCOMPARE(ReadFile(ProfilePath()), old);
    if (!unnamed) {
        QCOMPARE(FolderEntries(dir_->path()).size(), 2);  // left behind under its name
        PubMod pub(dir_->path());
        QVERIFY(pub.SaveSettings(Entries({"txt"}, {1}), "", "", {}).ok());
    }
    QCOMPARE(FolderEntries(dir_->path()), QStringList{"sorvy.ini"});
}

void TestPubMod::staleTemporariesCleared()
{
    QVERIFY(WriteFile(ProfilePath(), "[Extension]\r\nNumExt=0\r\nExt0=1,htm\r\n"));
    // What saves that died before their rename left, and names that merely look alike.
    const QStringList stale{"sorvy.ini.1f2e3d4c.tmp", "sorvy.ini.0.tmp"};
    QStringList kept{"sorvy.ini.backup", "sorvy.ini.notes.tmp", "other.ini.1f2e3d4c.tmp", "sorvy.ini.5a5a.tmp"};
    for (const QString& name : stale + kept)
        QVERIFY(WriteFile(dir_->filePath(name), QByteArray(100000, 'x')));
    // A save still at work holds its temporary file locked.
    const int busy = ::open(Native(dir_->filePath("sorvy.ini.5a5a.tmp")).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(busy >= 0);
    QCOMPARE(::flock(busy, LOCK_EX), 0);

    PubMod pub(dir_->path());
    const bool saved = pub.SaveSettings(Entries({"txt"}, {1}), "", "", {}).ok();
    ::close(busy);
    QVERIFY(saved);
    kept << "sorvy.ini";
    kept.sort();
    QCOMPARE(FolderEntries(dir_->path()), kept);
}

// Where the folder refuses new files, the save rewrites the file in place. Cut short anywhere, the
// next start reads the old file or the new one whole, never the first entries new and the rest old.
void TestPubMod::interruptedRewriteReadsOldOrNew_data()
{
    QTest::addColumn<QString>("stop");
    QTest::addColumn<int>("sizeLimit");  // past it the saving process is killed; 0 for no limit
    QTest::addColumn<bool>("readsNew");
    QTest::addColumn<bool>("saveFirst");  // the next start saves a key before it reads anything

    QTest::newRow("killed while its copy of the old file is written") << "" << 1024 << false << false;
    QTest::newRow("killed while the file grows past its old end") << "" << 8192 << false << false;
    QTest::newRow("killed halfway through the old content") << "halfway" << 0 << false << false;
    QTest::newRow("killed once rewritten, before the copy goes") << "rewritten" << 0 << true << false;
    // The save starts from the old file, not from the mix.
    QTest::newRow("killed halfway, then a save") << "halfway" << 0 << false << true;
}

void TestPubMod::interruptedRewriteReadsOldOrNew()
{
    QFETCH(QString, stop);
    QFETCH(int, sizeLimit);
    QFETCH(bool, readsNew);
    QFETCH(bool, saveFirst);

    // About 2.5 KB, and a save of about 30 KB over it.
    const QByteArray old = ProfileOf("old", 200);
    const QByteArray fresh = ProfileOf("new", 2000);
    QVERIFY(WriteFile(ProfilePath(), old));
    QTemporaryDir state;
    const profile::ConfigEnvironment environment = StateOnly(state.path());
    const QString copies = profile::RecoveryFolder(environment);
    QVERIFY(GiveToTestUser(state.path()) && GiveToTestUser(dir_->path()) && GiveToTestUser(ProfilePath()));
    QCOMPARE(::chmod(Native(dir_->path()).constData(), 0555), 0);

    QByteArray unused;
    const int wait = unprivileged::RunInChild(
        [&] {
            // Past its file size limit a process gets SIGXFSZ in the middle of a write; the child
            // answers it with SIGKILL, a death that no code of the save sees coming.
            std::signal(SIGXFSZ, [](int) { ::kill(::getpid(), SIGKILL); });
            if (sizeLimit > 0) {
                rlimit limit{};
                ::getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = rlim_t(sizeLimit);
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            profile::io::ReplaceWhole(
                Native(ProfilePath()), fresh, Native(copies), profile::io::Temporary::Unnamed,
                [&](profile::io::RewriteStep step) {
                    if (stop == "halfway" && step == profile::io::RewriteStep::CopyKept) {
                        // As the rewrite goes: the part past the old end, then the old content
                        // from the start, here up to its middle.
                        const int fd = ::open(Native(ProfilePath()).constData(), O_WRONLY);
                        const QByteArray head = fresh.first(old.size());
                        if (::pwrite(fd, fresh.constData() + old.size(), size_t(fresh.size() - old.size()),
                                     off_t(old.size())) > 0
                            && ::pwrite(fd, head.constData(), size_t(head.size() / 2), 0) > 0)
                            ::kill(::getpid(), SIGKILL);
                    }
                    if (stop == "rewritten" && step == profile::io::RewriteStep::Rewritten)
                        ::kill(::getpid(), SIGKILL);
                });
            return QByteArray("not killed");
        },
        true, &unused);
    QVERIFY2(WIFSIGNALED(wait) && WTERMSIG(wait) == SIGKILL, unused.constData());
    if (stop == "halfway")
        QVERIFY(ReadFile(ProfilePath()) != old && ReadFile(ProfilePath()) != fresh);  // the mix the copy puts right

    // The next start, as the user.
    QByteArray loaded;
    const int started = unprivileged::RunInChild(
        [&] {
            PubMod next(dir_->path(), environment);
            if (saveFirst && next.WriteIni("Plug-In", "FTP", "/ftp") != 1)
                return QByteArray("save failed");
            return next.LoadExtList() ? ToList(next.ExtList()).join(u'|').toUtf8() : QByteArray("load failed");
        },
        true, &loaded);
    QCOMPARE(::chmod(Native(dir_->path()).constData(), 0700), 0);
    QVERIFY(WIFEXITED(started) && WEXITSTATUS(started) == 0);
    QCOMPARE(loaded, (readsNew ? ListOf("new", 2000) : ListOf("old", 200)).join(u'|').toUtf8());
    QVERIFY(ReadFile(ProfilePath()) == (readsNew ? fresh : old) + (saveFirst ? "[Plug-In]\r\nFTP=/ftp\r\n" : ""));
    QCOMPARE(FolderEntries(copies).filter(".rewrite"), QStringList{});
    QCOMPARE(FolderEntries(dir_->path()), QStringList{"sorvy.ini"});
}

// The state folder serves a rewrite in place alone: closed to the user (a HOME that is another
// user's), it keeps neither a reading nor a save that replaces the file whole from going ahead.
void TestPubMod::stateFolderClosedToTheUser()
{
    QVERIFY(WriteFile(ProfilePath(), "[Extension]\r\nNumExt=0\r\nExt0=1,htm\r\n"));
    QVERIFY(GiveToTestUser(dir_->path()) && GiveToTestUser(ProfilePath()));
    QTemporaryDir state;
    QCOMPARE(::chmod(Native(state.path()).constData(), 0000), 0);
    QByteArray sent;
    const int wait = unprivileged::RunInChild(
        [&] {
            PubMod pub(dir_->path(), StateOnly(state.path()));
            const QByteArray loaded = pub.LoadExtList() ? ToList(pub.ExtList()).join(u'|').toUtf8() : "load failed";
            return loaded + '\n' + Encoded(pub.SaveSettings(Entries({"txt"}, {1}), "", "", {}));
        },
        true, &sent);
    QCOMPARE(::chmod(Native(state.path()).constData(), 0700), 0);
    QVERIFY(WIFEXITED(wait) && WEXITSTATUS(wait) == 0);
    QCOMPARE(sent, QByteArray("htm\n0\n"));
    QVERIFY(ReadFile(ProfilePath()).contains("Ext0=1,txt\r\n"));
}

void TestPubMod::hugeProfileRefusedUnread_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("one byte over 64 MiB") << (qint64(64) << 20) + 1;
    QTest::newRow("2 GiB") << (qint64(2) << 30);
}

void TestPubMod::hugeProfileRefusedUnread()
{
    QFETCH(qint64, size);

    // Sparse: the file has its size without taking the room.
    QVERIFY(WriteFile(ProfilePath(), QByteArray()));
    QCOMPARE(::truncate(Native(ProfilePath()).constData(), off_t(size)), 0);

    // A profile that is there but cannot be read is no missing one: the load fails, and start-up
    // leads the user to set the list again.
    PubMod pub(dir_->path());
    QVERIFY(!pub.LoadExtList());
    QVERIFY(pub.ExtList().empty());

    const SaveStatus status = pub.SaveSettings(Entries({"htm"}, {1}), "/ed", "", {});
    QCOMPARE(status.number, 75);
    QVERIFY2(status.description.startsWith("ファイル " + ProfilePath() + " を読み込めません: "),
             qPrintable(status.description));
    const struct stat after = LinkStatus(ProfilePath());
    QCOMPARE(qint64(after.st_size), size);
    QCOMPARE(qint64(after.st_blocks), qint64(0));  // nothing written into it
    QCOMPARE(FolderEntries(dir_->path()), QStringList{"sorvy.ini"});
}

// The desktop's service starts a section at "[" even without its "]": the keys below it are not
// the section above's, and a save finds the section instead of adding a second one.
void TestPubMod::headerWithoutClosingBracket()
{
    QVERIFY(WriteFile(ProfilePath(), "[Extension]\r\nNumExt=0\r\nExt0=1,htm\r\n[Plug-In\r\n"
                                              "HTMLEditor=/ed\r\nFTP=/ftp\r\n"));
    PubMod pub(dir_->path());
    QVERIFY(pub.LoadExtList());
    pub.LoadPlugInPaths();
    QCOMPARE(pub.PlugInPath()[0], QString("/ed"));
    QCOMPARE(pub.PlugInPath()[1], QString("/ftp"));

    QVERIFY(pub.SaveSettings(Entries({"htm", "txt"}, {1, 0}), "/ed2", pub.PlugInPath()[1], {}).ok());
    QCOMPARE(ReadFile(ProfilePath()),
             QByteArray("[Extension]\r\nNumExt=1\r\nExt0=1,htm\r\nExt1=0,txt\r\n[Plug-In\r\nHTMLEditor=/ed2\r\n"
                        "FTP=/ftp\r\n"));
}

// A path whose bytes are not UTF-8 (a folder named in Shift_JIS) cannot be written as text that
// reads back as the same path: the save is refused before anything changes, in plain words.
void TestPubMod::pathNotUtf8IsRefused_data()
{
    QTest::addColumn<bool>("editor");
    QTest::newRow("HTML editor") << true;
    QTest::newRow("FTP program") << false;
}

void TestPubMod::pathNotUtf8IsRefused()
{
    QFETCH(bool, editor);
    const QByteArray before("[Extension]\r\nNumExt=0\r\nExt0=1,htm\r\n[Plug-In]\r\nHTMLEditor=/ed\r\nFTP=/ftp\r\n");
    QVERIFY(WriteFile(ProfilePath(), before));
    PubMod pub(dir_->path());
    QVERIFY(pub.LoadExtList());
    pub.LoadPlugInPaths();
    const QString legacy = TextOfNative("/opt/" + kLegacyFolder + "/tool");
    bool given = false;
    const SaveStatus status = pub.SaveSettings(Entries({"htm", "txt"}, {1, 1}), editor ? legacy : "/ed",
                                               editor ? "/ftp" : legacy, [&](const QString&) { given = true; });
    QCOMPARE(status.number, 5);
    QVERIFY(!status.applied);
    QVERIFY2(status.description.startsWith(editor ? QString("HTML編集ソフトのパス ") : QString("ＦＴＰソフトのパス ")),
             qPrintable(status.description));
    QVERIFY2(status.description.contains(legacy), qPrintable(status.description));
    QVERIFY(!given);
    QCOMPARE(ToList(pub.ExtList()), QStringList{"htm"});
    QCOMPARE(pub.PlugInPath()[0], QString("/ed"));
    QCOMPARE(ReadFile(ProfilePath()), before);
}

void TestPubMod::programFolderNotUtf8()
{
    // The profile beside a program in a folder named in Shift_JIS is that folder's, by its bytes.
    const QString folder = MakeLegacyFolder(dir_->path());
    QVERIFY(!folder.isEmpty());
    const auto remove = qScopeGuard([&] { RemoveNative(dir_->path(), kLegacyFolder); });
    PubMod pub(folder, kNoHome);
    QVERIFY(pub.LoadExtList());
    QVERIFY(pub.SaveSettings(Entries({"htm"}, {1}), "/ed", "", {}).ok());
    const QByteArray file = *NativeOfText(folder) + "/sorvy.ini";
    QVERIFY(::access(file.constData(), F_OK) == 0);
    PubMod next(folder, kNoHome);
    QVERIFY(next.LoadExtList());
    next.LoadPlugInPaths();
    QCOMPARE(ToList(next.ExtList()), QStringList{"htm"});
    QCOMPARE(next.PlugInPath()[0], QString("/ed"));
}

QTEST_GUILESS_MAIN(TestPubMod)
#include "tst_pub_mod.moc"
