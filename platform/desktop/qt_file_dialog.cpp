#include "platform/desktop/qt_file_dialog.h"

#include "platform/japanese/general_date.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <algorithm>
#include <vector>

namespace platform {

namespace {

// The columns of the dialog's detailed listing, as its file system model has them.
constexpr int kNameColumn = 0;
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

struct FilterPair {
    QString description;
    QStringList patterns;
};

// The record's filter: description and pattern texts, each closed by a NUL, the list ended by an
// empty text or by the end of the filter. A description without its pattern is left out.
std::vector<FilterPair> FilterPairs(const QString& filter)
{
    std::vector<FilterPair> pairs;
    const QStringList texts = filter.split(QChar(0));
    for (qsizetype i = 0; i + 1 < texts.size() && !texts[i].isEmpty(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : texts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            if (!pattern.trimmed().isEmpty())
                patterns << pattern.trimmed();
        }
        pairs.push_back({texts[i], patterns});
    }
    return pairs;
}

// The text of a NUL-closed buffer, up to its first NUL.
QString UpToNul(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

#ifdef Q_OS_WIN
bool IsProgramPattern(const QString&) { return false; }
#else
// Programs here carry no ".exe": a pair that asks for them means the files the user may run.
bool IsProgramPattern(const QString& pattern) { return pattern.compare(u"*.exe", Qt::CaseInsensitive) == 0; }
#endif

// The dialog's listing as the program shows it. A pair that asks for programs lists folders,
// files the user may run, and files matching the pair's other patterns; other pairs pass as the
// dialog filters them. The columns speak Japanese whatever the desktop's language: the toolkit's
// own translations leave a folder's type, the sizes and the dates in English.
class Listing : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || index.column() == kNameColumn)
            return QSortFilterProxyModel::data(index, role);
        const auto* files = static_cast<const QFileSystemModel*>(sourceModel());
        const QFileInfo info = files->fileInfo(mapToSource(index));
        const QLocale japanese(QLocale::Japanese, QLocale::Japan);
        switch (index.column()) {
        case kSizeColumn:
            return info.isDir() ? QString() : japanese.formattedDataSize(info.size());
        case kTypeColumn:
            if (info.isRoot())
                return QStringLiteral("ドライブ");
            if (info.isDir())
                return QStringLiteral("フォルダ");
            return QSortFilterProxyModel::data(index, role);
        case kDateColumn:
            return GeneralDate(info.lastModified(), japanese);
        default:
            return QSortFilterProxyModel::data(index, role);
        }
    }

    void Use(const FilterPair* pair)
    {
        programsOnly_ = false;
        others_.clear();
        if (pair) {
            for (const QString& pattern : pair->patterns) {
                if (IsProgramPattern(pattern))
                    programsOnly_ = true;
                else
                    others_.push_back(QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive));
            }
        }
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        if (!programsOnly_)
            return true;
        const auto* files = static_cast<const QFileSystemModel*>(sourceModel());
        const QModelIndex index = files->index(row, 0, parent);
        const QFileInfo info = files->fileInfo(index);
        if (info.isDir() || info.isExecutable())
            return true;
        for (const QRegularExpression& other : others_) {
            if (other.match(info.fileName()).hasMatch())
                return true;
        }
        return false;
    }

private:
    bool programsOnly_ = false;
    std::vector<QRegularExpression> others_;
};

// The dialog's own filter text for a pair: the description as given, and the patterns it filters
// by hidden behind it (the dialog shows name filters without their details).
QString NameFilterOf(const FilterPair& pair)
{
    QStringList patterns;
    for (const QString& pattern : pair.patterns)
        patterns << (IsProgramPattern(pattern) ? QStringLiteral("*") : pattern);
    if (patterns.isEmpty())
        patterns << QStringLiteral("*");
    return QStringLiteral("%1 (%2)").arg(pair.description, patterns.join(u' '));
}

// The pair the dialog's filter list shows, or -1. The dialog may name it as shown, without the
// details behind its description.
qsizetype PairShown(const QFileDialog& dialog, const std::vector<FilterPair>& pairs, const QStringList& nameFilters)
{
    const QString selected = dialog.selectedNameFilter();
    const qsizetype index = nameFilters.indexOf(selected);
    if (index >= 0)
        return index;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].description == selected)
            return qsizetype(i);
    }
    return -1;
}

// Nothing in the dialog shows cut: it opens roomy, its side bar as wide as its longest place,
// the columns beside the names as wide as what they hold, the names taking the rest.
void ShowWhole(QFileDialog& dialog)
{
    dialog.resize(std::max(dialog.width(), 800), std::max(dialog.height(), 480));
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
        for (const int column : {kSizeColumn, kTypeColumn, kDateColumn})
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    if (auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"))) {
        sidebar->setTextElideMode(Qt::ElideNone);
        const int widest = sidebar->sizeHintForColumn(0);
        sidebar->setMinimumWidth(widest + 2 * sidebar->frameWidth() + 8);
    }
}

// Writes text and a closing NUL over the start of a buffer of size characters; false, and the
// buffer untouched, when they do not fit.
bool WriteInto(QString& buffer, qint32 size, const QString& text)
{
    if (size <= 0 || text.size() + 1 > size)
        return false;
    if (buffer.size() < size)
        buffer.append(QString(size - buffer.size(), QChar(0)));
    buffer.replace(0, text.size() + 1, text + QChar(0));
    return true;
}

}  // namespace

qint32 RunFileDialog(OpenFileName& record, FileDialogKind kind, qint32* error)
{
    *error = 0;
    if (record.lStructSize != OpenFileName::kAnsiSize) {
        *error = DesktopServices::kCderrStructSize;
        return 0;
    }
    if (record.nMaxFile <= 0) {
        *error = DesktopServices::kFnerrBufferTooSmall;
        return 0;
    }

    // The dialog keeps nothing between runs. Left to itself Qt keeps its folders, history and
    // column widths in the user's QtProject.conf: the program keeps no state but its profile, and
    // widths remembered from an earlier run, or from another program, cut the texts again.
    static const bool forgetful = [] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
        return true;
    }();
    Q_UNUSED(forgetful);

    // On Windows this is where the record's texts would go to the ANSI code page and back; Qt
    // takes and gives Unicode, so nothing is converted here.
    QFileDialog dialog(record.hwndOwner);
    dialog.setOption(QFileDialog::DontUseNativeDialog);  // the program filter needs our listing
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setModal(true);
    dialog.setAcceptMode(kind == FileDialogKind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (kind == FileDialogKind::Open) {
        dialog.setFileMode(record.Flags & DesktopServices::kOfnAllowMultiSelect ? QFileDialog::ExistingFiles
                           : record.Flags & DesktopServices::kOfnFileMustExist ? QFileDialog::ExistingFile
                                                                               : QFileDialog::AnyFile);
    } else {
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite,
                         !(record.Flags & DesktopServices::kOfnOverwritePrompt));
    }
    const QString title = UpToNul(record.lpstrTitle);
    dialog.setWindowTitle(!title.isEmpty()                  ? title
                          : kind == FileDialogKind::Open ? QStringLiteral("開く")
                                                         : QStringLiteral("名前を付けて保存"));

    const std::vector<FilterPair> pairs = FilterPairs(record.lpstrFilter);
    auto* programs = new Listing(&dialog);
    dialog.setProxyModel(programs);
    if (!pairs.empty()) {
        QStringList nameFilters;
        for (const FilterPair& pair : pairs)
            nameFilters << NameFilterOf(pair);
        dialog.setNameFilters(nameFilters);
        const qsizetype first = record.nFilterIndex >= 1 && record.nFilterIndex <= qint32(pairs.size())
                                    ? record.nFilterIndex - 1
                                    : 0;
        dialog.selectNameFilter(nameFilters[first]);
        programs->Use(&pairs[size_t(first)]);
        QObject::connect(&dialog, &QFileDialog::filterSelected, programs, [&](const QString&) {
            const qsizetype index = PairShown(dialog, pairs, nameFilters);
            programs->Use(index >= 0 ? &pairs[size_t(index)] : nullptr);
        });
    }

    const QString initialDir = UpToNul(record.lpstrInitialDir);
    dialog.setDirectory(!initialDir.isEmpty() && QFileInfo(initialDir).isDir() ? initialDir
                                                                                : QDir::currentPath());
    const QString proposed = UpToNul(record.lpstrFile);
    if (!proposed.isEmpty())
        dialog.selectFile(proposed);
    const QString defaultExt = UpToNul(record.lpstrDefExt);
    if (!defaultExt.isEmpty())
        dialog.setDefaultSuffix(defaultExt);

    ShowWhole(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return 0;
    for (QString& path : chosen)
        path = QDir::toNativeSeparators(path);

    // One file: its path. Several: their folder and then each name, every text closed by a NUL
    // and the list by one more, as the desktop hands them over.
    QString file = chosen.front();
    if (chosen.size() > 1) {
        file = QDir::toNativeSeparators(QFileInfo(chosen.front()).absolutePath());
        for (const QString& path : chosen)
            file += QChar(0) + QFileInfo(path).fileName();
        file += QChar(0);
    }
    if (!WriteInto(record.lpstrFile, record.nMaxFile, file)) {
        *error = DesktopServices::kFnerrBufferTooSmall;
        return 0;
    }
    if (record.nMaxFileTitle > 0) {
        const QString name = QFileInfo(chosen.front()).fileName().left(record.nMaxFileTitle - 1);
        WriteInto(record.lpstrFileTitle, record.nMaxFileTitle, name);
    }
    const qsizetype used = PairShown(dialog, pairs, dialog.nameFilters());
    if (used >= 0)
        record.nFilterIndex = qint32(used) + 1;
    return 1;
}

}  // namespace platform
