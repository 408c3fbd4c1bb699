#pragma once
// Scripts of the program's that run in every page as it is made, before the page's own.

#include <QString>
#include <QWebEngineScript>

class QWebEnginePage;

// Runs source in page's documents from their start, in world (the page's own, or the program's
// where no script of the page's reaches), in its frames too when frames is set.
void AddPageScript(QWebEnginePage* page, const QString& name, QWebEngineScript::ScriptWorldId world, bool frames,
                   const QString& source);

// A word no page can guess, for the program's scripts to mark what they tell the program through
// the page's console.
QString ScriptSecret();
