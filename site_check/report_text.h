#pragma once
// A report as lines of text, in the form editors and terminals jump to:
//   PATH:LINE:COLUMN: MESSAGE [KIND]
// and the summary that follows them.

#include "site_check/site_check.h"

#include <QByteArray>
#include <QString>

namespace site_check {

// The line with the path as the file system spells it, so that it names the very file.
QByteArray FaultLine(const Fault& fault);
// The same, the path shown legibly.
QString ShownFaultLine(const Fault& fault);
// What was read, how many of each kind were found, and how many web addresses were not fetched.
QString Summary(const Report& report);

}  // namespace site_check
