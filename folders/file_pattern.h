#pragma once
// The file list's name pattern: pieces separated by ";", letter case ignored. The program builds
// patterns of "*.ext" pieces, up to tens of thousands of them, so those are answered by one
// look-up of the name's extension; any other wildcard piece is matched as a wildcard.

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringView>
#include <vector>

class FilePattern {
public:
    explicit FilePattern(const QString& pattern = {});

    bool Matches(QStringView name) const;

private:
    QSet<QString> extensions_;  // case-folded; "" stands for the piece "*."
    bool matchAll_ = false;
    std::vector<QRegularExpression> wildcards_;
};
