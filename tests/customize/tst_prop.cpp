// The Customize dialog run for real against the settings tables in a temporary program folder
// and a desktop that records messages and answers dialogs.

#include "customize/check_list_box.h"
#include "customize/prop.h"
#include "fake_desktop_services.h"
#include "settings/pub_mod.h"
#include "fixture_files.h"
#include "unprivileged.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

// NumExt holds the last index rather than the count: with NumExt=3 all four lines Ext0 to Ext3
// load, as loadFillsFromTheTables expects, and a save of four entries writes NumExt=3 again. The
// text attributes 1, 0, 2 and 1 cover checked, unchecked and an unusual number. "c,sv" shows that
// only the first comma splits an entry. The plug-in paths hold non-ASCII letters and a blank, so
// both must survive a load and a save.
const QByteArray kProfile = "[Extension]\r\nNumExt=3\r\nExt0=1,htm\r\nExt1=0,txt\r\nExt2=2,md\r\nExt3=1,c,sv\r\n"
                            "[Plug-In]\r\nHTMLEditor=/opt/エディタ/edit\r\nFTP=/usr/bin/ftp tool\r\n";

// A program folder with a profile loaded into the tables, and the dialog over them.
struct Env {
    // A null profile writes no file, so the tables load from nothing. The recovery flag only
    // disables Cancel. recoveryModeLeavesOnlyThroughOk still expects an empty list and no way out
    // but OK, so this is done before show().
    explicit Env(bool recovery = false, const QByteArray& profile = kProfile)
    {
        // Every later step writes into this folder, so a failure to create it stops the test here,
        // not later in a confusing way.
        Q_ASSERT(app.isValid());
        if (!profile.isNull())
            WriteFile(Ini(), profile);
        // The tables are loaded before the dialog is built, so the dialog fills itself from them,
        // as a real start would.
        pub.LoadExtList();
        pub.LoadPlugInPaths();
        // browse expects the file dialog to open in this folder (lpstrInitialDir).
        desktop.currentDirectory = app.path();
        // The callback collects every file-list pattern the dialog hands on. The tests expect one
        // pattern after a save that took, and none after Cancel, a refused OK or a failed write.
        prop = std::make_unique<Prop>(pub, desktop, [this](const QString& p) { patterns << p; });
        if (recovery)
            prop->Command3[1]->setEnabled(false);
        prop->show();
    }
    // The profile sits in the temporary program folder, so the real settings are never touched.
    QString Ini() const { return app.filePath(QStringLiteral("sorvy.ini")); }
    // Each row is a check mark followed by its text: "+htm" is checked, "-txt" is not. This is the
    // list as the dialog shows it, which can differ from the tables until OK.
    QStringList Entries() const
    {
        QStringList entries;
        for (int i = 0; i < prop->List1->count(); ++i)
            entries << QStringLiteral("%1%2").arg(prop->List1->isChecked(i) ? "+" : "-", prop->List1->text(i));
        return entries;
    }
    // The prompts of the boxes shown; every box the dialog shows is plain and has no title.
    QStringList Messages() const
    {
        // A plain box with no title shows as its prompt alone. Any other style or title is spelled
        // out in the string, so an unexpected box also fails the comparison.
        QStringList texts;
        for (const RecordedMessage& m : desktop.messages)
            texts << (m.style == 0 && m.title.isEmpty() ? m.prompt : QStringLiteral("(style %1, title %2) %3").arg(m.style).arg(m.title, m.prompt));
        return texts;
    }

    // Members start in declaration order, so the folder exists before PubMod is given its path.
    // prop is declared last, so it is destroyed first, before the tables and the desktop its
    // constructor was given.
    QTemporaryDir app;
    PubMod pub{app.path()};
    FakeDesktopServices desktop;
    QStringList patterns;
    std::unique_ptr<Prop> prop;
};

// This reads the tables, not the dialog: each entry is its attribute number followed by its
// extension, e.g. "1htm". It shows what is in force, whatever the dialog still shows.
QStringList Ext(const PubMod& pub)
{
    QStringList entries;
    for (size_t i = 0; i < pub.ExtList().size(); ++i)
        entries << QStringLiteral("%1%2").arg(pub.TextAttr()[i]).arg(pub.ExtList()[i]);
    return entries;
}

}  // namespace

// FileDialogAnswer is a column type in browse_data, which QTest can hold only as a registered
// metatype.
Q_DECLARE_METATYPE(FileDialogAnswer)

class TestProp : public QObject {
    Q_OBJECT

private slots:
    // The dialog has a fixed layout: position, size, parents, captions, fonts, accessible names
    // and Tab order are all checked against fixed values.
    void designedWindow()
    {
        Env env;
        Prop& p = *env.prop;
        QCOMPARE(p.windowTitle(), QStringLiteral("Sorvane カスタマイズ"));
        QVERIFY(p.isModal());
        const Qt::WindowFlags flags = p.windowFlags();
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint)));
        // The minimum and maximum size both equal the geometry, so the window cannot be resized.
        QCOMPARE(p.geometry(), QRect(89, 63, 442, 357));
        QCOMPARE(p.minimumSize(), QSize(442, 357));
        QCOMPARE(p.maximumSize(), QSize(442, 357));

        // Each row names a control, the widget it must sit in, its geometry within that widget,
        // and its caption, or nullptr when it has none.
        const struct {
            QWidget* control;
            QWidget* container;
            QRect place;
            const char* caption;
        } controls[] = {
            {p.Frame1, &p, {8, 8, 425, 153}, "表示拡張子＆テキスト属性設定"},
            {p.List1, p.Frame1, {8, 24, 233, 112}, nullptr},
            {p.Command1[0], p.Frame1, {256, 24, 105, 25}, "追加"},
            {p.Command1[1], p.Frame1, {256, 56, 105, 25}, "削除"},
            {p.Frame2, &p, {8, 168, 425, 137}, "ソフト設定"},
            {p.Label1[0], p.Frame2, {16, 24, 233, 17}, "HTML編集ソフト"},
            {p.Text1[0], p.Frame2, {16, 48, 329, 25}, nullptr},
            {p.Command2[0], p.Frame2, {352, 48, 65, 25}, "参照"},
            {p.Label1[1], p.Frame2, {16, 80, 233, 17}, "ＦＴＰソフト"},
            {p.Text1[1], p.Frame2, {16, 104, 329, 25}, nullptr},
            {p.Command2[1], p.Frame2, {352, 104, 65, 25}, "参照"},
            {p.Command3[0], &p, {184, 312, 97, 33}, "ＯＫ"},
            {p.Command3[1], &p, {304, 312, 97, 33}, "キャンセル"},
        };
        // The caption is read by kind: the title of a group box, the text of a label, and
        // otherwise the text of a button. Every remaining control with a caption in the table is a
        // push button.
        for (const auto& c : controls) {
            QCOMPARE(c.control->parentWidget(), c.container);
            QCOMPARE(c.control->geometry(), c.place);
            if (!c.caption)
                continue;
            const QString caption = QString::fromUtf8(c.caption);
            if (auto* frame = qobject_cast<QGroupBox*>(c.control))
                QCOMPARE(frame->title(), caption);
            else if (auto* label = qobject_cast<QLabel*>(c.control))
                QCOMPARE(label->text(), caption);
            else
                QCOMPARE(static_cast<QPushButton*>(c.control)->text(), caption);
        }
        // The default button is the one that takes Enter where no other button has the focus, as
        // keys checks.
        QVERIFY(p.Command3[0]->isDefault());

        // The designed face where it exists, else the Gothic one set-up installs; 12 points;
        // the frames' captions bold and underlined, their contents not.
        const QStringList faces{QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")};
        // QFontInfo reports the family actually matched, not the one asked for. On failure the
        // message names the family that was found.
        QVERIFY2(faces.contains(QFontInfo(p.font()).family()), qPrintable(QFontInfo(p.font()).family()));
        QCOMPARE(p.font().pointSize(), 12);
        QVERIFY(p.Frame1->font().bold() && p.Frame1->font().underline());
        QVERIFY(p.Frame2->font().bold() && p.Frame2->font().underline());
        for (QWidget* inside : {static_cast<QWidget*>(p.List1), static_cast<QWidget*>(p.Label1[0]),
                                static_cast<QWidget*>(p.Text1[1]), static_cast<QWidget*>(p.Command2[0])}) {
            // The frames' bold and underline must not reach their children. Each of the sampled
            // controls keeps a plain 12-point font.
            QVERIFY(!inside->font().bold() && !inside->font().underline());
            QCOMPARE(inside->font().pointSize(), 12);
        }

        // A screen reader names each path box by its own label.
        for (size_t i = 0; i < 2; ++i) {
            // Both path boxes must expose an accessible interface; a null one fails here before
            // its name is read.
            QAccessibleInterface* box = QAccessible::queryAccessibleInterface(p.Text1[i]);
            QVERIFY(box);
            QCOMPARE(box->text(QAccessible::Name), p.Label1[i]->text());
        }

        // The list has no label of its own, so it is named by its frame's title.
        QCOMPARE(QAccessible::queryAccessibleInterface(p.List1)->text(QAccessible::Name), p.Frame1->title());
        // The two browse buttons read alike; each is named by the program it picks.
        QCOMPARE(QAccessible::queryAccessibleInterface(p.Command2[0])->text(QAccessible::Name),
                 QStringLiteral("HTML編集ソフトの参照"));
        QCOMPARE(QAccessible::queryAccessibleInterface(p.Command2[1])->text(QAccessible::Name),
                 QStringLiteral("ＦＴＰソフトの参照"));

        // Tab order, from the list, which has the focus at opening.
        QCOMPARE(p.focusWidget(), p.List1);
        // Labels and frames take no Tab focus, so they are not in this order.
        const QList<QWidget*> order{p.List1,    p.Command1[0], p.Command1[1], p.Text1[0],   p.Text1[1],
                                    p.Command2[0], p.Command2[1], p.Command3[0], p.Command3[1]};
        // Starting from the list, the walk follows the focus chain and skips every widget that Tab
        // would pass over. Each stop must match the next control in the order.
        QWidget* w = p.List1;
        for (qsizetype i = 1; i < order.size(); ++i) {
            // The do-while always takes at least one step, so the widget just matched is never
            // matched again.
            do
                w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus));
            QCOMPARE(w, order[i]);
        }
    }

    // Only attribute 1 opens checked: md, stored as 2, shows unchecked like txt.
    void loadFillsFromTheTables()
    {
        Env env;
        // Text attribute 1 opens checked; 0 and any other number unchecked.
        QCOMPARE(env.Entries(), (QStringList{"+htm", "-txt", "-md", "+c,sv"}));
        // Both paths show exactly as stored, non-ASCII letters and the blank included.
        QCOMPARE(env.prop->Text1[0]->text(), QStringLiteral("/opt/エディタ/edit"));
        QCOMPARE(env.prop->Text1[1]->text(), QStringLiteral("/usr/bin/ftp tool"));
    }

    // The answer is queued for the fake input box, and the list that follows is the expected
    // result.
    void add_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("entries");
        const QStringList before{"+htm", "-txt", "-md", "+c,sv"};
        QTest::newRow("new, added last and unchecked") << "HTML" << before + QStringList{"-HTML"};
        // txt is listed, so "TXT" adds nothing and shows no message. The duplicate check ignores
        // letter case.
        QTest::newRow("listed in another case") << "TXT" << before;
        QTest::newRow("empty or cancelled") << "" << before;
        // Full-width ＭＤ is added although md is listed. The case-insensitive comparison does not
        // fold width.
        QTest::newRow("full-width letters") << QString::fromUtf8("ＭＤ") << before + QStringList{QString::fromUtf8("-ＭＤ")};
        // A blank at the end would be lost at the next load; the dot is the user's way of saying
        // "extension".
        QTest::newRow("blanks at the ends trimmed") << "  css\t" << before + QStringList{"-css"};
        // Trimming comes before the duplicate check, so " TXT " meets txt.
        QTest::newRow("trimmed, then listed in another case") << " TXT " << before;
        QTest::newRow("leading dot dropped") << ".css" << before + QStringList{"-css"};
        // The pasted CR LF is trimmed as a blank at the end, not refused as a control character.
        QTest::newRow("a line break pasted at the end") << "css\r\n" << before + QStringList{"-css"};
        // The profile keys and sections use '=' and ']', yet the list keeps such an extension as
        // typed.
        QTest::newRow("equals sign and bracket are stored as they are") << "]a=b" << before + QStringList{"-]a=b"};
        QTest::newRow("two dots") << "tar.gz" << before + QStringList{"-tar.gz"};
        // Two UTF-16 units, one character.
        QTest::newRow("a character outside the Basic Multilingual Plane")
            << QString::fromUtf8("𠮷") << before + QStringList{QString::fromUtf8("-𠮷")};
    }

    // One click on Add asks once, with this prompt and title, and shows no message box, whatever
    // the outcome.
    void add()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, entries);
        Env env;
        env.desktop.answers = {answer};
        QTest::mouseClick(env.prop->Command1[0], Qt::LeftButton);
        QCOMPARE(env.desktop.asked, QStringList{QStringLiteral("追加する拡張子を入力してください")});
        QCOMPARE(env.desktop.askedTitles, QStringList{QStringLiteral("表示拡張子設定")});
        QCOMPARE(env.Entries(), entries);
        QVERIFY(env.desktop.messages.empty());
    }

    // What the profile or the file list's pattern cannot carry is refused when it is added, with
    // a message naming the text; nothing is added.
    void addRefused_data()
    {
        // named is the text as the message quotes it. Control characters show as their visible
        // symbols, a lone surrogate as U+FFFD, and overlong text is cut to 60 characters plus an
        // ellipsis.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("named");  // as the message shows it
        QTest::addColumn<QString>("why");    // the message's second line
        const QString control = QStringLiteral("改行やタブなどの制御文字は拡張子に使えません。");
        QTest::newRow("pattern separator") << "a;b" << "a;b" << QStringLiteral("「;」は拡張子の区切りに使われるため使えません。");
        QTest::newRow("line break inside") << "a\nb" << QString::fromUtf8("a␊b") << control;
        QTest::newRow("NUL") << QString("a") + QChar(0) + "b" << QString::fromUtf8("a␀b") << control;
        QTest::newRow("tab inside") << "a\tb" << QString::fromUtf8("a␉b") << control;
        // A high surrogate followed by 'a' is half a pair. The message replaces it, so the refused
        // text still prints.
        QTest::newRow("half of a surrogate pair") << QString(QChar(0xD842)) + "a" << QString::fromUtf8("\uFFFDa") << control;
        QTest::newRow("path separator") << "a/b" << "a/b" << QStringLiteral("「/」はファイル名に使えないため、拡張子にも使えません。");
        const QString wildcard = QStringLiteral("「*」と「?」は、ほかの拡張子のファイルまで表示するワイルドカードになるため使えません。");
        QTest::newRow("star") << "h*" << "h*" << wildcard;
        // The name keeps the two-unit character whole ahead of the star.
        QTest::newRow("a character outside the Basic Multilingual Plane, named whole")
            << QString::fromUtf8("𠮷*") << QString::fromUtf8("𠮷*") << wildcard;
        QTest::newRow("question mark") << "ht?" << "ht?" << wildcard;
        // 300 'x' count as 300 bytes, over the 253-byte limit. The message quotes the length it
        // measured and the limit.
        QTest::newRow("longer than any file name holds") << QString(300, u'x') << QString(60, u'x') + QString::fromUtf8("…")
                                                         << QStringLiteral("長すぎます（300 バイトあります）。拡張子はファイル名に収まる 253 バイトまでです。");
    }

    // One click gives exactly one message: the refused text in brackets, then CR LF and the
    // reason. The list is unchanged.
    void addRefused()
    {
        QFETCH(QString, answer);
        QFETCH(QString, named);
        QFETCH(QString, why);
        Env env;
        env.desktop.answers = {answer};
        QTest::mouseClick(env.prop->Command1[0], Qt::LeftButton);
        QCOMPARE(env.Messages(), QStringList{QStringLiteral("拡張子「%1」は追加できません。\r\n%2").arg(named, why)});
        QCOMPARE(env.Entries(), (QStringList{"+htm", "-txt", "-md", "+c,sv"}));
    }

    // The check that refuses ';' and '*' applies only to Add. Entries loaded from a profile show,
    // and OK saves them with no message and with their attributes as checked.
    void profileWithUnusualEntriesStillLoads()
    {
        // Entries that cannot be added here may come from a profile made elsewhere: they load,
        // show and save as they are.
        Env env(false, "[Extension]\r\nNumExt=1\r\nExt0=1,a;b\r\nExt1=0,h*\r\n");
        QCOMPARE(env.Entries(), (QStringList{"+a;b", "-h*"}));
        QTest::mouseClick(env.prop->Command3[0], Qt::LeftButton);
        QVERIFY(env.desktop.messages.empty());
        QCOMPARE(Ext(env.pub), (QStringList{"1a;b", "0h*"}));
    }

    // Window activation and focus arrive through the window system, so each is awaited (up to 5000
    // ms) before the keys are sent.
    void firstDeleteDeletesNothing()
    {
        // The list takes the focus when the dialog opens; no entry is current until the user
        // picks one, so Delete pressed at once removes nothing.
        Env env;
        Prop& p = *env.prop;
        p.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&p));
        QTRY_VERIFY_WITH_TIMEOUT(p.List1->hasFocus(), 5000);
        // With the focus on the list but no row current, Delete has nothing to remove.
        QCOMPARE(p.List1->currentRow(), -1);
        QTest::mouseClick(p.Command1[1], Qt::LeftButton);
        QCOMPARE(env.Entries(), (QStringList{"+htm", "-txt", "-md", "+c,sv"}));
        // Picked by the keyboard, an entry is current and goes.
        p.List1->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(p.List1->hasFocus(), 5000);
        // Down from no current row makes the first row current.
        QTest::keyClick(p.List1, Qt::Key_Down);
        QCOMPARE(p.List1->currentRow(), 0);
        QTest::mouseClick(p.Command1[1], Qt::LeftButton);
        QCOMPARE(env.Entries(), (QStringList{"-txt", "-md", "+c,sv"}));
    }

    // Enter on a button that has the focus presses that button; Enter anywhere else is OK, and Esc
    // is Cancel.
    void keys_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QStringList>("entries");  // as shown afterwards
        const QStringList before{"+htm", "-txt", "-md", "+c,sv"};
        QTest::newRow("Enter on OK") << "OK" << int(Qt::Key_Return) << true << true << before;
        QTest::newRow("Enter on Cancel") << "Cancel" << int(Qt::Key_Return) << false << true << before;
        QTest::newRow("Enter on Delete") << "Delete" << int(Qt::Key_Return) << false << false
                                         << QStringList{"-txt", "-md", "+c,sv"};
        // Add asks, and the queued answer "css" is appended unchecked. The dialog stays open.
        QTest::newRow("Enter on Add") << "Add" << int(Qt::Key_Return) << false << false << before + QStringList{"-css"};
        // Enter on Browse opens one file dialog (checked below) and changes neither the list nor
        // the profile.
        QTest::newRow("Enter on Browse") << "Browse" << int(Qt::Key_Return) << false << false << before;
        QTest::newRow("keypad Enter on Cancel") << "Cancel" << int(Qt::Key_Enter) << false << true << before;
        QTest::newRow("Enter in the list") << "List" << int(Qt::Key_Return) << true << true << before;
        QTest::newRow("Enter in a path box") << "Path" << int(Qt::Key_Return) << true << true << before;
        QTest::newRow("Esc in the list") << "List" << int(Qt::Key_Escape) << false << true << before;
        QTest::newRow("Esc on OK") << "OK" << int(Qt::Key_Escape) << false << true << before;
    }

    // Row 0 is made current so that Delete has something to remove. The focus is given with a Tab
    // reason, as a user tabbing in would.
    void keys()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, saved);
        QFETCH(bool, closed);
        QFETCH(QStringList, entries);
        Env env;
        Prop& p = *env.prop;
        env.desktop.answers = {QStringLiteral("css")};
        p.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&p));
        p.List1->setCurrentRow(0);  // for Delete
        const QMap<QString, QWidget*> widgets{{"OK", p.Command3[0]},     {"Cancel", p.Command3[1]},
                                              {"Delete", p.Command1[1]}, {"Add", p.Command1[0]},
                                              {"Browse", p.Command2[0]}, {"List", p.List1},
                                              {"Path", p.Text1[1]}};
        QWidget* target = widgets.value(focus);
        target->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY_WITH_TIMEOUT(target->hasFocus(), 5000);
        // The profile is read before the key, so any write, even of identical entries, has to
        // change the bytes to count as saved.
        const QByteArray before = ReadFile(env.Ini());
        // The key goes to the widget that really holds the focus, not to the one asked for.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));

        QCOMPARE(!p.isVisible(), closed);
        QCOMPARE(env.Entries(), entries);
        QCOMPARE(ReadFile(env.Ini()) != before, saved);
        QCOMPARE(!env.patterns.isEmpty(), saved);
        // Exactly one file dialog opens, and only when Browse has the focus.
        QCOMPARE(env.desktop.fileDialogs.size(), size_t(focus == "Browse" ? 1 : 0));
    }

    // Space toggles the current row: row 1, txt, turns checked.
    void checkBoxesFollowSpaceAndClicks()
    {
        Env env;
        Prop& p = *env.prop;
        p.List1->setCurrentRow(1);
        QTest::keyClick(p.List1, Qt::Key_Space);
        QCOMPARE(env.Entries(), (QStringList{"+htm", "+txt", "-md", "+c,sv"}));
        // A click on an entry's box, where the style draws it.
        QStyleOptionViewItem option;
        option.initFrom(p.List1);
        option.rect = p.List1->visualRect(p.List1->model()->index(0, 0));
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        const QRect box = p.List1->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, p.List1);
        QTest::mouseClick(p.List1->viewport(), Qt::LeftButton, {}, box.center());
        QCOMPARE(env.Entries(), (QStringList{"-htm", "+txt", "-md", "+c,sv"}));
    }

    // setCurrentRow(-1) clears the current row, so Delete removes nothing.
    void deleteTheCurrentEntry()
    {
        Env env;
        env.prop->List1->setCurrentRow(-1);
        QTest::mouseClick(env.prop->Command1[1], Qt::LeftButton);
        QCOMPARE(env.Entries().size(), 4);

        env.prop->List1->setCurrentRow(0);  // checked
        QTest::mouseClick(env.prop->Command1[1], Qt::LeftButton);
        QCOMPARE(env.Entries(), (QStringList{"-txt", "-md", "+c,sv"}));
        // No entry is current after a delete: a second press removes nothing.
        QTest::mouseClick(env.prop->Command1[1], Qt::LeftButton);
        QCOMPARE(env.Entries().size(), 3);
        QVERIFY(env.desktop.messages.empty());
    }

    // The answer is what the fake file dialog returns. A zero first field with a zero third field
    // is Cancel. A zero first field with a non-zero third field is a failure. Neither changes the
    // box nor shows a message.
    void browse_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<FileDialogAnswer>("answer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("messages");
        const QString program = QStringLiteral("/bin/sh");
        const QString editor = QStringLiteral("/opt/エディタ/edit");
        const QString ftp = QStringLiteral("/usr/bin/ftp tool");
        QTest::newRow("editor chosen") << 0 << FileDialogAnswer{1, program, 0} << program << QStringList{};
        QTest::newRow("ftp chosen") << 1 << FileDialogAnswer{1, program, 0} << program << QStringList{};
        QTest::newRow("cancelled") << 0 << FileDialogAnswer{0, {}, 0} << editor << QStringList{};
        QTest::newRow("failed") << 1 << FileDialogAnswer{0, {}, 12291} << ftp << QStringList{};
        // A chosen path must be an existing file. A missing file and a folder both leave the old
        // text and give the same message.
        QTest::newRow("names no file") << 1 << FileDialogAnswer{1, QStringLiteral("/nowhere/x.exe"), 0} << ftp
                                       << QStringList{QStringLiteral("存在しないファイルを選択しました")};
        QTest::newRow("names a folder") << 0 << FileDialogAnswer{1, QStringLiteral("/usr"), 0} << editor
                                        << QStringList{QStringLiteral("存在しないファイルを選択しました")};
    }

    // The recorded request must show the dialog's owner, its title, a filter of description and
    // pattern each ended by NUL, and a file buffer of 255 NULs.
    void browse()
    {
        QFETCH(int, row);
        QFETCH(FileDialogAnswer, answer);
        QFETCH(QString, text);
        QFETCH(QStringList, messages);
        Env env;
        env.desktop.fileDialogAnswers = {answer};
        QTest::mouseClick(env.prop->Command2[size_t(row)], Qt::LeftButton);
        QCOMPARE(env.desktop.fileDialogs.size(), size_t(1));
        const OpenFileName& record = env.desktop.fileDialogs.front().second;
        QCOMPARE(env.desktop.fileDialogs.front().first, QStringLiteral("open"));
        QCOMPARE(record.hwndOwner, env.prop.get());
        QCOMPARE(record.lpstrTitle, row == 0 ? QStringLiteral("HTML編集ソフトの選択") : QStringLiteral("ＦＴＰソフトの選択"));
        QCOMPARE(record.lpstrFilter, QStringLiteral("実行形式ファイル (*.exe)") + QChar(0) + QStringLiteral("*.exe") + QChar(0));
        QCOMPARE(record.nFilterIndex, 0);
        QCOMPARE(record.lpstrFile, QString(255, QChar(0)));
        QCOMPARE(record.lpstrInitialDir, env.app.path());
        QCOMPARE(record.Flags, 0);
        // Only the box of the browsed row can change. The other box keeps its loaded path.
        QCOMPARE(env.prop->Text1[size_t(row)]->text(), text);
        QCOMPARE(env.Messages(), messages);
    }

    // Deleting txt leaves htm, md, c,sv. HTML is appended, and its row 3 is checked while row 0,
    // htm, is unchecked. Only the check state is saved, so md's 2 becomes 0: the tables read 0htm,
    // 0md, 1c,sv, 1HTML.
    void okSavesTheListAsShown()
    {
        Env env;
        Prop& p = *env.prop;
        p.List1->setCurrentRow(1);
        p.Command1_Click(1);                       // txt gone
        env.desktop.answers = {QStringLiteral("HTML")};
        p.Command1_Click(0);                       // HTML added last
        p.List1->setChecked(3, true);
        p.List1->setChecked(0, false);
        p.Text1[0]->setText(QStringLiteral("  typed by hand  "));
        p.Text1[1]->clear();
        // Enter in the list answers OK, the default button.
        QTest::keyClick(p.List1, Qt::Key_Return);  // Enter answers OK

        QVERIFY(!p.isVisible());
        QCOMPARE(p.result(), int(QDialog::Accepted));
        QVERIFY(env.desktop.messages.empty());
        QCOMPARE(Ext(env.pub), (QStringList{"0htm", "0md", "1c,sv", "1HTML"}));
        // Paths are saved as typed, untrimmed. An empty box saves an empty value.
        QCOMPARE(env.pub.PlugInPath()[0], QStringLiteral("  typed by hand  "));
        QCOMPARE(env.pub.PlugInPath()[1], QString());
        // The pattern is each extension as "*.ext", joined by ';' in list order.
        QCOMPARE(env.patterns, QStringList{QStringLiteral("*.htm;*.md;*.c,sv;*.HTML")});
        const QByteArray ini = ReadFile(env.Ini());
        // Four entries are saved with NumExt=3, the last index.
        QVERIFY2(ini.contains("NumExt=3\r\nExt0=0,htm\r\nExt1=0,md\r\nExt2=1,c,sv\r\nExt3=1,HTML\r\n"), ini.constData());
        QVERIFY2(ini.contains("HTMLEditor=  typed by hand  \r\nFTP=\r\n"), ini.constData());
    }

    void okWithAnEmptyListStaysOpen()
    {
        Env env;
        Prop& p = *env.prop;
        // Deleting row 0 until the list is empty leaves nothing for OK to save.
        while (p.List1->count() > 0) {
            p.List1->setCurrentRow(0);
            p.Command1_Click(1);
        }
        const QByteArray before = ReadFile(env.Ini());
        QTest::mouseClick(p.Command3[0], Qt::LeftButton);
        // OK is refused with a message, and the dialog stays open with the profile, the tables and
        // the patterns all untouched.
        QCOMPARE(env.Messages(), QStringList{QStringLiteral("拡張子が１つも設定されていません")});
        QVERIFY(p.isVisible());
        QCOMPARE(ReadFile(env.Ini()), before);
        QCOMPARE(Ext(env.pub), (QStringList{"1htm", "0txt", "2md", "1c,sv"}));
        QVERIFY(env.patterns.isEmpty());
    }

    void cancelTouchesNothing_data()
    {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("button") << false;
        QTest::newRow("Esc") << true;
    }

    // Add, Delete and Browse change only the dialog. Cancel by button or by Esc then leaves the
    // profile, the tables and the paths as they were.
    void cancelTouchesNothing()
    {
        QFETCH(bool, byEsc);
        Env env;
        Prop& p = *env.prop;
        const QByteArray before = ReadFile(env.Ini());
        env.desktop.answers = {QStringLiteral("css")};
        p.Command1_Click(0);
        p.List1->setCurrentRow(0);
        p.Command1_Click(1);
        env.desktop.fileDialogAnswers = {{1, QStringLiteral("/bin/sh"), 0}};
        p.Command2_Click(0);
        QCOMPARE(p.Text1[0]->text(), QStringLiteral("/bin/sh"));
        if (byEsc)
            QTest::keyClick(p.List1, Qt::Key_Escape);
        else
            QTest::mouseClick(p.Command3[1], Qt::LeftButton);
        QVERIFY(!p.isVisible());
        QCOMPARE(p.result(), int(QDialog::Rejected));
        QCOMPARE(ReadFile(env.Ini()), before);
        QCOMPARE(Ext(env.pub), (QStringList{"1htm", "0txt", "2md", "1c,sv"}));
        QCOMPARE(env.pub.PlugInPath()[0], QStringLiteral("/opt/エディタ/edit"));
        QVERIFY(env.patterns.isEmpty());

        // A close request from the window manager is a Cancel too.
        Env again;
        QVERIFY(again.prop->close());
        QVERIFY(!again.prop->isVisible());
        QCOMPARE(again.prop->result(), int(QDialog::Rejected));
    }

    // With Cancel disabled, the list and both paths open empty, though the tables hold entries.
    void recoveryModeLeavesOnlyThroughOk()
    {
        Env env(true);
        Prop& p = *env.prop;
        QVERIFY(!p.Command3[1]->isEnabled());
        QCOMPARE(p.List1->count(), 0);  // the tables hold entries, but they are not shown
        QVERIFY(p.Text1[0]->text().isEmpty() && p.Text1[1]->text().isEmpty());

        // Esc, close() and reject() all leave the dialog open; close() reports false.
        QTest::keyClick(p.List1, Qt::Key_Escape);
        QVERIFY(p.isVisible());
        QVERIFY(!p.close());
        QVERIFY(p.isVisible());
        p.reject();
        QVERIFY(p.isVisible());
        // OK on the empty list gets the same refusal as in normal mode.
        p.Command3_Click(0);
        QCOMPARE(env.Messages(), QStringList{QStringLiteral("拡張子が１つも設定されていません")});
        QVERIFY(p.isVisible());

        env.desktop.answers = {QStringLiteral("htm")};
        p.Command1_Click(0);
        p.Text1[1]->setText(QStringLiteral("/usr/bin/lftp"));
        QTest::mouseClick(p.Command3[0], Qt::LeftButton);
        QVERIFY(!p.isVisible());
        QCOMPARE(p.result(), int(QDialog::Accepted));
        // The added htm is unchecked, so it is saved as 0. The editor path saves empty because its
        // box was shown empty.
        QCOMPARE(Ext(env.pub), QStringList{"0htm"});
        QCOMPARE(env.pub.PlugInPath()[0], QString());
        QCOMPARE(env.pub.PlugInPath()[1], QStringLiteral("/usr/bin/lftp"));
        QCOMPARE(env.patterns, QStringList{QStringLiteral("*.htm")});
    }

    // number is what the error message must begin with, set between blanks.
    void failedSave_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<bool>("recovery");
        QTest::addColumn<int>("number");
        QTest::newRow("folder in its place") << "folder" << false << 75;
        QTest::newRow("read-only file") << "read-only" << false << 70;
        QTest::newRow("disk full") << "full" << false << 61;
        QTest::newRow("recovery mode, folder in its place") << "folder" << true << 75;
    }

    void failedSave()
    {
        QFETCH(QString, obstacle);
        QFETCH(bool, recovery);
        QFETCH(int, number);
        // Only the read-only case runs unprivileged. The other obstacles hold for root as well.
        if (obstacle == "read-only")
            SORVANE_AS_UNPRIVILEGED();  // root writes any file

        Env env(recovery);
        // A folder named like the profile replaces the file, so the profile cannot be written.
        if (obstacle == "folder") {
            // A folder where the profile file should be: no user, root included, can write it.
            QVERIFY(QFile::remove(env.Ini()));
            QVERIFY(QDir(env.app.path()).mkdir(QStringLiteral("sorvy.ini")));
        } else if (obstacle == "read-only") {
            QVERIFY(QFile::setPermissions(env.Ini(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        // The profile as it stood before, to prove the failed save leaves it untouched.
        const QByteArray before = ReadFile(env.Ini());
        Prop& p = *env.prop;
        env.desktop.answers = {QStringLiteral("css")};
        p.Command1_Click(0);
        p.Text1[0]->setText(QStringLiteral("/usr/bin/new-editor"));

        // Writing past the limit fails with EFBIG once SIGXFSZ no longer kills us; it binds root too.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit oldLimit{};
        ::getrlimit(RLIMIT_FSIZE, &oldLimit);
        if (obstacle == "full") {
            rlimit small = oldLimit;
            // A 16-byte limit is shorter than the profile already written, so rewriting it fails
            // part way.
            small.rlim_cur = 16;
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        QTest::mouseClick(p.Command3[0], Qt::LeftButton);
        ::setrlimit(RLIMIT_FSIZE, &oldLimit);
        std::signal(SIGXFSZ, oldHandler);

        // One message, beginning with the number and naming the profile's full path. The file
        // itself is unchanged.
        QCOMPARE(env.desktop.messages.size(), size_t(1));
        const QString message = env.Messages().front();
        QVERIFY2(message.startsWith(QStringLiteral(" %1 ").arg(number)), qPrintable(message));
        QVERIFY2(message.contains(env.Ini()), qPrintable(message));
        QCOMPARE(ReadFile(env.Ini()), before);
        // In recovery mode the list started empty, so css alone is in force for this run and its
        // pattern is handed on, though nothing was written.
        if (recovery) {
            // No Cancel, and every OK would fail again: the list holds for this run.
            QVERIFY(!p.isVisible());
            QCOMPARE(Ext(env.pub), QStringList{"0css"});
            QCOMPARE(env.patterns, QStringList{QStringLiteral("*.css")});
            return;
        }
        // Nothing is in force that the next start would not find; the edits wait in the dialog.
        QVERIFY(p.isVisible());
        // The tables and paths keep their old values, while the dialog still shows the edits.
        // Cancel then closes it and changes nothing.
        QCOMPARE(Ext(env.pub), (QStringList{"1htm", "0txt", "2md", "1c,sv"}));
        QCOMPARE(env.pub.PlugInPath()[0], QStringLiteral("/opt/エディタ/edit"));
        QVERIFY(env.patterns.isEmpty());
        QCOMPARE(env.Entries(), (QStringList{"+htm", "-txt", "-md", "+c,sv", "-css"}));
        QCOMPARE(p.Text1[0]->text(), QStringLiteral("/usr/bin/new-editor"));
        QTest::mouseClick(p.Command3[1], Qt::LeftButton);
        QVERIFY(!p.isVisible());
        QCOMPARE(Ext(env.pub), (QStringList{"1htm", "0txt", "2md", "1c,sv"}));
        QCOMPARE(ReadFile(env.Ini()), before);
    }

    void moreEntriesThanCanBeNumbered_data()
    {
        QTest::addColumn<bool>("recovery");
        QTest::newRow("normal mode") << false;
        QTest::newRow("recovery mode") << true;
    }

    void moreEntriesThanCanBeNumbered()
    {
        QFETCH(bool, recovery);
        Env env(recovery);
        Prop& p = *env.prop;
        // The list starts with 4 rows in normal mode and 0 in recovery mode. Either way the loop
        // stops at exactly 32768 rows.
        for (int i = p.List1->count(); i < 32768; ++i)
            p.List1->Append(QString::number(i));
        const QByteArray before = ReadFile(env.Ini());
        p.Command3_Click(0);
        QCOMPARE(env.desktop.messages.size(), size_t(1));
        // The refusal comes before any write: one message, the file unchanged, the tables still at
        // four entries, and the dialog open even in recovery mode.
        QVERIFY2(env.Messages().front().startsWith(QStringLiteral(" 6 ")), qPrintable(env.Messages().front()));
        // Nothing was taken, so the dialog stays open in either mode.
        QVERIFY(p.isVisible());
        QCOMPARE(ReadFile(env.Ini()), before);
        QCOMPARE(env.pub.ExtList().size(), size_t(4));
    }
};

// TestProp is declared in this .cpp, so its moc output is included here. QTEST_MAIN builds the
// application and runs each slot in turn.
QTEST_MAIN(TestProp)
#include "tst_prop.moc"
