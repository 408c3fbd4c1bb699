#pragma once
// Where a reference leads, looked up in the site as a server looks (names exactly as written)
// and as the author's desktop looks (letter case aside), from the folder of the page or style
// sheet that writes it.

#include "site_check/reference.h"
#include "site_check/site_index.h"

#include <QString>
#include <QStringList>

namespace site_check {

struct Resolved {
    enum class Outcome {
        Found,       // in the site, as written or in another letter case
        Missing,     // nothing of that name
        Outside,     // a relative path that climbs out of the site
        ThisMachine, // an absolute path of this machine, which the server will not have
    };
    Outcome outcome = Outcome::Missing;
    int entry = -1;          // what was found, when the index holds it
    bool folder = false;     // what was found is a folder
    bool otherCase = false;  // found only in another letter case
    QString right;           // the reference with the disk's spelling, when otherCase
    QString sitePath;        // what is missing, relative to the site
};

class Resolver {
public:
    explicit Resolver(const SiteIndex& index);

    // base is the folder the reference is relative to, as names from the site's folder down.
    Resolved Resolve(const Reference& reference, const QStringList& base) const;
    // The path in the site that an absolute local path names ("/home/me/site/a.htm" in the site
    // at /home/me/site: "a.htm"); nothing when it lies outside the site.
    std::optional<QString> SitePathOf(const QByteArray& localPath) const;
    // How a page in base writes a reference to the site path target.
    static QString RelativeReference(const QStringList& base, const QString& target);

private:
    struct Step {
        QString name;
        int written;  // the segment of the written path it comes from; -1 for base's
    };
    Resolved Look(std::vector<Step> steps, bool folder, const QList<QByteArray>& segments, const Reference& reference) const;

    const SiteIndex& index_;
    QStringList roots_;  // the site's folder as given and with its links resolved, each with "/"
};

}  // namespace site_check
