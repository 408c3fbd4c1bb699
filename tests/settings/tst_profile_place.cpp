// Where the profile is read and written: beside the program when the user may write there, else
// in the user's configuration folder, whose first save carries the program folder's file over.
// Each case runs as an ordinary user (nobody, when the tests run as root), who may not write a
// folder just because its mode says nobody may.

#include "settings/pub_mod.h"
#include "fixture_files.h"
#include "unprivileged.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file beside the program, with what the program does not know: a comment, an entry above
// NumExt and a section of its own.
const QByteArray kProgramIni("; shipped with the program\r\n[Extension]\r\nNumExt=1\r\nExt0=1,htm\r\nExt1=0,prog\r\n"
                             "[Window]\r\nMaximized=1\r\n");
const QByteArray kUserIni("[Extension]\r\nNumExt=0\r\nExt0=0,user\r\n[Mine]\r\nx=1\r\n");

// What the one save of every case (the entry "saved", the editor /ed) makes of each start.
QByteArray SavedOver(const QString& start)
{
    if (start == u"program")
        return "; shipped with the program\r\n[Extension]\r\nNumExt=0\r\nExt0=1,saved\r\nExt1=0,prog\r\n"
               "[Window]\r\nMaximized=1\r\n[Plug-In]\r\nHTMLEditor=/ed\r\nFTP=\r\n";
    if (start == u"user")
        return "[Extension]\r\nNumExt=0\r\nExt0=1,saved\r\n[Mine]\r\nx=1\r\n[Plug-In]\r\nHTMLEditor=/ed\r\nFTP=\r\n";
    return "[Extension]\r\nNumExt=0\r\nExt0=1,saved\r\n[Plug-In]\r\nHTMLEditor=/ed\r\nFTP=\r\n";
}

// What a load of each file lists.
QByteArray LoadedFrom(const QString& file)
{
    if (file == u"program")
        return "htm|prog";
    return file == u"user" ? "user" : "txt";
}

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// Every file below folder, by its path from there.
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

mode_t ModeOf(const QString& path)
{
    struct stat st {};
    return ::stat(Native(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

QString Listed(const PubMod& pub)
{
    return QStringList(pub.ExtList().begin(), pub.ExtList().end()).join(u'|');
}

// What a child process reports of one start, one save and the next start.
struct Outcome {
    QByteArray loaded;
    int number = -1;
    QString description;
    QByteArray reloaded;
    QByteArray given;
};

}  // namespace

class TestProfilePlace : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadAndSaveFindTheirFile_data();
    void loadAndSaveFindTheirFile();
    void userFolderCannotBeMade_data();
    void userFolderCannotBeMade();

private:
    // The folders of a case, all the user's own: app holds the program, home and xdg the
    // configuration folders that the environment may name.
    QString Path(const QString& name) const { return root_->filePath(name); }
    void MakeFolder(const QString& name, mode_t mode);
    void PutFile(const QString& name, const QByteArray& bytes, mode_t mode);
    // Starts the program, loads, saves and starts it again, in the case's root: as the user, or
    // as the tests' own user when asUser is false.
    Outcome Run(const profile::ConfigEnvironment& environment, bool asUser = true);

    std::unique_ptr<QTemporaryDir> root_;
};

void TestProfilePlace::init()
{
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    QCOMPARE(::chown(Native(root_->path()).constData(), unprivileged::TestUser(), unprivileged::TestGroup()), 0);
    QCOMPARE(::chmod(Native(root_->path()).constData(), 0755), 0);
}

void TestProfilePlace::cleanup()
{
    // A user who is not root removes nothing from a folder it may not write.
    for (const char* name : {"app", "home"})
        ::chmod(Native(Path(QString::fromLatin1(name))).constData(), 0755);
}

void TestProfilePlace::MakeFolder(const QString& name, mode_t mode)
{
    QVERIFY(QDir(root_->path()).mkpath(name));
    QCOMPARE(::chown(Native(Path(name)).constData(), unprivileged::TestUser(), unprivileged::TestGroup()), 0);
    QCOMPARE(::chmod(Native(Path(name)).constData(), mode), 0);
}

void TestProfilePlace::PutFile(const QString& name, const QByteArray& bytes, mode_t mode)
{
    QVERIFY(WriteFile(Path(name), bytes));
    QCOMPARE(::chown(Native(Path(name)).constData(), unprivileged::TestUser(), unprivileged::TestGroup()), 0);
    QCOMPARE(::chmod(Native(Path(name)).constData(), mode), 0);
}

Outcome TestProfilePlace::Run(const profile::ConfigEnvironment& environment, bool asUser)
{
    QByteArray sent;
    const int wait = unprivileged::RunInChild(
        [&] {
            // A relative XDG_CONFIG_HOME would name a folder from here.
            if (::chdir(Native(root_->path()).constData()) != 0)
                return QByteArray("chdir failed");
            QByteArray given;
            PubMod pub(Path("app"), environment);
            const QByteArray loaded = pub.LoadExtList() ? Listed(pub).toUtf8() : QByteArray("load failed");
            const SaveStatus status = pub.SaveSettings({{QStringLiteral("saved"), true}}, QStringLiteral("/ed"), {},
                                                       [&](const QString& pattern) { given = pattern.toUtf8(); });
            PubMod next(Path("app"), environment);
            QByteArray reloaded = next.LoadExtList() ? Listed(next).toUtf8() : QByteArray("load failed");
            next.LoadPlugInPaths();
            reloaded += '|' + next.PlugInPath()[0].toUtf8();
            return loaded + '\n' + QByteArray::number(status.number) + '\n' + reloaded + '\n' + given + '\n'
                   + status.description.toUtf8();
        },
        asUser, &sent);
    if (!WIFEXITED(wait) || WEXITSTATUS(wait) != 0)
        return {"child failed: " + QByteArray::number(wait), -1, {}, {}, {}};
    const QList<QByteArray> lines = sent.split('\n');
    if (lines.size() < 5)
        return {sent, -1, {}, {}, {}};
    return {lines[0], lines[1].toInt(), QString::fromUtf8(lines.mid(4).join('\n')), lines[2], lines[3]};
}

void TestProfilePlace::loadAndSaveFindTheirFile_data()
{
    QTest::addColumn<int>("folderMode");      // of the program's folder, which is the user's
    QTest::addColumn<QString>("programIni");  // sorvy.ini there: "none", "read-only" or "writable"
    QTest::addColumn<bool>("userIni");        // a sorvy.ini in the folder that the environment names
    QTest::addColumn<QString>("xdg");         // XDG_CONFIG_HOME: "unset", "set", "empty" or "relative"
    QTest::addColumn<QString>("who");         // who runs the program: "user", or "root" where the tests may
    QTest::addColumn<QString>("reads");       // "program", "user" or "neither"
    QTest::addColumn<QString>("writes");      // "program" or "user"
    QTest::addColumn<QString>("startsFrom");  // the file that the save starts from: "program", "user", "nothing"

    const auto row = [](const char* name, int folderMode, const char* programIni, bool userIni, const char* xdg,
                        const char* who, const char* reads, const char* writes, const char* startsFrom) {
        QTest::newRow(name) << folderMode << QString::fromLatin1(programIni) << userIni << QString::fromLatin1(xdg)
                            << QString::fromLatin1(who) << QString::fromLatin1(reads) << QString::fromLatin1(writes)
                            << QString::fromLatin1(startsFrom);
    };
    // A folder the user may write keeps its file, whatever lies in the configuration folder.
    row("writable folder, sorvy.ini, user file, XDG set",
        0755, "writable", true, "set", "user", "program", "program", "program");
    row("writable folder, sorvy.ini, user file, XDG unset",
        0755, "writable", true, "unset", "user", "program", "program", "program");
    row("writable folder, sorvy.ini, no user file, XDG set",
        0755, "writable", false, "set", "user", "program", "program", "program");
    row("writable folder, sorvy.ini, no user file, XDG unset",
        0755, "writable", false, "unset", "user", "program", "program", "program");
    row("writable folder, no sorvy.ini, user file, XDG set",
        0755, "none", true, "set", "user", "neither", "program", "nothing");
    row("writable folder, no sorvy.ini, user file, XDG unset",
        0755, "none", true, "unset", "user", "neither", "program", "nothing");
    row("writable folder, no sorvy.ini, no user file, XDG set",
        0755, "none", false, "set", "user", "neither", "program", "nothing");
    row("writable folder, no sorvy.ini, no user file, XDG unset",
        0755, "none", false, "unset", "user", "neither", "program", "nothing");
    // A folder the user may not write: the user's own file once it is there, else the default.
    row("read-only folder, sorvy.ini, user file, XDG set",
        0555, "read-only", true, "set", "user", "user", "user", "user");
    row("read-only folder, sorvy.ini, user file, XDG unset",
        0555, "read-only", true, "unset", "user", "user", "user", "user");
    row("read-only folder, sorvy.ini, no user file, XDG set",
        0555, "read-only", false, "set", "user", "program", "user", "program");
    row("read-only folder, sorvy.ini, no user file, XDG unset",
        0555, "read-only", false, "unset", "user", "program", "user", "program");
    row("read-only folder, no sorvy.ini, user file, XDG set",
        0555, "none", true, "set", "user", "user", "user", "user");
    row("read-only folder, no sorvy.ini, user file, XDG unset",
        0555, "none", true, "unset", "user", "user", "user", "user");
    row("read-only folder, no sorvy.ini, no user file, XDG set",
        0555, "none", false, "set", "user", "neither", "user", "nothing");
    row("read-only folder, no sorvy.ini, no user file, XDG unset",
        0555, "none", false, "unset", "user", "neither", "user", "nothing");
    // A portable install whose folder is closed but whose file is the user's to write.
    row("read-only folder, writable sorvy.ini, user file",
        0555, "writable", true, "set", "user", "program", "program", "program");
    // The XDG rules: an empty variable counts as unset, a relative path is ignored.
    row("read-only folder, no user file, XDG empty",
        0555, "read-only", false, "empty", "user", "program", "user", "program");
    row("read-only folder, user file, XDG relative",
        0555, "read-only", true, "relative", "user", "user", "user", "user");
    // The system's word on who may write, not a guess from the mode: others may write this folder,
    // its owner (the user) may not; root may write a folder that no mode opens.
    row("folder open to all but its owner",
        0577, "read-only", false, "set", "user", "program", "user", "program");
    row("root in a read-only folder",
        0555, "read-only", true, "set", "root", "program", "program", "program");
}

void TestProfilePlace::loadAndSaveFindTheirFile()
{
    QFETCH(int, folderMode);
    QFETCH(QString, programIni);
    QFETCH(bool, userIni);
    QFETCH(QString, xdg);
    QFETCH(QString, who);
    QFETCH(QString, reads);
    QFETCH(QString, writes);
    QFETCH(QString, startsFrom);

    MakeFolder("app", 0755);
    MakeFolder("home", 0755);
    MakeFolder("xdg", 0755);
    if (programIni != u"none")
        PutFile("app/sorvy.ini", kProgramIni, programIni == u"writable" ? 0644 : 0444);
    if (who == u"root" && ::geteuid() != 0)
        QSKIP("only root may write a folder that its mode closes");
    QCOMPARE(::chmod(Native(Path("app")).constData(), mode_t(folderMode)), 0);
    const QString userFolder = xdg == u"set" ? QStringLiteral("xdg/sorvane") : QStringLiteral("home/.config/sorvane");
    const QString userFile = userFolder + QStringLiteral("/sorvy.ini");
    if (userIni) {
        MakeFolder(userFolder, 0700);
        PutFile(userFile, kUserIni, 0644);
    }
    QString xdgValue;
    if (xdg == u"set")
        xdgValue = Path("xdg");
    else if (xdg == u"relative")
        xdgValue = QStringLiteral("xdg");
    const Outcome outcome = Run({xdgValue, Path("home"), {}}, who == u"user");

    QCOMPARE(outcome.loaded, LoadedFrom(reads));
    QCOMPARE(outcome.number, 0);
    QCOMPARE(outcome.given, QByteArray("*.saved"));
    QCOMPARE(outcome.reloaded, QByteArray("saved|/ed"));  // the next start reads what was saved
    const QString written = writes == u"program" ? QStringLiteral("app/sorvy.ini") : userFile;
    QCOMPARE(ReadFile(Path(written)), SavedOver(startsFrom));
    QStringList expectedFiles{written};
    if (programIni != u"none" && writes != u"program") {
        QCOMPARE(ReadFile(Path("app/sorvy.ini")), kProgramIni);
        expectedFiles << QStringLiteral("app/sorvy.ini");
    }
    if (userIni && writes != u"user") {
        QCOMPARE(ReadFile(Path(userFile)), kUserIni);
        expectedFiles << userFile;
    }
    expectedFiles.sort();
    QCOMPARE(FilesBelow(root_->path()), expectedFiles);  // nothing written anywhere else
    // Folders that the save made are the user's alone.
    if (writes == u"user" && !userIni) {
        QCOMPARE(ModeOf(Path(userFolder)), mode_t(0700));
        if (xdg != u"set")
            QCOMPARE(ModeOf(Path("home/.config")), mode_t(0700));
    }
}

void TestProfilePlace::userFolderCannotBeMade_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("described");  // how the description begins; "@" is the case's root

    QTest::newRow("home that the user may not write")
        << "read-only home" << 70 << "フォルダ @/home/.config/sorvane を作成できません: ";
    QTest::newRow("file where the folder should be")
        << "file in the way" << 76 << "フォルダ @/xdg/sorvane を作成できません: ";
    // Nowhere to move to: the program folder stays the place, and refuses the save.
    QTest::newRow("no home") << "no home" << 70 << "ファイル @/app/sorvy.ini に書き込めません: ";
}

void TestProfilePlace::userFolderCannotBeMade()
{
    QFETCH(QString, obstacle);
    QFETCH(int, number);
    QFETCH(QString, described);

    MakeFolder("app", 0755);
    PutFile("app/sorvy.ini", kProgramIni, 0444);
    QCOMPARE(::chmod(Native(Path("app")).constData(), 0555), 0);
    MakeFolder("home", obstacle == u"read-only home" ? 0555 : 0755);
    MakeFolder("xdg", 0755);
    if (obstacle == u"file in the way")
        PutFile("xdg/sorvane", "not a folder", 0644);
    profile::ConfigEnvironment environment{{}, Path("home"), {}};
    if (obstacle == u"file in the way")
        environment.xdgConfigHome = Path("xdg");
    else if (obstacle == u"no home")
        environment.home.clear();
    const QStringList before = FilesBelow(root_->path());

    const Outcome outcome = Run(environment);
    QCOMPARE(outcome.loaded, LoadedFrom("program"));
    QCOMPARE(outcome.number, number);
    const QString prefix = described.replace(u'@', root_->path());
    QVERIFY2(outcome.description.startsWith(prefix), qPrintable(outcome.description));
    QVERIFY2(outcome.description.size() > prefix.size(), qPrintable(outcome.description));  // the reason
    // A save that could not be kept changes nothing; the file beside the program is untouched.
    QCOMPARE(outcome.given, QByteArray());
    QCOMPARE(outcome.reloaded, QByteArray("htm|prog|"));
    QCOMPARE(ReadFile(Path("app/sorvy.ini")), kProgramIni);
    QCOMPARE(FilesBelow(root_->path()), before);
    QVERIFY(!QFileInfo::exists(Path("home/.config")));
}

QTEST_GUILESS_MAIN(TestProfilePlace)
#include "tst_profile_place.moc"
