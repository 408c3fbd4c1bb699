#include "settings/pub_mod.h"

#include "platform/paths/native_path.h"

#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <utility>

namespace {

const QString kExtension = QStringLiteral("Extension");
const QString kPlugIn = QStringLiteral("Plug-In");
const QString kNumExt = QStringLiteral("NumExt");
const QString kHtmlEditor = QStringLiteral("HTMLEditor");
const QString kFtp = QStringLiteral("FTP");

// Entry numbers are 16-bit, and a load cannot step its counter past 32767: the last entry that
// loads is 32766, so a save holds at most 32767 entries.
constexpr int kLastLoadableEntry = 32766;

QString EntryKey(int i) { return QStringLiteral("Ext") + QString::number(i); }

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The entry number that an entry's key names, or -1 for any other key: "Ext" in any letter case,
// then the number in decimal digits with no leading zero, as EntryKey spells it.
int EntryNumberOf(QStringView key)
{
    constexpr qsizetype kLongest = 3 + 5;  // "Ext32766"
    // Names match in any letter case, and no letter outside ASCII folds to one of these.
    const auto is = [](QChar c, char16_t lower) { return (c.unicode() | 0x20) == lower; };
    if (key.size() < 4 || key.size() > kLongest || !is(key[0], u'e') || !is(key[1], u'x') || !is(key[2], u't'))
        return -1;
    const QStringView digits = key.sliced(3);
    if (digits.size() > 1 && digits.front() == u'0')
        return -1;
    int number = 0;
    for (const QChar c : digits) {
        if (!IsDigit(c))
            return -1;
        number = number * 10 + (c.unicode() - u'0');
    }
    return number;
}

// NumExt takes an optional "+" or "-" and ASCII decimal digits, leading zeros allowed, and
// nothing else: no fraction, exponent, group separator, hexadecimal or full-width digit. A hand
// edit that wrote one of those meant something we cannot be sure of, and a refusal sends the user
// to the Customize dialog rather than guessing.
std::optional<qint16> ParseNumExt(QStringView t)
{
    bool negative = false;
    if (!t.isEmpty() && (t.front() == u'+' || t.front() == u'-')) {
        negative = t.front() == u'-';
        t = t.sliced(1);
    }
    if (t.isEmpty())
        return std::nullopt;
    qint32 value = 0;
    for (const QChar c : t) {
        if (!IsDigit(c))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > 32768)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(value);
}

// ReadIni's answer from a reading of the file taken earlier.
QString ReadIn(const profile::Snapshot& file, const QString& section, const QString& key,
               const QString& defaultValue)
{
    // Trimmed once more: blanks inside a pair of quotes count as the value's ends too.
    return profile::Trimmed(profile::ValueIn(file, section, key, defaultValue)).toString();
}

}  // namespace

PubMod::PubMod(const QString& appDirectory, const profile::ConfigEnvironment& environment)
    : place_(profile::DecidePlace(appDirectory, environment)),
      profile_(profile::RecoveryFolder(environment)),
      plugInPath_{}
{
}

profile::WriteResult PubMod::Store(const std::vector<profile::Change>& changes)
{
    return profile_.Put(place_.SavePath(), changes, place_.SeedPath());
}

// No failure of the read reaches the caller: a file that cannot be read reads as a missing one,
// as with the desktop's service, so ReadIni never returns an error number in place of a value.
QString PubMod::ReadIni(const QString& section, const QString& key, const QString& defaultValue)
{
    return ReadIn(*profile_.Current(place_.ReadPath()), section, key, defaultValue);
}

// 1 when stored, 0 when not; never an error number, which would read as "stored". SaveSettings
// does not come through here: it writes all its keys at once and reports why a write failed.
qint32 PubMod::WriteIni(const QString& section, const QString& key, const QString& value)
{
    return Store({{section, key, value}}).number == 0 ? 1 : 0;
}

bool PubMod::LoadExtList()
{
    // The whole load reads one look at the file: a check of the file for each of up to 32,768
    // keys costs more than the rest of the load together, and a file rewritten meanwhile by
    // another program can then not give a list that is half old and half new.
    // A file that is there but cannot be read (no access, too large, a folder) is no missing
    // file: the list it holds cannot be shown, and the user is led to set it again.
    profile::WriteResult unreadable;
    const std::shared_ptr<const profile::Snapshot> file = profile_.Current(place_.ReadPath(), &unreadable);
    if (unreadable.number != 0)
        return false;
    const std::optional<qint16> last = ParseNumExt(ReadIn(*file, kExtension, kNumExt, QStringLiteral("0")));
    // Every fault of NumExt fails before the tables are touched: at start-up they stay empty.
    if (!last || *last < 0 || *last > kLastLoadableEntry)
        return false;
    const int count = *last + 1;
    // Each entry's value, found in one walk through the section's keys: asked for key by key,
    // 32,767 entries would each search the section. Of two keys for one entry the first counts.
    std::vector<QStringView> values;
    std::vector<bool> found;
    try {
        extList_.assign(size_t(count), QString());
        textAttr_.assign(size_t(count), 0);
        values.resize(size_t(count));
        found.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    profile::ForEachKey(*file, kExtension, [&](QStringView key, QStringView value) {
        const int i = EntryNumberOf(key);
        if (i >= 0 && i < count && !found[size_t(i)]) {
            found[size_t(i)] = true;
            values[size_t(i)] = value;
        }
    });
    for (int i = 0; i < count; ++i) {
        // A missing key reads as its default; a value is trimmed once more, as ReadIni trims it.
        const QStringView v = found[size_t(i)] ? profile::Trimmed(values[size_t(i)]) : QStringView(u"1,txt");
        if (v.isEmpty() || !IsDigit(v.front()))
            return false;
        textAttr_[size_t(i)] = qint16(v.front().unicode() - u'0');
        if (v.size() < 2)
            return false;
        // The second character is the separator, whatever it is; a surrogate pair is one character.
        const qsizetype separator = v[1].isHighSurrogate() && v.size() > 2 && v[2].isLowSurrogate() ? 2 : 1;
        extList_[size_t(i)] = v.sliced(std::min(v.size(), 1 + separator)).toString();
    }
    return true;
}

void PubMod::LoadPlugInPaths()
{
    plugInPath_[0] = ReadIni(kPlugIn, kHtmlEditor, QString());
    plugInPath_[1] = ReadIni(kPlugIn, kFtp, QString());
}

QString PubMod::BuildDisplayPattern() const
{
    QString pattern;
    qsizetype size = 0;
    for (const QString& ext : extList_)
        size += ext.size() + 3;
    pattern.reserve(size);
    for (size_t i = 0; i < extList_.size(); ++i) {
        if (i > 0)
            pattern += u';';
        pattern += u"*.";
        pattern += extList_[i];
    }
    return pattern;
}

// Error numbers of a save:
//   5  no entries at all (see below); a text the line format cannot hold (a line break); a path
//      whose bytes are not UTF-8, which could not be read back as the same path; or a character
//      that a CP932 file cannot hold, when a line of the file is not CP932 and moving the file to
//      UTF-8 would lose its bytes
//   6  more entries than a load can read back (32767 at most)
//  57  the device failed while the old file was read or the new one written or flushed
//  61  the disk or the quota is full, or the file size limit is reached
//  70  permission denied (to read the old file, to write it, or, when there is none, to make it
//      in its folder), or a read-only file system; or another save that does not end; or a file
//      whose folder refuses new files, with no folder for the copy that a rewrite in place keeps
//      first
//  75  the old file cannot be read for another reason (a folder or another kind of file, a loop
//      of links, over 64 MiB), so it is not replaced; or the new file cannot be named or renamed
//  76  the folder does not exist, or that of the file a link leads to
// The first save into the user's own profile makes its folder, and a folder it cannot make gives
// the same numbers, the description naming the folder: 70 not permitted, 61 no room, 76 a file
// where a folder should be, 75 anything else (a name too long, a loop of links).
// A rewrite in place reports the failures to make that copy's folder or to write the copy by the
// same numbers, the description naming the copy.
// Errors 5 and 6 found in the settings themselves stop the save before anything is touched. Every
// other failure leaves the old file as it was (a device that fails in the middle of a rewrite in
// place included: the old bytes go back at once, or from the copy at the next start). A save
// that could not write the file replaces nothing: settings that would
// be gone at the next start must not seem kept. Only when unwritten is Apply do the tables and
// File1 take them for this run all the same.
SaveStatus PubMod::SaveSettings(const std::vector<SettingsEntry>& entries, const QString& editorPath,
                                const QString& ftpPath, const std::function<void(const QString&)>& givePattern,
                                Unwritten unwritten)
{
    if (entries.empty())
        return {5, QStringLiteral("保存する拡張子がありません"), false};
    if (entries.size() > size_t(kLastLoadableEntry) + 1)
        return {6, QStringLiteral("拡張子が多すぎます (最大 %1 個)").arg(kLastLoadableEntry + 1), false};
    for (const auto& [path, program] : {std::pair{&editorPath, QStringLiteral("HTML編集ソフト")},
                                        std::pair{&ftpPath, QStringLiteral("ＦＴＰソフト")}}) {
        if (HoldsRawBytes(*path))
            return {5,
                    QStringLiteral("%1のパス %2 は UTF-8 でない文字を含むため、設定ファイルに保存しても同じパスとして"
                                   "読み戻せません")
                        .arg(program, *path),
                    false};
    }

    std::vector<profile::Change> changes;
    changes.reserve(entries.size() + 3);
    changes.push_back({kExtension, kNumExt, QString::number(entries.size() - 1)});
    for (size_t i = 0; i < entries.size(); ++i) {
        QString value;
        value.reserve(2 + entries[i].text.size());
        value += entries[i].checked ? u"1," : u"0,";
        value += entries[i].text;
        changes.push_back({kExtension, EntryKey(int(i)), std::move(value)});
    }
    changes.push_back({kPlugIn, kHtmlEditor, editorPath});
    changes.push_back({kPlugIn, kFtp, ftpPath});

    // One write of the whole file; entry keys above the new last one stay, as NumExt hides them.
    const profile::WriteResult written = Store(changes);
    if (written.number != 0 && unwritten == Unwritten::Discard)
        return {written.number, written.description, false};

    extList_.clear();
    textAttr_.clear();
    extList_.reserve(entries.size());
    textAttr_.reserve(entries.size());
    for (const SettingsEntry& entry : entries) {
        extList_.push_back(entry.text);
        textAttr_.push_back(entry.checked ? 1 : 0);
    }
    plugInPath_ = {editorPath, ftpPath};
    if (givePattern)
        givePattern(BuildDisplayPattern());
    return {written.number, written.description, true};
}
